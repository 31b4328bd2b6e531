// The range computation: allowable path loss, free-space distance, the budget referred to the
// band's reference frequency, and the range read off the selected path-loss curve.
#pragma once

#include "rangecalc/state.h"

namespace rangecalc {

// Where the adjusted budget falls against the selected curve.
enum class RangeOutcome { kBelowCurve, kBeyondCurve, kOnCurve };

// Sets path_budget_db, free_space_miles, adjusted_budget_db and, on the curve, range_nmi and
// range_miles. An arithmetic failure stops it and is kept in range_failure.
void compute_range(Calculator& c);

// The outcome of the last computation, from its adjusted budget and the curve's end points.
RangeOutcome range_outcome(const Calculator& c);

}  // namespace rangecalc
