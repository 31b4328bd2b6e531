/*
 * Converts an impedance to reflection figures against z0 and applies that conversion point by
 * point along a band. The worst-case search and the run finder both use quality_of, so a total
 * reflection reaches them as an infinite VSWR, which exceeds any finite limit.
 */
#include "rf/quality.h"

#include <cmath>
#include <complex>
#include <limits>

namespace rf {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

Quality quality_of(Impedance z, double z0_ohms) {
  const std::complex<double> zl(z.r, z.x);
  const double gamma = std::abs((zl - z0_ohms) / (zl + z0_ohms));
  Quality q;
  // A load of -z0 divides by zero: no finite reflection, taken as total.
  q.gamma = std::isfinite(gamma) ? gamma : kInfinity;
  q.return_loss_db = q.gamma > 0 ? -20 * std::log10(q.gamma) : kInfinity;
  // Taken first because the formulas below would divide by zero at 1 and take the logarithm of a
  // negative number above it. For 150 ohms against 50, gamma is 0.5: VSWR 3, mismatch loss about
  // 1.25 dB.
  if (q.gamma >= 1) {
    q.vswr = kInfinity;
    q.mismatch_loss_db = kInfinity;
  } else {
    q.vswr = (1 + q.gamma) / (1 - q.gamma);
    q.mismatch_loss_db = -10 * std::log10(1 - q.gamma * q.gamma);
  }
  return q;
}

std::vector<FrequencyRange> ranges_within(std::span<const BandPoint> band, double z0_ohms,
                                          double limit) {
  std::vector<FrequencyRange> ranges;
  bool in_run = false;
  for (const BandPoint& p : band) {
    const bool within = p.z && quality_of(*p.z, z0_ohms).vswr <= limit;
    if (within && in_run) {
      ranges.back().high_mhz = p.freq_mhz;
    } else if (within) {
      // A run of one point keeps equal ends.
      ranges.push_back({p.freq_mhz, p.freq_mhz});
    }
    in_run = within;
  }
  return ranges;
}

BandQuality band_quality(std::span<const BandPoint> band, double z0_ohms, double span_low_mhz,
                         double span_high_mhz) {
  BandQuality q;
  for (const BandPoint& p : band) {
    if (!p.z || p.freq_mhz < span_low_mhz || p.freq_mhz > span_high_mhz) continue;
    const double vswr = quality_of(*p.z, z0_ohms).vswr;
    // The strict comparison keeps the earliest frequency on a tie.
    if (!q.worst_vswr || vswr > *q.worst_vswr) {
      q.worst_vswr = vswr;
      q.worst_at_mhz = p.freq_mhz;
    }
  }
  // The runs cover the whole band, not just the span.
  q.within_2 = ranges_within(band, z0_ohms, 2);
  q.within_1_5 = ranges_within(band, z0_ohms, 1.5);
  return q;
}

}  // namespace rf
