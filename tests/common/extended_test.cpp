// The software extended type against the x87 unit itself: the basic operations must give the
// very same bits for millions of random operands (subnormals, infinities and NaN among them) with
// the same fault flags; the elementary functions must agree with the C library's long double
// functions to the last bit nearly always, never by more than one unit in the last place, and
// always after rounding to a single.
#include "common/extended.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "tests/common/extended_operands.h"

namespace {

using basrt::Extended;
using basrt::testing::Operands;
using basrt::testing::same;

struct Flags {
  bool division_by_zero;
  bool overflow;
  bool invalid;
  bool operator==(const Flags&) const = default;
};

// The C floating-point flags are sticky, so the answer covers everything since the last
// feclearexcept. A caller must clear them just before the operation and read them before other
// arithmetic can add to them. Underflow and inexact results are not looked at.
Flags native_flags() {
  return {std::fetestexcept(FE_DIVBYZERO) != 0,
          std::fetestexcept(FE_OVERFLOW) != 0,
          std::fetestexcept(FE_INVALID) != 0};
}

// Takes the software faults in the same shape as native_flags, so the two sides can be compared
// member by member. These are sticky too and need clear_extended_faults before the operation being
// measured.
Flags soft_flags() {
  const basrt::ExtendedFaults f = basrt::extended_faults();
  return {f.division_by_zero, f.overflow, f.invalid};
}

using NativeOp = std::function<long double(long double, long double)>;
using SoftOp = std::function<Extended(Extended, Extended)>;

// Runs `count` random pairs through both and reports the first few disagreements.
void compare_operation(const NativeOp& native, const SoftOp& soft, std::uint64_t seed, int count) {
  // The default exponent bound of 16383 spans the whole extended range, so products and quotients
  // overflow and underflow regularly. The fixed seed brings a failing pair back on every run.
  Operands operands(seed);
  int differences = 0;
  for (int i = 0; i < count; ++i) {
    const long double a = operands.next();
    // For a quarter of the finite values of a, b is a times 1 + (k - 512) / 2^60 with k from 0 to
    // 1023, so it lies within about 2^-51 of a, relatively. With k = 512 the two are equal and the
    // difference must be an exact zero.
    const long double b = operands.partner(a);
    // Cleared only after both operands exist: partner multiplies in native arithmetic and can
    // overflow when a is near the largest value, and that flag would be charged to the operation
    // under test.
    std::feclearexcept(FE_ALL_EXCEPT);
    // The volatile store makes the compiler really write the result out, and the flags are taken
    // in the very next statement, before the software side runs.
    volatile long double expected = native(a, b);
    const Flags native_raised = native_flags();
    basrt::clear_extended_faults();
    // Both conversions into Extended and the one back happen after the clear, so a fault raised by
    // a conversion would count as a difference as well.
    const long double got = static_cast<long double>(soft(Extended(a), Extended(b)));
    // Quiet NaN operands raise nothing natively either way; compare flags of the raising cases.
    if (!same(expected, got) || native_raised.division_by_zero != soft_flags().division_by_zero ||
        native_raised.invalid != soft_flags().invalid ||
        native_raised.overflow != soft_flags().overflow) {
      // Only the first five pairs are printed, but counting goes on, so the final check shows the
      // full extent. Hexadecimal floats show the operands exactly.
      if (++differences <= 5) {
        ADD_FAILURE() << std::hexfloat << "a=" << a << " b=" << b << " native=" << expected
                      << " soft=" << got;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Of a million first operands about 10,000 each are drawn as zero, infinity and NaN, and about
// 30,000 as subnormals, so the rare paths are met many times in each operation.
constexpr int kRandomPairs = 1'000'000;

TEST(ExtendedArithmetic, AdditionMatchesTheX87UnitBitForBit) {
  compare_operation([](long double a, long double b) { return a + b; },
                    [](Extended a, Extended b) { return a + b; },
                    1,
                    kRandomPairs);
}

TEST(ExtendedArithmetic, SubtractionMatchesTheX87UnitBitForBit) {
  compare_operation([](long double a, long double b) { return a - b; },
                    [](Extended a, Extended b) { return a - b; },
                    2,
                    kRandomPairs);
}

TEST(ExtendedArithmetic, MultiplicationMatchesTheX87UnitBitForBit) {
  compare_operation([](long double a, long double b) { return a * b; },
                    [](Extended a, Extended b) { return a * b; },
                    3,
                    kRandomPairs);
}

// Invalid divisions turn up by themselves: a zero first operand whose partner is derived from it
// gives 0 / 0, about one pair in 400.
TEST(ExtendedArithmetic, DivisionMatchesTheX87UnitBitForBit) {
  compare_operation([](long double a, long double b) { return a / b; },
                    [](Extended a, Extended b) { return a / b; },
                    4,
                    kRandomPairs);
}

// The second operand is drawn but ignored. About half of the first ones carry a minus sign, so the
// invalid case is tested as heavily as the ordinary one, and negative zero must keep its sign.
TEST(ExtendedArithmetic, SquareRootMatchesTheX87UnitBitForBit) {
  compare_operation([](long double a, long double) { return std::sqrt(a); },
                    [](Extended a, Extended) { return sqrt(a); },
                    5,
                    kRandomPairs);
}

TEST(ExtendedArithmetic, ComparisonsMatch) {
  Operands operands(6);
  for (int i = 0; i < 100'000; ++i) {
    const long double a = operands.next();
    const long double b = operands.partner(a);
    ASSERT_EQ(a < b, Extended(a) < Extended(b)) << a << " " << b;
    ASSERT_EQ(a == b, Extended(a) == Extended(b)) << a << " " << b;
    // Not implied by the check of a < b: with a NaN operand both comparisons are false, so >=
    // cannot be written as the negation of <.
    ASSERT_EQ(a >= b, Extended(a) >= Extended(b)) << a << " " << b;
  }
}

// value = significand * 2^(exponent - 63), made exactly.
long double parts(std::uint64_t significand, int exponent) {
  return std::ldexp(static_cast<long double>(significand), exponent - 63);
}

// The operands at the edges of the arithmetic's paths, each pair through +, -, * and / against
// the x87 unit, bits and flags: ties to even and just off them, a rounding that carries into a
// new power of two, exact cancellation and the signs of zeros, overflow at the largest number,
// results that become subnormal or vanish, subnormal operands, and quotients whose digit
// estimates need correcting (divisors with a full or empty lower half).
TEST(ExtendedArithmetic, EdgeCasesMatchTheX87UnitBitForBit) {
  const std::uint64_t top = std::uint64_t{1} << 63;
  const std::uint64_t all = ~std::uint64_t{0};
  const long double one = 1;
  const long double tiny = std::numeric_limits<long double>::denorm_min();
  const long double smallest_normal = std::numeric_limits<long double>::min();
  const long double largest = std::numeric_limits<long double>::max();
  const long double pairs[][2] = {
      {one, parts(top, -64)},                    // half an ulp: a tie, to the even 1
      {parts(top | 1, 0), parts(top, -64)},      // a tie from an odd one: up
      {one, parts(top | 1, -64)},                // just above the tie
      {one, parts(all, -65)},                    // just below it
      {parts(all, 0), parts(top, -64)},          // the rounding carries to 2
      {parts(all, 0), parts(all, 0)},            // a carry out of the sum itself
      {one, -one},                               // exact cancellation: +0
      {-0.0L, -0.0L},                            // -0 + -0 = -0
      {-0.0L, 0.0L},                             // -0 + +0 = +0, -0 - +0 = -0
      {parts(top | 1, 0), -one},                 // one ulp left
      {one, -parts(all, -1)},                    // cancellation to the last bit
      {largest, largest},                        // overflow
      {largest, parts(top, -64 + 16383)},        // half an ulp of the largest: to infinity?
      {largest, one + parts(top, -63)},          // just past the largest
      {smallest_normal, 0.5L},                   // a subnormal product and quotient
      {smallest_normal, one - parts(top, -64)},  // just below the smallest normal number
      {tiny, 0.5L},                              // a tie at the bottom: to 0
      {tiny, 0.75L},                             // above it: the smallest subnormal
      {tiny * 3, 0.5L},                          // 1.5 of the smallest: to 2 of it
      {tiny * 5, 2.0L},                          // 2.5 of the smallest: to 2 of it
      {tiny, parts(top, 63)},                    // a subnormal times 2^63: normal
      {tiny * 12345, tiny * 7},                  // both subnormal
      {smallest_normal, tiny},                   // the smallest normal number and subnormal
      {one, largest},                            // a subnormal quotient
      {largest, smallest_normal},                // an overflowing quotient
      {one, 3.0L},
      {2.0L, 3.0L},
      {parts(all, 0), parts(top | 1, 0)},  // quotient digits needing correction
      {parts(top, 0), parts(all, 0)},      // the quotient just above 1/2
      {parts(all, 0), parts(top, 0)},      // just below 2
      {parts(all - 1, 0), parts(all, 0)},  // just below 1
      {parts(top + 0xFFFFFFFFu, 5), parts(top | 0xFFFFFFFFu, -7)},
      {parts(0xFFFFFFFF00000000u, 0), parts(top | 0x7FFFFFFFu, 0)},
      {parts(0x8000000080000000u, 0), parts(0xFFFFFFFF00000001u, 0)},
      {parts(0xC000000000000001u, -16380), parts(0xC000000000000000u, 3)},
      {1e4000L, -1e4000L},
      {std::numeric_limits<long double>::infinity(), 0.0L},
      {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity()},
      {0.0L, 0.0L},
      {std::nanl(""), one},
  };
  const struct {
    const char* name;
    long double (*native)(long double, long double);
    Extended (*soft)(const Extended&, const Extended&);
  } operations[] = {
      {"+",
       [](long double a, long double b) { return a + b; },
       [](const Extended& a, const Extended& b) { return a + b; }},
      {"-",
       [](long double a, long double b) { return a - b; },
       [](const Extended& a, const Extended& b) { return a - b; }},
      {"*",
       [](long double a, long double b) { return a * b; },
       [](const Extended& a, const Extended& b) { return a * b; }},
      {"/",
       [](long double a, long double b) { return a / b; },
       [](const Extended& a, const Extended& b) { return a / b; }},
  };
  for (const auto& op : operations) {
    for (const auto& pair : pairs) {
      // Both orders and every sign.
      for (int k = 0; k < 8; ++k) {
        long double a = (k & 4) != 0 ? pair[1] : pair[0];
        long double b = (k & 4) != 0 ? pair[0] : pair[1];
        if ((k & 1) != 0) a = -a;
        if ((k & 2) != 0) b = -b;
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile long double expected = op.native(a, b);
        const Flags native_raised = native_flags();
        basrt::clear_extended_faults();
        const long double got = static_cast<long double>(op.soft(Extended(a), Extended(b)));
        EXPECT_TRUE(same(expected, got) && native_raised == soft_flags())
            << std::hexfloat << a << " " << op.name << " " << b << ": native " << expected
            << ", soft " << got;
      }
    }
  }
}

// The comparisons at the same edges: signed zeros, subnormals against the smallest normal
// numbers, NaN against everything.
TEST(ExtendedArithmetic, ComparisonsAtTheEdgesMatch) {
  const long double values[] = {0.0L,
                                -0.0L,
                                std::numeric_limits<long double>::denorm_min(),
                                std::numeric_limits<long double>::denorm_min() * 3,
                                std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::min() * (1 - 0x1p-63L),
                                1.0L,
                                1.0L + 0x1p-63L,
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::infinity(),
                                std::nanl("")};
  for (const long double x : values) {
    for (const long double y : values) {
      for (const long double a : {x, -x}) {
        const Extended ea(a);
        const Extended ey(y);
        EXPECT_EQ(a < y, ea < ey) << a << " " << y;
        EXPECT_EQ(a <= y, ea <= ey) << a << " " << y;
        EXPECT_EQ(a > y, ea > ey) << a << " " << y;
        EXPECT_EQ(a >= y, ea >= ey) << a << " " << y;
        EXPECT_EQ(a == y, ea == ey) << a << " " << y;
        EXPECT_EQ(a != y, ea != ey) << a << " " << y;
      }
    }
  }
}

// Doubles of every class widen exactly, the subnormal ones to normal extended numbers.
TEST(ExtendedConversions, DoublesOfEveryClassWidenExactly) {
  const double values[] = {0.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::denorm_min() * 12345,
                           std::numeric_limits<double>::min() / 3,
                           std::numeric_limits<double>::min(),
                           1.0,
                           0.1,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity()};
  for (const double v : values) {
    for (const double d : {v, -v}) {
      EXPECT_TRUE(same(static_cast<long double>(Extended(d)), static_cast<long double>(d)))
          << std::hexfloat << d;
    }
  }
  EXPECT_TRUE(Extended(std::nan("")).is_nan());
  const float single_subnormal = std::numeric_limits<float>::denorm_min() * 3;
  EXPECT_TRUE(same(static_cast<long double>(Extended(single_subnormal)),
                   static_cast<long double>(single_subnormal)));
}

TEST(ExtendedConversions, ToSingleAndDoubleRoundAsTheX87UnitStores) {
  // Exponents from -1100 to 1100 reach past both ends of the double range (1023 at the top, -1074
  // for the smallest subnormal) and so of the single range too. Overflow, subnormal results and
  // rounding to zero are all covered.
  Operands operands(7, 1100);
  for (int i = 0; i < 1'000'000; ++i) {
    const long double a = operands.next();
    const float native_single = static_cast<float>(a);
    const double native_double = static_cast<double>(a);
    const float soft_single = static_cast<float>(Extended(a));
    const double soft_double = static_cast<double>(Extended(a));
    // Bytes are compared because == would accept a zero of the wrong sign. NaN results need only
    // both be NaN, whatever their payload.
    ASSERT_TRUE(std::memcmp(&native_single, &soft_single, sizeof(float)) == 0 ||
                (std::isnan(native_single) && std::isnan(soft_single)))
        << std::hexfloat << a;
    ASSERT_TRUE(std::memcmp(&native_double, &soft_double, sizeof(double)) == 0 ||
                (std::isnan(native_double) && std::isnan(soft_double)))
        << std::hexfloat << a;
  }
}

TEST(ExtendedConversions, WholeNumbersAndDoublesAreExact) {
  // The value -9007199254740993 is -(2^53 + 1), which a detour through double would change, and
  // LLONG_MIN has a magnitude that does not fit a long long.
  for (const long long n : {0LL, 1LL, -1LL, 123456789LL, -9007199254740993LL, LLONG_MIN}) {
    EXPECT_TRUE(same(static_cast<long double>(Extended(n)), static_cast<long double>(n))) << n;
  }
  // All 64 significand bits are set here; read as a signed number it would come out as -1.
  EXPECT_TRUE(same(static_cast<long double>(Extended(~0ULL)), static_cast<long double>(~0ULL)));
  // -1e-310 is a subnormal double and has to be normalised on the way in; -0.0 must keep its sign,
  // which the bitwise comparison sees.
  for (const double d : {0.1, -1e-310, 1.151, 39.37, 1e308, -0.0}) {
    EXPECT_TRUE(same(static_cast<long double>(Extended(d)), static_cast<long double>(d))) << d;
  }
  // Conversion to an integer cuts towards zero; rounding down or to nearest would both give -3.
  EXPECT_EQ(static_cast<int>(Extended(-2.75)), -2);
  EXPECT_EQ(static_cast<long>(Extended(1e15)), 1000000000000000L);
}

TEST(ExtendedRounding, FloorAndNearbyintMatch) {
  // Exponents up to 70 give pure fractions, mixed numbers and values from 2^63 up, which have no
  // fraction bits left and must pass through unchanged.
  Operands operands(8, 70);
  for (int i = 0; i < 200'000; ++i) {
    long double a = operands.next();
    // Random values almost never fall on a tie, so every third one is moved to a multiple of one
    // half: 2.3 doubles to 4.6, rounds to 5 and halves to 2.5, which nearbyint must take to the
    // even 2.
    if (i % 3 == 0) a = std::ldexp(std::nearbyint(std::ldexp(a, 1)), -1);  // halves
    ASSERT_TRUE(same(std::floor(a), static_cast<long double>(floor(Extended(a))))) << a;
    ASSERT_TRUE(same(std::nearbyint(a), static_cast<long double>(nearbyint(Extended(a))))) << a;
  }
}

// The faults the checked store classifies by, raised where the x87 unit raises them.
TEST(ExtendedFaults, AreStickyAndRaisedByTheFailingOperation) {
  // The fault state outlives a test, so whatever ran earlier must be wiped first.
  basrt::clear_extended_faults();
  const Extended one = 1;
  const Extended zero = 0;
  (void)(one / zero);
  EXPECT_TRUE(basrt::extended_faults().division_by_zero);
  (void)(one + one);  // a later good operation lowers nothing
  EXPECT_TRUE(basrt::extended_faults().division_by_zero);
  // The infinity from 1 / 0 is an exact result and must not be taken for an overflow.
  EXPECT_FALSE(basrt::extended_faults().overflow);
  (void)(Extended(1e4000L) * Extended(1e4000L));
  // 1e4000 is finite in the extended format, whose largest value is about 1.19e4932, but the
  // product 1e8000 is not.
  EXPECT_TRUE(basrt::extended_faults().overflow);
  EXPECT_FALSE(basrt::extended_faults().invalid);
  (void)(zero / zero);
  // Zero over zero counts as invalid. The flag was checked clear just above, so this division must
  // have raised it.
  EXPECT_TRUE(basrt::extended_faults().invalid);
  basrt::clear_extended_faults();
  EXPECT_FALSE(basrt::extended_faults().division_by_zero || basrt::extended_faults().overflow ||
               basrt::extended_faults().invalid);
}

// The elementary functions: the result in units in the last place of the x87 result.
struct FunctionCase {
  const char* name;
  long double (*native)(long double);
  Extended (*soft)(Extended);
  // Both bounds must be positive, since the test takes the logarithm of their ratio.
  long double low;  // the band of arguments, log-uniform in size between low and high
  long double high;
  // When set, a random half of the arguments is negated. It stays false for the logarithms and the
  // square root power, where negative arguments have no real result.
  bool negative_too;
};

// The unit is taken from a, the reference value: for 11, ilogb gives 3 and the unit is 2^-60.
// Equal values return early, which also keeps equal infinities from being subtracted into a NaN.
long double ulps_apart(long double a, long double b) {
  if (a == b) return 0;
  const long double ulp = std::ldexp(1.0L, std::ilogb(a) - 63);
  return std::fabs(a - b) / ulp;
}

class ElementaryFunction : public testing::TestWithParam<FunctionCase> {};

TEST_P(ElementaryFunction, AgreesWithTheLibraryWithinOneUlpAndAsASingle) {
  const FunctionCase& c = GetParam();
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> uniform(0, 1);
  const int count = 100'000;
  int bit_differences = 0;
  int single_differences = 0;
  for (int i = 0; i < count; ++i) {
    const long double span = std::log(c.high / c.low);
    // Equal steps of the random number give equal ratios, so every decade gets the same share:
    // halfway between 1e-30 and 1e38 lies 1e4, not 5e37.
    long double x = c.low * std::exp(span * static_cast<long double>(uniform(rng)));
    x = static_cast<long double>(Extended(x));
    // The bands lie within the normal range of a single, about 1.2e-38 to 3.4e38, so this
    // narrowing yields neither zero nor infinity.
    if (i % 2 == 0) x = static_cast<float>(x);  // the programs' arguments are mostly singles
    if (c.negative_too && (rng() & 1) != 0) x = -x;
    const long double expected = c.native(x);
    const long double got = static_cast<long double>(c.soft(Extended(x)));
    if (!same(expected, got)) {
      ++bit_differences;
      // The first argument more than one unit off ends the test for this function; smaller
      // differences are only counted.
      ASSERT_LE(ulps_apart(expected, got), 1.0L) << c.name << std::hexfloat << " of " << x;
    }
    // Results too large for a single become infinity on both sides and agree, as with exp above
    // roughly 88.7, so there the unit check above is the one that counts.
    if (static_cast<float>(expected) != static_cast<float>(got)) ++single_differences;
  }
  // The library's own results are correctly rounded only most of the time (its log10 of 1e11 is
  // an ulp above 11; a check against decimal arithmetic at 60 digits found these correctly
  // rounded where it was not), so the last bit differs now and then; the single never.
  EXPECT_EQ(single_differences, 0) << c.name;
  // Goes into the test report as information and cannot fail the test.
  RecordProperty("bit_differences", bit_differences);
}

// These four adapters fix one argument of pow to fit the one-argument pointers in FunctionCase:
// the first pair varies the exponent, the second the base.
long double native_exp10(long double x) {
  return std::pow(10.0L, x);
}
Extended soft_exp10(Extended x) {
  return pow(Extended(10), x);
}
long double native_square_root_power(long double x) {
  return std::pow(x, 0.5L);
}
Extended soft_square_root_power(Extended x) {
  return pow(x, Extended(0.5L));
}

// The exp and power-of-ten bands stop at 11000 and 4000 so that results stay finite and normal:
// e^11000 is about 10^4777. In the large sine and cosine bands neighbouring arguments near 1e38
// are 2^63 apart, so reducing them takes far more digits of pi than an extended number holds.
INSTANTIATE_TEST_SUITE_P(
    Functions, ElementaryFunction,
    testing::Values(
        FunctionCase{"log10",
                     [](long double x) { return std::log10(x); },
                     [](Extended x) { return log10(x); },
                     1e-30L,
                     1e38L,
                     false},
        FunctionCase{"log",
                     [](long double x) { return std::log(x); },
                     [](Extended x) { return log(x); },
                     1e-30L,
                     1e38L,
                     false},
        FunctionCase{"exp",
                     [](long double x) { return std::exp(x); },
                     [](Extended x) { return exp(x); },
                     1e-6L,
                     11000.0L,
                     true},
        FunctionCase{"pow 10", native_exp10, soft_exp10, 1e-6L, 4000.0L, true},
        FunctionCase{
            "pow 0.5", native_square_root_power, soft_square_root_power, 1e-30L, 1e30L, false},
        FunctionCase{"sin",
                     [](long double x) { return std::sin(x); },
                     [](Extended x) { return sin(x); },
                     1e-8L,
                     1e6L,
                     true},
        FunctionCase{"sin large",
                     [](long double x) { return std::sin(x); },
                     [](Extended x) { return sin(x); },
                     1e6L,
                     1e38L,
                     true},
        FunctionCase{"cos",
                     [](long double x) { return std::cos(x); },
                     [](Extended x) { return cos(x); },
                     1e-8L,
                     1e6L,
                     true},
        FunctionCase{"cos large",
                     [](long double x) { return std::cos(x); },
                     [](Extended x) { return cos(x); },
                     1e6L,
                     1e38L,
                     true},
        FunctionCase{"tan",
                     [](long double x) { return std::tan(x); },
                     [](Extended x) { return tan(x); },
                     1e-8L,
                     1e6L,
                     true},
        FunctionCase{"atan",
                     [](long double x) { return std::atan(x); },
                     [](Extended x) { return atan(x); },
                     1e-12L,
                     1e20L,
                     true}),
    [](const testing::TestParamInfo<FunctionCase>& param) {
      std::string name = param.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "pow 0.5"
      // becomes "pow_0_5".
      for (char& ch : name) {
        if (ch == ' ' || ch == '.') ch = '_';
      }
      return name;
    });

// Exact cases the formulas meet: powers of ten and their logarithms come out exact. (The x86
// library's log10 of 1e11 is an ulp above 11: the one place here where it is not exact.)
TEST(ElementaryExact, PowersAndLogarithmsOfTenAreExact) {
  for (int n = -20; n <= 27; ++n) {
    // 10^|n| is exact up to 10^27, so 1 / 10^|n| is the correctly rounded 10^n.
    long double power = 1;
    for (int i = 0; i < std::abs(n); ++i) power *= 10;
    if (n < 0) power = 1 / power;
    EXPECT_TRUE(same(power, static_cast<long double>(pow(Extended(10), Extended(n))))) << n;
    // For negative n the power is itself rounded, but that error moves the logarithm by less than
    // half a unit in the last place, so a correctly rounded log10 still lands on n.
    EXPECT_EQ(static_cast<long double>(log10(Extended(power))), n) << n;
  }
  EXPECT_EQ(static_cast<long double>(pow(Extended(3), 5)), 243);
  // A negative base is allowed because the exponent is whole, and the odd exponent keeps the minus
  // sign.
  EXPECT_EQ(static_cast<long double>(pow(Extended(-2.5), 3)), -15.625L);
  EXPECT_EQ(static_cast<long double>(pow(Extended(2), -3)), 0.125L);
  EXPECT_EQ(static_cast<long double>(sqrt(Extended(1e10))), 1e5L);
}

struct SpecialCase {
  long double x;
  long double y;
};

TEST(ElementarySpecial, PowSpecialValuesAndFlagsMatch) {
  const long double inf = HUGE_VALL;
  const long double nan = std::nanl("");
  // Among the cases, 1 to a NaN and a NaN to 0 both give 1, -8 to the rounded third is invalid
  // because that exponent is not whole, and -10 to the odd 4933 overflows to negative infinity.
  const SpecialCase cases[] = {
      {0, -1},          {-0.0L, -3},       {0, 2},     {-0.0L, 3},  {-8, 1.0L / 3},
      {-2, 0.5L},       {1, nan},          {nan, 0},   {-1, inf},   {0.5L, -inf},
      {2, -inf},        {0.5L, inf},       {-inf, -3}, {-inf, 3},   {inf, -2},
      {1e300L, 1e300L}, {1e-300L, 1e300L}, {10, 5000}, {10, -5000}, {-10, 4933},
  };
  for (const SpecialCase& c : cases) {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double expected = std::pow(c.x, c.y);
    const Flags native = native_flags();
    basrt::clear_extended_faults();
    const long double got = static_cast<long double>(pow(Extended(c.x), Extended(c.y)));
    EXPECT_TRUE(same(expected, got)) << c.x << " ^ " << c.y << " = " << got;
    EXPECT_EQ(native.division_by_zero, soft_flags().division_by_zero) << c.x << " ^ " << c.y;
    EXPECT_EQ(native.invalid, soft_flags().invalid) << c.x << " ^ " << c.y;
    EXPECT_EQ(native.overflow, soft_flags().overflow) << c.x << " ^ " << c.y;
  }
}

TEST(ElementarySpecial, LogOfZeroAndNegativesRaiseTheirFlags) {
  basrt::clear_extended_faults();
  EXPECT_TRUE(isinf(log10(Extended(0))));
  EXPECT_TRUE(basrt::extended_faults().division_by_zero);
  basrt::clear_extended_faults();
  EXPECT_TRUE(isnan(log10(Extended(-1))));
  EXPECT_TRUE(basrt::extended_faults().invalid);
  // Without this clear, the flag left by the logarithm of -1 would satisfy the check after the
  // sine.
  basrt::clear_extended_faults();
  EXPECT_TRUE(isnan(sin(Extended(HUGE_VALL))));
  EXPECT_TRUE(basrt::extended_faults().invalid);
}

}  // namespace
