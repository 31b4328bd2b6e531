// What the design's plots share: their colours and pens, the texts of their numbers, and the
// ticks of a linear axis.
#pragma once

#include <string>
#include <vector>

#include "common/devices/drawing.h"
#include "common/devices/graph.h"
#include "rf/design_report.h"

namespace zdesign::plots {

inline constexpr basrt::Rgb kInk{0, 0, 0};
inline constexpr basrt::Rgb kGrid{0.8, 0.8, 0.8};
inline constexpr basrt::Rgb kLightGrid{0.93, 0.87, 0.87};  // the admittance grid, lighter
inline constexpr basrt::Rgb kNetwork{0.05, 0.25, 0.65};
inline constexpr basrt::Rgb kLoad{0.45, 0.45, 0.45};
inline constexpr basrt::Rgb kWorst{0.75, 0.1, 0.1};

// "146.000" for a frequency in MHz, "1.234" for a VSWR, "12.34" for decibels; "INF" where the
// value is infinite.
std::string mhz_text(double mhz);
std::string vswr_text(double vswr);
std::string db_text(double db);

// Ticks of a linear axis from `low` to `high`: a step of 1, 2 or 5 times a power of ten giving
// four to ten of them, the first at or above `low`.
struct Ticks {
  double step = 1;
  std::vector<double> at;
};
Ticks ticks_between(double low, double high);

// The tick's text with as many decimals as the step needs, as the graphs write it.
using basrt::tick_text;

// The worst design point: the one of the largest |Γ| through the network; nullptr for none.
const rf::DesignPoint* worst_point(const rf::DesignReport& r);

// The report's one line of what the network is: "NO SECTION KEPT" or "3 SECTIONS KEPT", z0.
std::string network_line(const rf::DesignReport& r);

}  // namespace zdesign::plots
