// The range computation. Each numbered step is evaluated in extended precision and stored as a
// single before the next one uses it; the first step whose result cannot be stored stops the
// computation, and the report shows the failure in place of the results from that step on.
#include "rangecalc/range.h"

#include <cmath>

#include "common/numeric.h"

namespace rangecalc {

namespace {

using basrt::store_single;

long double wide(float x) { return static_cast<long double>(x); }

// The points (loss k, range k) of the curve, k = 1..5.
float loss_point(const Calculator& c, int k) {
  const float points[] = {c.loss_1, c.loss_2, c.loss_3, c.loss_4, c.loss_5};
  return points[k - 1];
}

float range_point(const Calculator& c, int k) {
  const float points[] = {c.range_1, c.range_2, c.range_3, c.range_4, c.range_5};
  return points[k - 1];
}

void compute_path_budget(Calculator& c) {
  c.path_budget_db = store_single([&] {
    return ((wide(c.tx_power_dbm) - wide(c.rx_sens_dbm)) + wide(c.gain_upper_dbi) +
            wide(c.gain_lower_dbi)) -
           wide(c.coax_loss_db);
  });
}

// Free-space loss 37 + 20 log f(MHz) + 20 log d(miles), solved for d at the operating frequency.
void compute_free_space(Calculator& c) {
  float x = store_single(
      [&] { return (wide(c.path_budget_db) - 37) - 20 * std::log10(wide(c.op_freq_mhz)); });
  x = store_single([&] { return std::pow(10.0L, wide(x) / 20); });
  c.free_space_miles = store_single([&] { return std::floor(wide(x) + 0.5L); });
}

void compute_adjustment(Calculator& c) {
  c.adjusted_budget_db = store_single([&] {
    return wide(c.path_budget_db) - 20 * std::log10(wide(c.op_freq_mhz) / wide(c.ref_freq_mhz));
  });
}

// Straight-line interpolation of range against loss on the segment holding the budget; the last
// segment also takes a budget equal to loss 5.
void compute_curve_range(Calculator& c) {
  const float budget = c.adjusted_budget_db;
  int k = 1;
  while (k < 4 && budget >= loss_point(c, k + 1)) ++k;
  const long double loss_k = wide(loss_point(c, k));
  const long double range_k = wide(range_point(c, k));
  const float range = store_single([&] {
    return ((wide(budget) - loss_k) * (wide(range_point(c, k + 1)) - range_k)) /
               (wide(loss_point(c, k + 1)) - loss_k) +
           range_k;
  });
  c.range_miles = store_single(
      [&] { return std::floor(static_cast<long double>(1.151) * wide(range) + 0.5L); });
  c.range_nmi = store_single([&] { return std::floor(wide(range) + 0.5L); });
}

}  // namespace

RangeOutcome range_outcome(const Calculator& c) {
  if (c.adjusted_budget_db < c.loss_1) return RangeOutcome::kBelowCurve;
  if (c.adjusted_budget_db > c.loss_5) return RangeOutcome::kBeyondCurve;
  return RangeOutcome::kOnCurve;
}

void compute_range(Calculator& c) {
  c.range_failure.reset();
  RangeStep step = RangeStep::kPathBudget;
  try {
    compute_path_budget(c);
    step = RangeStep::kFreeSpace;
    compute_free_space(c);
    step = RangeStep::kAdjustment;
    compute_adjustment(c);
    step = RangeStep::kRange;
    if (range_outcome(c) == RangeOutcome::kOnCurve) compute_curve_range(c);
  } catch (const basrt::ArithmeticError& e) {
    c.range_failure = RangeFailure{step, e.fault()};
  }
}

}  // namespace rangecalc
