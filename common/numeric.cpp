// The checked store of extended results into singles.
#include "common/numeric.h"

#include <cfenv>
#include <cmath>
#include <limits>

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

void begin_formula() {
  std::feclearexcept(FE_ALL_EXCEPT);
}

float end_formula(Ext value) {
  const int flags = std::fetestexcept(FE_DIVBYZERO | FE_INVALID);
  if (std::isnan(value)) {
    throw ArithmeticError((flags & FE_DIVBYZERO) ? ArithmeticFault::kDivisionByZero
                                                 : ArithmeticFault::kInvalidOperation);
  }
  if (std::isinf(value)) {
    throw ArithmeticError((flags & FE_DIVBYZERO) ? ArithmeticFault::kDivisionByZero
                                                 : ArithmeticFault::kOverflow);
  }
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) throw ArithmeticError(ArithmeticFault::kOverflow);
  return stored;
}

}  // namespace detail

Ext round_half_even(Ext value) {
  return std::nearbyint(value);
}

}  // namespace basrt
