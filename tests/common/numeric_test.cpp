// The checked store of extended results into singles, the classification of its failures, and
// rounding to whole numbers with halves to even.
#include "common/numeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using basrt::ArithmeticError;
using basrt::ArithmeticFault;
using basrt::store_single;

// Operands the compiler cannot see through, so each failure happens at run time and raises its
// floating-point flag.
volatile long double zero_ld = 0.0L;
volatile long double one_ld = 1.0L;
volatile long double big_ld = 1e4000L;

// The fault the checked store of `formula` reports.
template <class Formula>
ArithmeticFault fault_of(Formula formula) {
  try {
    store_single(formula);
  } catch (const ArithmeticError& e) {
    return e.fault();
  }
  ADD_FAILURE() << "store succeeded";
  return ArithmeticFault::kInvalidOperation;
}

TEST(StoreSingle, RoundsToTheNearestSingle) {
  EXPECT_EQ(store_single([] { return 14.2L; }), 14.2f);
  EXPECT_EQ(store_single([] { return -0.5L; }), -0.5f);
  // 1 + 2^-24 lies halfway between 1 and 1 + 2^-23: to even. A hair above goes up.
  EXPECT_EQ(store_single([] { return 1.0L + std::ldexp(1.0L, -24); }), 1.0f);
  EXPECT_EQ(store_single([] { return 1.0L + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60); }),
            1.0f + std::ldexp(1.0f, -23));
  // pi * 2 evaluated in extended and stored once.
  EXPECT_EQ(store_single([] { return static_cast<long double>(3.141593f) * 2; }),
            6.283185958862305f);
}

TEST(StoreSingle, KeepsValuesThatRoundIntoTheRange) {
  // Below FLT_MAX + half a unit in its last place the value still rounds to FLT_MAX.
  EXPECT_EQ(store_single(
                [] { return static_cast<long double>(FLT_MAX) * (1.0L + std::ldexp(1.0L, -30)); }),
            FLT_MAX);
  EXPECT_EQ(store_single([] { return -static_cast<long double>(FLT_MAX); }), -FLT_MAX);
  // Underflow is no failure: tiny results become subnormal or zero.
  EXPECT_EQ(store_single([] { return 1e-40L; }), 1e-40f);
  EXPECT_EQ(store_single([] { return 1e-50L; }), 0.0f);
}

TEST(StoreSingle, ClassifiesFailuresByTheirFlags) {
  EXPECT_EQ(fault_of([] { return one_ld / zero_ld; }), ArithmeticFault::kDivisionByZero);
  EXPECT_EQ(fault_of([] { return -one_ld / zero_ld; }), ArithmeticFault::kDivisionByZero);
  EXPECT_EQ(fault_of([] { return std::log(zero_ld); }), ArithmeticFault::kDivisionByZero);
  EXPECT_EQ(fault_of([] { return zero_ld / zero_ld; }), ArithmeticFault::kInvalidOperation);
  EXPECT_EQ(fault_of([] { return std::sqrt(-one_ld); }), ArithmeticFault::kInvalidOperation);
  EXPECT_EQ(fault_of([] { return big_ld * big_ld; }), ArithmeticFault::kOverflow);
  // Finite in extended, too large for a single.
  EXPECT_EQ(fault_of([] { return 1e39L; }), ArithmeticFault::kOverflow);
  EXPECT_EQ(fault_of([] { return -1e39L; }), ArithmeticFault::kOverflow);
  EXPECT_EQ(fault_of([] { return static_cast<long double>(FLT_MAX) * 2; }),
            ArithmeticFault::kOverflow);
  // Infinite or NaN values without a flag of their own.
  EXPECT_EQ(fault_of([] { return std::numeric_limits<long double>::infinity(); }),
            ArithmeticFault::kOverflow);
  EXPECT_EQ(fault_of([] { return std::numeric_limits<long double>::quiet_NaN(); }),
            ArithmeticFault::kInvalidOperation);
}

TEST(StoreSingle, EachStoreClassifiesOnlyItsOwnFormula) {
  EXPECT_EQ(fault_of([] { return one_ld / zero_ld; }), ArithmeticFault::kDivisionByZero);
  // The failed store's flags do not reach the next one: its overflow is not taken for a division.
  EXPECT_EQ(fault_of([] { return big_ld * big_ld; }), ArithmeticFault::kOverflow);
  // Nor do flags raised outside any store, however they were left.
  volatile long double stale = one_ld / zero_ld;
  static_cast<void>(stale);
  EXPECT_EQ(fault_of([] { return big_ld * big_ld; }), ArithmeticFault::kOverflow);
  EXPECT_EQ(fault_of([] { return zero_ld / zero_ld; }), ArithmeticFault::kInvalidOperation);
  // And a good store after failures succeeds.
  EXPECT_EQ(store_single([] { return one_ld + one_ld; }), 2.0f);
}

TEST(StoreSingle, FaultMessages) {
  EXPECT_EQ(basrt::fault_message(ArithmeticFault::kDivisionByZero), "DIVISION BY ZERO");
  EXPECT_EQ(basrt::fault_message(ArithmeticFault::kOverflow), "OVERFLOW");
  EXPECT_EQ(basrt::fault_message(ArithmeticFault::kInvalidOperation), "INVALID OPERATION");
  EXPECT_STREQ(ArithmeticError(ArithmeticFault::kOverflow).what(), "OVERFLOW");
}

TEST(RoundHalfEven, TakesHalvesToTheEvenNeighbour) {
  const struct {
    long double value;
    long double whole;
  } cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {3.5L, 4},
      {-0.5L, 0},
      {-1.5L, -2},
      {-2.5L, -2},
      {2.4999999L, 2},
      {2.5000001L, 3},
      {-2.5000001L, -3},
      {7.0L, 7},
      {319.5L, 320},
      {320.5L, 320},
      {1e20L, 1e20L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basrt::round_half_even(c.value), c.whole) << static_cast<double>(c.value);
  }
}

}  // namespace

namespace {

TEST(MenuNumber, TheChoiceAnAnswerNames) {
  const std::pair<float, int> cases[] = {
      {1, 1}, {1.5f, 2}, {2.5f, 2}, {2.6f, 3}, {12.5f, 12}, {13.4f, 13}, {14.5f, 14}, {14.6f, 15}};
  for (const auto& [answer, number] : cases)
    EXPECT_EQ(basrt::menu_number(answer), number) << answer;
}

}  // namespace
