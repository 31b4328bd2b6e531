// A 128-bit number as two 64-bit halves, and the whole product of two 64-bit numbers in them.
// WebAssembly has 64-bit integers but no 128-bit ones: an unsigned __int128 there is done by the
// compiler's run-time library, a call for every product, shift and quotient; these halves use the
// machine's own 64-bit operations. Inline, for the files compiled for speed that use them.
#pragma once

#include <cstdint>

namespace basrt {

struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

// The whole 128-bit product of two 64-bit numbers, from the four products of their 32-bit halves.
inline Wide multiply_wide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu;
  const std::uint64_t a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu;
  const std::uint64_t b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0;
  const std::uint64_t p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0;
  const std::uint64_t p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

}  // namespace basrt
