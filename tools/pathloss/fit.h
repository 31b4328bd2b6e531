// The five points (whole dB, whole nautical miles) that represent a model curve best: the points
// whose straight-line interpolation of range against loss strays least from the curve.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/pathloss/curve.h"

namespace pathloss {

// The typical budgets of a link, where the tables are read most: the fit weights its errors there,
// and a record must reach no farther there than the same pair in the band below.
inline constexpr std::array<int, 3> check_losses_db = {150, 170, 190};

struct FivePoints {
  std::array<int, 5> loss_db;
  std::array<int, 5> range_nmi;
  double max_error;  // the search's measure: largest relative range error, check losses weighted
  double bound_violation_nmi;  // how far the record strays outside its range bounds, if it has any
};

// A range that the record's interpolation must reach, and must not pass, at one loss. A record's
// bounds are given in rising loss.
struct RangeBound {
  double loss_db;
  double min_nmi;
  double max_nmi;
  double firm_max_nmi = 1e9;  // the part of max_nmi that still holds where min_nmi needs more
};

// The free-space distance rangecalc prints beside the range, 37 + 20 log f + 20 log d with d in
// statute miles, as nautical miles the way it turns the range into miles (1.151 miles each).
// Its 37 dB is 0.42 dB above the exact constant, so it lies 5 percent inside true free space.
double printed_free_space_nmi(double freq_mhz, double loss_db);

// The loss span a record covers: from the loss at the larger of 9 nmi and 0.6 of the radio
// horizon, and at least the loss whose printed free-space distance is 9 nmi (but 100 to 150 dB),
// to the loss at 980 nmi (but 197 to 235 dB), whole dB.
std::array<int, 2> covered_losses(const LossCurve& curve);

// The best five points over the covered span. The curve they follow is the model's range held
// within the printed free-space distance.
FivePoints fit_five_points(const LossCurve& curve);

// The best five points near `start`, or near one of `neighbours` moved onto its span (same end
// losses), whose interpolation keeps within the bounds.
FivePoints refit_within(const LossCurve& curve, FivePoints start,
                        const std::vector<RangeBound>& bounds,
                        const std::vector<FivePoints>& neighbours = {});

// Range read off five points by straight-line interpolation at a loss within their span.
double interpolated_range(const FivePoints& points, double loss_db);

// Largest relative range error of five points against the curve over their span (0.1 dB steps).
double max_relative_error(const LossCurve& curve, const FivePoints& points);

// The 30-digit record of five points, and the points of a record (errors zero).
std::string record_text(const FivePoints& points);
FivePoints record_points(const std::string& record);

}  // namespace pathloss
