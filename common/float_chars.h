// Floating-point numbers to and from decimal text, as std::to_chars and std::from_chars write and
// read them. Natively they are those (float_chars.cpp); the WebAssembly build's C++ library has
// only the integer ones, so there printf's and strtod's digits stand in for them
// (common/frontend/web/compat/float_chars.cpp). Calling these rather than std:: keeps the two
// builds on one interface without defining anything inside namespace std.
#pragma once

#include <charconv>

namespace basrt {

// The shortest digits that read back as `value`, in fixed or exponent form, whichever is shorter
// (fixed on a tie): "0.1", "1e+22", "-2.5e-07".
std::to_chars_result float_to_chars(char* first, char* last, float value);
std::to_chars_result float_to_chars(char* first, char* last, double value);

// A decimal number in the general format, as from_chars reads one: no leading blank or plus sign,
// no hexadecimal; a number beyond the double's range is result_out_of_range, `value` untouched.
std::from_chars_result float_from_chars(const char* first, const char* last, double& value);

}  // namespace basrt
