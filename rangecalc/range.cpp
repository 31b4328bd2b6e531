// The range computation. Each numbered step is evaluated in extended precision and stored as a
// single before the next one uses it; the first step whose result cannot be stored stops the
// computation, and the report shows the failure in place of the results from that step on.
#include "rangecalc/range.h"

#include <cmath>

#include "rangecalc/state.h"

namespace rangecalc {

namespace {

using basrt::Ext;
using basrt::store_single;
using basrt::wide;

float path_budget(const RangeInputs& in) {
  return store_single([&] {
    return ((wide(in.tx_power_dbm) - wide(in.rx_sens_dbm)) + wide(in.gain_upper_dbi) +
            wide(in.gain_lower_dbi)) -
           wide(in.coax_loss_db);
  });
}

// Free-space loss 37 + 20 log f(MHz) + 20 log d(miles), solved for d at the operating frequency.
float free_space_miles(const RangeInputs& in, float budget) {
  float x =
      store_single([&] { return (wide(budget) - 37) - 20 * basrt::log10(wide(in.op_freq_mhz)); });
  x = store_single([&] { return basrt::pow(Ext(10), wide(x) / 20); });
  return store_single([&] { return basrt::floor(wide(x) + Ext(0.5)); });
}

float adjusted_budget(const RangeInputs& in, float budget) {
  return store_single([&] {
    return wide(budget) - 20 * basrt::log10(wide(in.op_freq_mhz) / wide(in.ref_freq_mhz));
  });
}

RangeOutcome outcome_of(const PathCurve& curve, float budget) {
  if (budget < curve.loss[0]) return RangeOutcome::kBelowCurve;
  if (budget > curve.loss[4]) return RangeOutcome::kBeyondCurve;
  return RangeOutcome::kOnCurve;
}

// Straight-line interpolation of range against loss on the segment holding the budget; the last
// segment also takes a budget equal to loss 5. Sets range_miles from the unreduced range first,
// then range_nmi.
void read_curve(const PathCurve& curve, RangeResult& r) {
  const float budget = r.adjusted_budget_db;
  size_t k = 0;
  while (k < 3 && budget >= curve.loss[k + 1]) ++k;
  const Ext loss_k = wide(curve.loss[k]);
  const Ext range_k = wide(curve.range[k]);
  const float range = store_single([&] {
    return ((wide(budget) - loss_k) * (wide(curve.range[k + 1]) - range_k)) /
               (wide(curve.loss[k + 1]) - loss_k) +
           range_k;
  });
  r.curve_range_nmi = range;
  r.range_miles = store_single([&] { return basrt::floor(Ext(1.151) * wide(range) + Ext(0.5)); });
  r.range_nmi = store_single([&] { return basrt::floor(wide(range) + Ext(0.5)); });
}

}  // namespace

RangeResult compute_range(const RangeInputs& in) {
  RangeResult r;
  RangeStep step = RangeStep::kPathBudget;
  try {
    r.path_budget_db = path_budget(in);
    step = RangeStep::kFreeSpace;
    r.free_space_miles = free_space_miles(in, r.path_budget_db);
    step = RangeStep::kAdjustment;
    r.adjusted_budget_db = adjusted_budget(in, r.path_budget_db);
    step = RangeStep::kRange;
    r.outcome = outcome_of(in.curve, r.adjusted_budget_db);
    if (r.outcome == RangeOutcome::kOnCurve) read_curve(in.curve, r);
  } catch (const basrt::ArithmeticError& e) {
    r.failure = RangeFailure{step, e.fault()};
  }
  return r;
}

RangeInputs range_inputs(const Calculator& c) {
  RangeInputs in;
  in.tx_power_dbm = c.tx_power_dbm;
  in.rx_sens_dbm = c.rx_sens_dbm;
  in.gain_lower_dbi = c.gain_lower_dbi;
  in.gain_upper_dbi = c.gain_upper_dbi;
  in.coax_loss_db = c.coax_loss_db;
  in.op_freq_mhz = c.op_freq_mhz;
  in.ref_freq_mhz = c.ref_freq_mhz;
  in.curve = c.curve;
  return in;
}

}  // namespace rangecalc
