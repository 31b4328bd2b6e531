// The integer rounding step shared by the software extended type's arithmetic and functions.
#pragma once

#include "common/extended.h"

namespace basrt::detail {

__extension__ typedef unsigned __int128 U128;  // GCC and clang have it on every target here

// value >> shift, with any bit shifted out kept as a 1 in the lowest bit.
U128 shift_right_jam(U128 value, int shift);

// The nearest extended number to significand * 2^(exponent - 127) (ties to even), with the
// format's subnormals and overflow (the overflow flag raised). The lowest bit of the significand
// may stand for any non-zero tail below it.
Extended round_to_extended(bool negative, int exponent, U128 significand);

}  // namespace basrt::detail
