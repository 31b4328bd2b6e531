// The written files' numbers against the C library's printf, which the files used to be written
// with: the extended values' own digit generation must give %.15Lg's bytes for every value, and
// the frequencies the %g digits that read back.
#include "rf/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printf_text(long double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15Lg", v);
  return text;
}

// The x87 value significand * 2^(exponent - 63) (a subnormal when the exponent is the smallest
// and the top bit clear), built from its bits.
long double from_bits(bool negative, int exponent, std::uint64_t significand) {
  long double v = 0;
  unsigned char bytes[sizeof v] = {};
  std::memcpy(bytes, &significand, 8);
  const bool subnormal = (significand >> 63) == 0;
  const unsigned top = (negative ? 0x8000u : 0u) | (subnormal ? 0u : exponent + 16383u);
  bytes[8] = static_cast<unsigned char>(top);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

void expect_as_printf(long double v) {
  ASSERT_EQ(rf::extended_text(v), printf_text(v)) << "significand bits of " << printf_text(v);
}

TEST(ExtendedText, SpecialValuesAndStyleBoundaries) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  for (const long double v : {0.0L,
                              -0.0L,
                              inf,
                              -inf,
                              nan,
                              -nan,
                              1.0L,
                              -1.0L,
                              0.5L,
                              100.0L,
                              1e14L,
                              1e15L,
                              1e16L,
                              1e-4L,
                              1e-5L,
                              0.0001L,
                              0.00009999999999999995L,
                              999999999999999.5L,
                              999999999999999.4L,
                              99999.99999999995L,
                              LDBL_MAX,
                              -LDBL_MAX,
                              LDBL_MIN,
                              LDBL_TRUE_MIN,
                              -LDBL_TRUE_MIN,
                              std::nextafter(LDBL_MIN, 0.0L),
                              0.1L,
                              1.0L / 3,
                              2.0L / 3,
                              123456789012345678.0L,
                              1e300L,
                              1e-300L,
                              1e4000L,
                              1e-4000L}) {
    expect_as_printf(v);
  }
}

// Halfway cases, where only the exact value decides: 16-digit whole numbers ending in 5, and
// odd multiples of 2^-(s + 1) whose 15th digit stands s places after the point.
TEST(ExtendedText, ExactTiesRoundToEven) {
  std::mt19937_64 random(34);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t n = 100000000000000ULL + random() % 900000000000000ULL;
    const long double tie = static_cast<long double>(n * 10 + 5);
    expect_as_printf(tie);
    expect_as_printf(std::nextafter(tie, 0.0L));
    expect_as_printf(std::nextafter(tie, 1e30L));
    for (int s = 0; s <= 24; ++s) {
      const long double five = std::pow(5.0L, s);
      const auto lowest = static_cast<std::uint64_t>(std::ceil(2e14L / five));
      const auto highest = static_cast<std::uint64_t>(2e15L / five);
      if (highest <= lowest) break;
      const std::uint64_t odd = (lowest + random() % (highest - lowest)) | 1;
      expect_as_printf(std::ldexp(static_cast<long double>(odd), -(s + 1)));
    }
  }
}

// Random significands over the magnitudes the files meet most (1e-40 to 1e40), and now and then
// over the whole range and among the subnormals (where the digits take exact arithmetic of
// thousands of bits).
TEST(ExtendedText, RandomValuesAsPrintf) {
  std::mt19937_64 random(20270103);
  for (int i = 0; i < 3000000; ++i) {
    const bool negative = (random() & 1) != 0;
    std::uint64_t significand = random() | (1ULL << 63);
    int exponent = 0;
    if (i % 1000 == 0) {
      exponent = -16382;
      significand >>= random() % 64;
    } else if (i % 100 == 1) {
      exponent = static_cast<int>(random() % 32766) - 16382;
    } else {
      exponent = static_cast<int>(random() % 270) - 135;
    }
    expect_as_printf(from_bits(negative, exponent, significand));
  }
}

// What the frequencies were written with: every count of digits from the shortest that could do
// until the text reads back.
std::string frequency_by_printf(double mhz) {
  const int whole = std::isfinite(mhz) && std::fabs(mhz) >= 1
                        ? static_cast<int>(std::log10(std::fabs(mhz))) + 1
                        : 1;
  char text[40];
  for (int digits = std::min(whole, 17); digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, mhz);
    if (std::strtod(text, nullptr) == mhz) break;
  }
  return text;
}

TEST(FrequencyText, AsPrintfReadsBack) {
  std::mt19937_64 random(146);
  for (const double mhz : {0.0,
                           100.0,
                           100.000000001,
                           1e20,
                           1e-5,
                           123456789.0,
                           0.1,
                           1e300,
                           DBL_MAX,
                           DBL_MIN,
                           5e-324,
                           146.52,
                           144.0 + 1.0 / 3}) {
    EXPECT_EQ(rf::frequency_text(mhz, false), frequency_by_printf(mhz));
  }
  for (int i = 0; i < 300000; ++i) {
    double mhz = 0;
    switch (i % 4) {
      case 0: {  // any double
        const std::uint64_t bits = random() >> 1;
        std::memcpy(&mhz, &bits, sizeof mhz);
        if (!std::isfinite(mhz)) continue;
        break;
      }
      case 1:  // powers of two and their neighbours, where the gaps either side differ
        mhz = std::ldexp(1.0, static_cast<int>(random() % 200) - 100);
        mhz = (random() & 1) ? std::nextafter(mhz, 0.0) : mhz;
        break;
      default:  // a sweep in hertz, in MHz
        mhz = static_cast<double>(random() % 100000000000ULL) / 1e6;
        break;
    }
    ASSERT_EQ(rf::frequency_text(mhz, false), frequency_by_printf(mhz)) << mhz;
  }
}

}  // namespace
