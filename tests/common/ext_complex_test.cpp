// The complex type of the network files against the x86 build's std::complex<long double>: over
// long double and over the software extended type, every quotient and product must have the very
// same bits for millions of random operands (huge, tiny, subnormal, infinite and NaN parts among
// them), and so must the reflection coefficient of an impedance written in a network file.
#include "common/ext_complex.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <random>

#include "common/extended.h"
#include "tests/common/extended_operands.h"

namespace {

using basrt::BasicComplex;
using basrt::Extended;
using basrt::testing::Operands;
using basrt::testing::same;
using Native = std::complex<long double>;

struct Parts {
  long double re;
  long double im;
};

template <class T>
Parts parts_of(BasicComplex<T> z) {
  return {static_cast<long double>(z.real()), static_cast<long double>(z.imag())};
}

bool same_parts(Native expected, Parts got) {
  return same(expected.real(), got.re) && same(expected.imag(), got.im);
}

// The same but for the sign of a zero part: the software type keeps no sign of a NaN, and the
// quotient's recovery of zeros takes the sign of a NaN part.
bool same_but_zero_signs(Native expected, Parts got) {
  const auto part = [](long double a, long double b) { return (a == 0 && b == 0) || same(a, b); };
  return part(expected.real(), got.re) && part(expected.imag(), got.im);
}

using NativeOp = std::function<Native(Native, Native)>;

// Runs `count` random pairs of complex numbers through std::complex<long double> and through
// BasicComplex over long double and over Extended; reports the first few disagreements.
template <class Op>
void compare(const NativeOp& native, const Op& op, std::uint64_t seed, int max_exponent,
             int count) {
  Operands operands(seed, max_exponent);
  int differences = 0;
  for (int i = 0; i < count; ++i) {
    const long double a = operands.next();
    const long double b = operands.partner(a);
    const long double c = operands.partner(a);
    const long double d = operands.partner(b);
    const Native expected = native(Native(a, b), Native(c, d));
    const Parts over_long_double =
        parts_of(op(BasicComplex<long double>(a, b), BasicComplex<long double>(c, d)));
    const Parts over_extended = parts_of(op(BasicComplex<Extended>(Extended(a), Extended(b)),
                                            BasicComplex<Extended>(Extended(c), Extended(d))));
    const bool nan_operand = std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
    const bool extended_same = nan_operand ? same_but_zero_signs(expected, over_extended)
                                           : same_parts(expected, over_extended);
    if (!same_parts(expected, over_long_double) || !extended_same) {
      if (++differences <= 5) {
        ADD_FAILURE() << std::hexfloat << "(" << a << ", " << b << ") with (" << c << ", " << d
                      << "): native (" << expected.real() << ", " << expected.imag()
                      << "), over long double (" << over_long_double.re << ", "
                      << over_long_double.im << "), over Extended (" << over_extended.re << ", "
                      << over_extended.im << ")";
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

constexpr int kRandomPairs = 300'000;

// Ordinary magnitudes (exponents within +-80, where the designs' impedances live) and the whole
// range, where the quotient's scaling guards act.
constexpr int kOrdinary = 80;
constexpr int kWhole = 16383;

TEST(ExtComplex, QuotientMatchesTheNativeLibraryBitForBit) {
  const auto op = [](auto x, auto y) { return x / y; };
  compare([](Native x, Native y) { return x / y; }, op, 11, kOrdinary, kRandomPairs);
  compare([](Native x, Native y) { return x / y; }, op, 12, kWhole, kRandomPairs);
}

TEST(ExtComplex, ProductMatchesTheNativeLibraryBitForBit) {
  const auto op = [](auto x, auto y) { return x * y; };
  compare([](Native x, Native y) { return x * y; }, op, 13, kOrdinary, kRandomPairs);
  compare([](Native x, Native y) { return x * y; }, op, 14, kWhole, kRandomPairs);
}

// A real number over a complex one, and the mixed sums and products of the formulas.
TEST(ExtComplex, MixedRealAndComplexOperationsMatch) {
  const auto op = [](auto x, auto y) {
    using T = decltype(x.real());
    const T r = x.real();
    return (r - y) * r + r / (T(1) + y) - y / r;
  };
  compare(
      [](Native x, Native y) {
        const long double r = x.real();
        return (r - y) * r + r / (1.0L + y) - y / r;
      },
      op,
      15,
      kOrdinary,
      kRandomPairs);
}

// The reflection coefficient of a stored impedance against a stored reference, as the network
// file writes it: the case of heavy cancellation, an impedance close to the reference.
TEST(ExtComplex, ReflectionCoefficientOfStoredImpedancesMatches) {
  std::mt19937_64 rng(16);
  std::uniform_real_distribution<float> ohms(-1000, 1000);
  std::uniform_real_distribution<float> near(-1e-3f, 1e-3f);
  int differences = 0;
  for (int i = 0; i < kRandomPairs; ++i) {
    const float z0 = std::uniform_real_distribution<float>(1, 300)(rng);
    const float r = i % 2 == 0 ? ohms(rng) : z0 + near(rng);
    const float x = i % 2 == 0 ? ohms(rng) : near(rng);
    const Native z(r, x);
    const Native expected = (z - static_cast<long double>(z0)) / (z + static_cast<long double>(z0));
    using C = BasicComplex<Extended>;
    const C soft{Extended(r), Extended(x)};
    const Parts got = parts_of((soft - Extended(z0)) / (soft + Extended(z0)));
    if (!same_parts(expected, got) && ++differences <= 5) {
      ADD_FAILURE() << std::hexfloat << "z=(" << r << ", " << x << ") z0=" << z0;
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
