// The checked store of extended results into singles.
#include "common/numeric.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

namespace basrt {

ArithmeticError::ArithmeticError(ArithmeticFault fault)
    : std::runtime_error(std::string(fault_message(fault))), fault_(fault) {}

std::string_view fault_message(ArithmeticFault fault) {
  switch (fault) {
    case ArithmeticFault::kDivisionByZero:
      return "DIVISION BY ZERO";
    case ArithmeticFault::kOverflow:
      return "OVERFLOW";
    case ArithmeticFault::kInvalidOperation:
      break;
  }
  return "INVALID OPERATION";
}

namespace detail {

namespace {

// The faults raised since the formula began: the FPU's sticky flags, or where the formulas are
// evaluated in software, the software type's own.
struct Raised {
  bool division_by_zero;
};

#if RADIOCALC_SOFT_EXTENDED
void clear_flags() {
  clear_extended_faults();
}
Raised raised() {
  return {extended_faults().division_by_zero};
}
#else
void clear_flags() {
  std::feclearexcept(FE_ALL_EXCEPT);
}
Raised raised() {
  return {std::fetestexcept(FE_DIVBYZERO) != 0};
}
#endif

}  // namespace

void begin_formula() {
  clear_flags();
}

float end_formula(Ext value) {
  const Raised flags = raised();
  using std::isinf;  // for long double; the software type's own are found by its namespace
  using std::isnan;
  if (isnan(value)) {
    throw ArithmeticError(flags.division_by_zero ? ArithmeticFault::kDivisionByZero
                                                 : ArithmeticFault::kInvalidOperation);
  }
  if (isinf(value)) {
    throw ArithmeticError(flags.division_by_zero ? ArithmeticFault::kDivisionByZero
                                                 : ArithmeticFault::kOverflow);
  }
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) throw ArithmeticError(ArithmeticFault::kOverflow);
  return stored;
}

}  // namespace detail

Ext round_half_even(Ext value) {
  using std::nearbyint;  // the software type's own is found by its namespace
  return nearbyint(value);
}

int menu_number(float answer) {
  return static_cast<int>(round_half_even(wide(answer)));
}

}  // namespace basrt
