// The range computation on its own: the stored intermediate results of the worked cases, the
// segment chosen at the curve's points and ends, and the step at which a failure stops it.
#include <gtest/gtest.h>

#include <string>

#include "rangecalc/range.h"
#include "tests/support/session.h"
#include "rangecalc/state.h"
#include "rangecalc/tables.h"

namespace {

using rangecalc::Calculator;

struct Link {
  float freq = 125, ref = 125, power = 40, sens = -100, gain_lower = 0, gain_upper = 0, coax = 0;
  const char* record = "140010160025170035176050225340";
};

struct Computed {
  float budget = 0, free_space = 0, adjusted = 0, nmi = -1, miles = -1;
  rangecalc::RangeOutcome outcome{};
  std::optional<rangecalc::RangeFailure> failure;
};

Computed compute(const Link& l) {
  Computed out;
  session::run(
      [&](basrt::Console& con) {
        Calculator c(con);
        c.op_freq_mhz = l.freq;
        c.ref_freq_mhz = l.ref;
        c.tx_power_dbm = l.power;
        c.rx_sens_dbm = l.sens;
        c.gain_lower_dbi = l.gain_lower;
        c.gain_upper_dbi = l.gain_upper;
        c.coax_loss_db = l.coax;
        c.range_nmi = -1;
        c.range_miles = -1;
        c.path_table[1][1] = l.record;
        rangecalc::select_path_record(c, 1, 1);
        rangecalc::compute_range(c);
        out = Computed{c.path_budget_db, c.free_space_miles, c.adjusted_budget_db, c.range_nmi,
                       c.range_miles, rangecalc::range_outcome(c), c.range_failure};
      },
      "");
  return out;
}

TEST(ComputeRange, StoredResultsOfTheWorkedCases) {
  // Expected singles from an independent computation of each step, rounded to single at each.
  Link gains;
  gains.freq = 150;
  gains.sens = -110;
  gains.gain_lower = 3;
  gains.gain_upper = 3;
  gains.coax = 2;
  Computed r = compute(gains);
  EXPECT_FALSE(r.failure);
  EXPECT_EQ(r.budget, 154);
  EXPECT_EQ(r.free_space, 4720);
  EXPECT_EQ(r.adjusted, 152.4163818359375f);
  EXPECT_EQ(r.outcome, rangecalc::RangeOutcome::kOnCurve);
  EXPECT_EQ(r.nmi, 19);
  EXPECT_EQ(r.miles, 22);

  Link below_reference;  // 100 MHz: the budget grows by 20 log (125 / 100)
  below_reference.freq = 100;
  r = compute(below_reference);
  EXPECT_EQ(r.free_space, 1413);
  EXPECT_EQ(r.adjusted, 141.93820190429688f);
  EXPECT_EQ(r.nmi, 11);
  EXPECT_EQ(r.miles, 13);

  Link uhf;
  uhf.freq = 300;
  uhf.ref = 300;
  uhf.sens = -107;
  uhf.gain_lower = 6;
  uhf.gain_upper = 6;
  uhf.coax = 3;
  uhf.record = "135120168160173170177180210360";
  r = compute(uhf);
  EXPECT_EQ(r.budget, 156);
  EXPECT_EQ(r.free_space, 2971);
  EXPECT_EQ(r.adjusted, 156);
  EXPECT_EQ(r.nmi, 145);
  EXPECT_EQ(r.miles, 167);
}

TEST(ComputeRange, BudgetSummedInExtendedPrecisionInItsOrder) {
  // 40 dBm - (-1E18 dBm) keeps its 40 in a 64-bit significand (the spacing there is 1/16) and
  // the upper gain of -1E18 takes the big part away again: 40 dB. Summed in double the 40 is
  // lost (spacing 128), and so it is in any order that adds the two big terms last.
  Link l;
  l.sens = -1e18f;
  l.gain_upper = -1e18f;
  Computed r = compute(l);
  EXPECT_FALSE(r.failure);
  EXPECT_EQ(r.budget, 40);
  EXPECT_EQ(r.outcome, rangecalc::RangeOutcome::kBelowCurve);

  // The losses come off last: 40 - 0.001, stored as a single.
  l.gain_upper = 0;
  l.gain_lower = -1e18f;
  l.coax = 0.001f;
  r = compute(l);
  EXPECT_EQ(r.budget, 39.999000549316406f);
}

TEST(ComputeRange, OutcomeAtAndAroundTheCurvesEnds) {
  const struct {
    float sens;
    rangecalc::RangeOutcome outcome;
    float nmi, miles;
  } cases[] = {
      {-99.99f, rangecalc::RangeOutcome::kBelowCurve, -1, -1},
      {-100, rangecalc::RangeOutcome::kOnCurve, 10, 12},    // loss 1 exactly
      {-120, rangecalc::RangeOutcome::kOnCurve, 25, 29},    // loss 2 starts the second segment
      {-136, rangecalc::RangeOutcome::kOnCurve, 50, 58},    // loss 4 starts the last segment
      {-185, rangecalc::RangeOutcome::kOnCurve, 340, 391},  // loss 5 exactly: the last segment
      {-185.01f, rangecalc::RangeOutcome::kBeyondCurve, -1, -1},
  };
  for (const auto& k : cases) {
    Link l;
    l.sens = k.sens;
    const Computed r = compute(l);
    EXPECT_EQ(r.outcome, k.outcome) << k.sens;
    EXPECT_EQ(r.nmi, k.nmi) << k.sens;
    EXPECT_EQ(r.miles, k.miles) << k.sens;
  }
}

TEST(ComputeRange, StatuteMilesTakeTheDoubleConstant) {
  // Budget 223.26190185546875 dB on the last segment: the stored range is 329.7132873535156 nmi
  // and 1.151 x range + 0.5 = 379.9999937..., so 379 miles. A single 1.151 (2.3E-8 larger)
  // would carry it to 380. Worked at 64-bit and at 300-bit precision alike.
  Link l;
  l.sens = -183.261902f;
  const Computed r = compute(l);
  EXPECT_EQ(r.budget, 223.26190185546875f);
  EXPECT_EQ(r.outcome, rangecalc::RangeOutcome::kOnCurve);
  EXPECT_EQ(r.nmi, 330);
  EXPECT_EQ(r.miles, 379);
}

TEST(ComputeRange, FailureStopsAtItsStep) {
  Link budget;
  budget.gain_lower = 3e38f;
  budget.gain_upper = 3e38f;
  Computed r = compute(budget);
  ASSERT_TRUE(r.failure);
  EXPECT_EQ(r.failure->step, rangecalc::RangeStep::kPathBudget);
  EXPECT_EQ(r.failure->fault, basrt::ArithmeticFault::kOverflow);

  Link distance;
  distance.gain_lower = 1000;
  r = compute(distance);
  ASSERT_TRUE(r.failure);
  EXPECT_EQ(r.failure->step, rangecalc::RangeStep::kFreeSpace);
  EXPECT_EQ(r.failure->fault, basrt::ArithmeticFault::kOverflow);
  EXPECT_EQ(r.budget, 1140);

  // A sound computation afterwards clears the failure.
  r = compute(Link{});
  EXPECT_FALSE(r.failure);
}

}  // namespace
