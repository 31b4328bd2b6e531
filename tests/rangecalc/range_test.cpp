// The range computation on its own, without a console: the worked cases, the stored
// intermediate results, the segment chosen at the curve's points and ends, and the step at which
// a failure stops it.
#include "rangecalc/range.h"

#include <gtest/gtest.h>

#include <string>

#include "rangecalc/tables.h"

namespace {

using rangecalc::RangeOutcome;

// The VHF curve for 25 ft over 25 ft, and the UHF curve for 10000 ft over 100 ft.
constexpr const char* kVhf25Over25 = "140010160025170035176050225340";
constexpr const char* kUhf10000Over100 = "135120168160173170177180210360";

struct Link {
  float freq = 125, ref = 125, power = 40, sens = -100, gain_lower = 0, gain_upper = 0, coax = 0;
  const char* record = kVhf25Over25;
};

struct Computed {
  float budget = 0, free_space = 0, adjusted = 0, nmi = 0, miles = 0;
  RangeOutcome outcome{};
  std::optional<rangecalc::RangeFailure> failure;
};

Computed compute(const Link& l) {
  rangecalc::RangeInputs in;
  in.op_freq_mhz = l.freq;
  in.ref_freq_mhz = l.ref;
  in.tx_power_dbm = l.power;
  in.rx_sens_dbm = l.sens;
  in.gain_lower_dbi = l.gain_lower;
  in.gain_upper_dbi = l.gain_upper;
  in.coax_loss_db = l.coax;
  in.curve = rangecalc::decode_path_record(l.record);
  const rangecalc::RangeResult r = rangecalc::compute_range(in);
  return Computed{r.path_budget_db,
                  r.free_space_miles,
                  r.adjusted_budget_db,
                  r.range_nmi,
                  r.range_miles,
                  r.outcome,
                  r.failure};
}

TEST(ComputeRange, WorkedCases) {
  // Gains and line losses 0, VHF at 125 MHz, 25 ft over 25 ft unless the case says otherwise.
  // Expected singles from an independent computation of each step, rounded to single at each.
  Link at_first_point;
  Link interpolated;
  interpolated.sens = -110;
  Link gains;
  gains.freq = 150;
  gains.sens = -110;
  gains.gain_lower = 3;
  gains.gain_upper = 3;
  gains.coax = 2;
  Link below;
  below.coax = 5;
  Link at_last_point;
  at_last_point.power = 50;
  at_last_point.sens = -175;
  Link below_reference;  // 100 MHz: the budget grows by 20 log (125 / 100)
  below_reference.freq = 100;
  Link uhf;
  uhf.freq = 300;
  uhf.ref = 300;
  uhf.sens = -107;
  uhf.gain_lower = 6;
  uhf.gain_upper = 6;
  uhf.coax = 3;
  uhf.record = kUhf10000Over100;
  const struct {
    const char* name;
    Link link;
    float budget, free_space, adjusted;
    RangeOutcome outcome;
    float nmi, miles;
  } cases[] = {
      {"on the curve at loss 1", at_first_point, 140, 1130, 140, RangeOutcome::kOnCurve, 10, 12},
      {"17.5 nmi goes up", interpolated, 150, 3573, 150, RangeOutcome::kOnCurve, 18, 20},
      {"gains and losses above the reference",
       gains,
       154,
       4720,
       152.4163818359375f,
       RangeOutcome::kOnCurve,
       19,
       22},
      {"below the curve", below, 135, 635, 135, RangeOutcome::kBelowCurve, 0, 0},
      // About 20.1 million miles, wider than its printed field.
      {"on the curve at loss 5",
       at_last_point,
       225,
       20095088,
       225,
       RangeOutcome::kOnCurve,
       340,
       391},
      {"below the reference frequency",
       below_reference,
       140,
       1413,
       141.93820190429688f,
       RangeOutcome::kOnCurve,
       11,
       13},
      {"UHF", uhf, 156, 2971, 156, RangeOutcome::kOnCurve, 145, 167},
  };
  for (const auto& k : cases) {
    const Computed r = compute(k.link);
    EXPECT_FALSE(r.failure) << k.name;
    EXPECT_EQ(r.budget, k.budget) << k.name;
    EXPECT_EQ(r.free_space, k.free_space) << k.name;
    EXPECT_EQ(r.adjusted, k.adjusted) << k.name;
    EXPECT_EQ(r.outcome, k.outcome) << k.name;
    EXPECT_EQ(r.nmi, k.nmi) << k.name;
    EXPECT_EQ(r.miles, k.miles) << k.name;
  }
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
  EXPECT_EQ(r.outcome, RangeOutcome::kBelowCurve);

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
    RangeOutcome outcome;
    float nmi, miles;
  } cases[] = {
      {-99.99f, RangeOutcome::kBelowCurve, 0, 0},  // off the curve the range is not set
      {-100, RangeOutcome::kOnCurve, 10, 12},      // loss 1 exactly
      {-120, RangeOutcome::kOnCurve, 25, 29},      // loss 2 starts the second segment
      {-136, RangeOutcome::kOnCurve, 50, 58},      // loss 4 starts the last segment
      {-185, RangeOutcome::kOnCurve, 340, 391},    // loss 5 exactly: the last segment
      {-185.01f, RangeOutcome::kBeyondCurve, 0, 0},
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
  EXPECT_EQ(r.outcome, RangeOutcome::kOnCurve);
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
