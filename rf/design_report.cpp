/*
 * Rates a report's impedances against z0 and carries its band through the sections, handing the
 * lowest and highest design frequency to the band's rating.
 */
#include "rf/design_report.h"

#include <algorithm>

namespace rf {

double quality_z0(float z0) {
  return z0 > 0 ? static_cast<double>(z0) : 50.0;
}

void complete_report(DesignReport& r) {
  const double z0 = quality_z0(r.z0);
  for (DesignPoint& p : r.points) p.quality = quality_of(p.z, z0);
  if (r.band.empty()) return;
  const std::vector<BandSample> band(r.band.begin(), r.band.end());
  // With no sections each load comes back unchanged; open samples still get their reason.
  r.band_load = band_through(band, {});
  r.band_network = band_through(band, r.kept, r.trial ? &*r.trial : nullptr);
  double low = 0, high = 0;
  if (!r.points.empty()) {
    // The points need not stand in order of frequency.
    const auto [lo, hi] = std::minmax_element(
        r.points.begin(), r.points.end(), [](const DesignPoint& a, const DesignPoint& b) {
          return a.freq_mhz < b.freq_mhz;
        });
    low = lo->freq_mhz;
    high = hi->freq_mhz;
  }
  r.band_quality = rf::band_quality(r.band_network, z0, low, high);
}

}  // namespace rf
