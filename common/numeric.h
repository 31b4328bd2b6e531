// Stored numbers: every formula is evaluated in long double (x87 extended, 64-bit significand)
// and rounded to a single where its result is stored. A store whose value is infinite, NaN or too
// large for a single is an arithmetic failure and raises ArithmeticError; nothing of it is shown.
#pragma once

#include <cfloat>
#include <stdexcept>
#include <string_view>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format");

namespace basrt {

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

// Rounds `value` to the nearest single (the checked store). Raises ArithmeticError when the
// result is infinite or NaN; the floating-point flags raised since the last store tell a division
// by zero from an overflow or an invalid operation. Clears the flags for the next formula.
float store_single(long double value);

// Clears the floating-point flags, so that the next store classifies only its own formula.
void clear_arithmetic_flags();

// The whole number nearest to `value`, halves to the even neighbour.
long double round_half_even(long double value);

}  // namespace basrt
