/*
 * Carries a load through a chain of sections, each one's result being the next one's load,
 * separately at each frequency of a band, so that an arithmetic failure at one frequency becomes
 * that point's text and the others are still computed.
 */
#include "rf/band.h"

#include <cfloat>
#include <cmath>

#include "rf/section.h"

namespace rf {

Impedance through(std::span<const KeptSection> kept, Impedance load, float freq_mhz) {
  Impedance z = load;
  for (const KeptSection& k : kept) z = k.section->at(k.values, z, freq_mhz);
  return z;
}

std::vector<BandPoint> band_through(const std::vector<BandSample>& band,
                                    std::span<const KeptSection> kept, const KeptSection* trial) {
  std::vector<BandPoint> points;
  points.reserve(band.size());
  for (const BandSample& s : band) {
    BandPoint p{s.freq_mhz, std::nullopt, ""};
    if (s.open) {
      p.why_not = "NO FINITE IMPEDANCE IN THE FILE";
    } else if (!(std::fabs(s.freq_mhz) <= FLT_MAX)) {
      p.why_not = "TOO LARGE A FREQUENCY FOR THE DESIGN";
    } else {
      // The frequency as the load entry would store it.
      const float f = static_cast<float>(s.freq_mhz);
      try {
        Impedance z = through(kept, s.load, f);
        if (trial != nullptr) z = through(std::span(trial, 1), z, f);
        // Reached only once every section has succeeded, so a point holds either `z` or a reason,
        // never both.
        p.z = z;
      } catch (const basrt::ArithmeticError& e) {
        p.why_not = std::string(basrt::fault_message(e.fault()));
      }
    }
    points.push_back(std::move(p));
  }
  return points;
}

}  // namespace rf
