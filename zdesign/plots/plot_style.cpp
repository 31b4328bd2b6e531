/*
 * Supplies the number texts, axis steps and summary values that the Smith chart and the VSWR plot
 * both use. The functions keep no state and work only from their arguments. A pointer from
 * worst_point leads into the report's own points, so it must not outlive that report.
 */
#include "zdesign/plots/plot_style.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "rf/number_text.h"

namespace zdesign::plots {

namespace {

std::string fixed(double v, int decimals) {
  if (std::isinf(v)) return "INF";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

std::string mhz_text(double mhz) {
  return fixed(mhz, 3);
}

std::string vswr_text(double vswr) {
  return fixed(vswr, 3);
}

std::string db_text(double db) {
  return fixed(db, 2);
}

Ticks ticks_between(double low, double high) {
  Ticks t;
  if (!(high > low)) return t;
  const double span = high - low;
  // The power puts span / power between 4 and 40. For a span of 30 it is 1, and steps 1 and 2
  // would give 30 and 15 intervals, so 5 is taken with 6.
  const double power = std::pow(10.0, std::floor(std::log10(span / 4)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    t.step = m * power;
    if (span / t.step <= 10) break;
  }
  // Counted, not added up, so that the ticks do not drift.
  const double first = std::ceil(low / t.step - 1e-9);
  for (double k = first; k * t.step <= high + 1e-9 * span; k += 1) t.at.push_back(k * t.step);
  return t;
}

const rf::DesignPoint* worst_point(const rf::DesignReport& r) {
  const rf::DesignPoint* worst = nullptr;
  for (const rf::DesignPoint& p : r.points) {
    // The strict comparison keeps the first of equal points.
    if (worst == nullptr || p.quality.gamma > worst->quality.gamma) worst = &p;
  }
  return worst;
}

std::string network_line(const rf::DesignReport& r) {
  const size_t n = r.kept.size();
  const std::string kept = n == 0   ? "NO SECTION KEPT"
                           : n == 1 ? "1 SECTION KEPT"
                                    : std::to_string(n) + " SECTIONS KEPT";
  return kept + ", Z0 " + rf::shortest_single(static_cast<float>(rf::quality_z0(r.z0))) + " OHMS";
}

}  // namespace zdesign::plots
