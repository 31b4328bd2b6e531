// Random operands for comparing the software extended type with the x87 unit: random
// significands over a band of exponents, with a share of subnormals, zeros, infinities, NaN,
// whole numbers and near-equal pairs; and the comparison of two results bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace basrt::testing {

// The bits of an x87 value (64-bit significand, then sign and exponent), padding left out.
inline std::string bits_of(long double v) {
  unsigned char raw[sizeof v] = {};
  std::memcpy(raw, &v, 10);
  return std::string(reinterpret_cast<const char*>(raw), 10);
}

inline bool same(long double a, long double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return bits_of(a) == bits_of(b);
}

// Random extended numbers; max_exponent bounds the binary exponents of the ordinary ones.
class Operands {
 public:
  explicit Operands(std::uint64_t seed, int max_exponent = 16383)
      : rng_(seed), max_(max_exponent) {}

  long double next() {
    const int pick = static_cast<int>(rng_() % 100);
    const bool negative = (rng_() & 1) != 0;
    long double v = 0;
    if (pick == 0) {
      v = 0;
    } else if (pick == 1) {
      v = HUGE_VALL;
    } else if (pick == 2) {
      v = std::nanl("");
    } else if (pick < 6) {
      v = std::ldexp(static_cast<long double>(rng_() >> (rng_() % 64)), -16445);  // subnormal
    } else if (pick < 12) {
      v = static_cast<long double>(rng_() % 2000);
    } else {
      const std::uint64_t significand = rng_() | (std::uint64_t{1} << 63);
      const int exponent = static_cast<int>(rng_() % (2 * max_ + 1)) - max_;
      v = std::ldexp(static_cast<long double>(significand), exponent - 63);
    }
    return negative ? -v : v;
  }

  // A second operand close to the first now and then, so that cancellation is exercised.
  long double partner(long double a) {
    if (rng_() % 4 == 0 && std::isfinite(a)) {
      return a * (1 + std::ldexp(static_cast<long double>(rng_() % 1024) - 512, -60));
    }
    return next();
  }

 private:
  std::mt19937_64 rng_;
  int max_;
};

}  // namespace basrt::testing
