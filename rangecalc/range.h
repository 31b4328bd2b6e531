// The range computation: allowable path loss, free-space distance, the budget referred to the
// band's reference frequency, and the range read off the selected path-loss curve. It works on
// plain numbers, without a console: the dialog gathers its inputs, the reports print its result.
#pragma once

#include <array>
#include <optional>

#include "common/numeric.h"

namespace rangecalc {

struct Calculator;

// The five points of a path-loss curve at the band's reference frequency: loss k in dB at
// range k in nautical miles, k = 1..5 at index k - 1, the losses rising.
struct PathCurve {
  std::array<float, 5> loss{};
  std::array<float, 5> range{};
};

// What the computation reads: the link's parameters as entered and the curve of the chosen pair
// of antenna heights.
struct RangeInputs {
  float tx_power_dbm = 0;
  float rx_sens_dbm = 0;
  float gain_lower_dbi = 0;
  float gain_upper_dbi = 0;
  float coax_loss_db = 0;
  float op_freq_mhz = 0;
  float ref_freq_mhz = 0;
  PathCurve curve;
};

// Where the adjusted budget falls against the curve.
enum class RangeOutcome { kBelowCurve, kBeyondCurve, kOnCurve };

// The step of the computation that an arithmetic failure stopped; the result lines from that
// step on are replaced by the failure's message.
enum class RangeStep { kPathBudget, kFreeSpace, kAdjustment, kRange };

struct RangeFailure {
  RangeStep step;
  basrt::ArithmeticFault fault;
};

// The numbers of the result, each stored as a single. Only the steps before a failure are set;
// range_nmi and range_miles only on the curve.
struct RangeResult {
  float path_budget_db = 0;      // allowable path loss, dB
  float free_space_miles = 0;    // free-space distance for that loss, statute miles, whole
  float adjusted_budget_db = 0;  // the budget referred to the reference frequency, dB
  RangeOutcome outcome = RangeOutcome::kOnCurve;
  float range_nmi = 0;        // maximum expected range, nautical miles, whole
  float range_miles = 0;      // the same in statute miles, whole
  float curve_range_nmi = 0;  // on the curve: the range read off it before rounding, nautical miles
  std::optional<RangeFailure> failure;
};

// Runs the computation step by step; an arithmetic failure stops it and is kept in `failure`.
RangeResult compute_range(const RangeInputs& in);

// The inputs as the dialog holds them now: the entered parameters and the selected curve.
RangeInputs range_inputs(const Calculator& c);

}  // namespace rangecalc
