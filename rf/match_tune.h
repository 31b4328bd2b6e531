// Tuning a network over a band: its element kinds fixed, its values (capacitances, inductances,
// line lengths and a quarter-wave line's impedance) moved to make the worst VSWR over the band's
// frequencies as small as it can be; and capacitors and inductors taken to standard values.
#pragma once

#include <functional>
#include <vector>

#include "rf/match.h"
#include "rf/match_network.h"

namespace rf::match {

// The worst |Gamma| against z0 that the band's loads present through `n`; 1 where one has no
// finite impedance through it. Loads that are not finite themselves are passed over.
double worst_reflection(const Network& n, const std::vector<LoadAt>& band, double z0);

// A minimum found by Nelder-Mead: the point and its value.
struct Minimum {
  std::vector<double> x;
  double value = 0;
  int evaluations = 0;
};

// Minimises `f` from `start` by Nelder-Mead with the dimension-adapted coefficients, restarted
// from its best point with a fresh simplex (of sides `step`, then smaller) until a restart no
// longer improves it; at most `max_evaluations` calls of f.
Minimum minimise(const std::function<double(const std::vector<double>&)>& f,
                 std::vector<double> start, double step, int max_evaluations);

// A value the band optimiser may move, and its range: each element's value (pF, uH, inches)
// within a factor of 100 of the exact solution's, a line no longer than a wavelength at the
// design frequency; the quarter-wave line's impedance within a factor of 10. Stubs and the line
// before them keep z0.
struct FreeValue {
  size_t element = 0;      // its index in the network
  bool impedance = false;  // the line's impedance, else the element's value
  double low = 0, high = 0;
};
std::vector<FreeValue> free_values(const Network& start, double z0, double design_mhz);

// `start` with its values tuned to the least worst VSWR over `band` (not empty): each free value
// moves as its logarithm, inside its range.
Network tune_over_band(const Network& start, const std::vector<LoadAt>& band, double z0,
                       double design_mhz);

// The mantissas of `series` (E12 ...), from 1 up to below 10; empty for kExact.
std::vector<double> series_mantissas(ValueSeries series);

// The values of `series` times a power of ten nearest to `value` (above 0): up to `each_side`
// below it and as many at or above it, in rising order.
std::vector<double> series_neighbours(double value, ValueSeries series, int each_side);

// `start` with every capacitor and inductor a value of `series`: the combination of each one's
// neighbours (two down, two up) that makes `cost` least. Lines keep their values.
Network snap_to_series(const Network& start, ValueSeries series,
                       const std::function<double(const Network&)>& cost);

}  // namespace rf::match
