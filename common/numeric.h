// Stored numbers: every formula is evaluated in long double (x87 extended, 64-bit significand)
// and rounded to a single where its result is stored. A store whose value is infinite, NaN or too
// large for a single is an arithmetic failure and raises ArithmeticError; nothing of it is shown.
//
// The store takes the formula itself, so that the floating-point flags it is classified by are
// exactly those its own evaluation raised: they are cleared before the formula runs and read
// after it, and no caller has to remember to clear them first.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <stdexcept>
#include <string_view>

#if RADIOCALC_SOFT_EXTENDED
#include "common/extended.h"
#else
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format");
#endif

namespace basrt {

#if RADIOCALC_SOFT_EXTENDED
// Where long double is not the x87 format (WebAssembly's is binary128), the formulas evaluate in
// the software extended type, which rounds as the x87 unit does; its functions are those of
// common/extended.h, and its fault flags stand in for the FPU's.
using Ext = Extended;
#else
// The type every formula is evaluated in before its result is stored as a single.
using Ext = long double;
#endif

// A stored single widened exactly, to start a formula in extended precision.
inline Ext wide(float x) {
  return static_cast<Ext>(x);
}

#if !RADIOCALC_SOFT_EXTENDED
// The functions the formulas take, in the precision of Ext. The programs call these, never the
// standard library's, so that every formula is evaluated the same way wherever Ext is defined.
inline Ext floor(Ext x) {
  return std::floor(x);
}
inline Ext pow(Ext x, Ext y) {
  return std::pow(x, y);
}
inline Ext log10(Ext x) {
  return std::log10(x);
}
inline Ext sqrt(Ext x) {
  return std::sqrt(x);
}
inline Ext sin(Ext x) {
  return std::sin(x);
}
inline Ext cos(Ext x) {
  return std::cos(x);
}
inline Ext tan(Ext x) {
  return std::tan(x);
}
inline Ext atan(Ext x) {
  return std::atan(x);
}
#endif

enum class ArithmeticFault { kDivisionByZero, kOverflow, kInvalidOperation };

class ArithmeticError : public std::runtime_error {
 public:
  explicit ArithmeticError(ArithmeticFault fault);
  ArithmeticFault fault() const { return fault_; }

 private:
  ArithmeticFault fault_;
};

// "DIVISION BY ZERO", "OVERFLOW" or "INVALID OPERATION".
std::string_view fault_message(ArithmeticFault fault);

namespace detail {
// The two ends of one formula's check, for store_single alone.
void begin_formula();          // clears the floating-point flags
float end_formula(Ext value);  // the checked store, classified by the flags raised since
}  // namespace detail

// Evaluates `formula` (a callable giving the extended result) and rounds its value to the nearest
// single: the checked store. Raises ArithmeticError when the value is infinite or NaN, or too
// large for a single; the flags the formula raised tell a division by zero from an overflow or
// an invalid operation.
template <class Formula>
requires std::invocable<Formula&>
float store_single(Formula formula) {
  detail::begin_formula();
  return detail::end_formula(static_cast<Ext>(formula()));
}

// The whole number nearest to `value`, halves to the even neighbour.
Ext round_half_even(Ext value);

// A menu answer as the number of the choice it names: the nearest whole number, halves to the
// even neighbour (1.5 and 2.5 are 2). For answers already within the menu's range.
int menu_number(float answer);

}  // namespace basrt
