// How good a match is, in the numbers an analyser shows: the reflection coefficient's magnitude
// against the characteristic impedance, the VSWR, the return loss and the mismatch loss at one
// frequency; and over a load file's band, the worst VSWR among the design frequencies' span and
// the ranges of frequency where the VSWR stays within 2 and within 1.5.
//
// Computed in double from the impedances the design stores (singles), so the numbers are those of
// the table's values. A reflection of magnitude 1 or more (a reactance alone, a negative
// resistance) has no finite VSWR: it is infinite, as an analyser's "open" reading shows.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "rf/band.h"
#include "rf/section.h"

namespace rf {

// The quality of an impedance against z0.
struct Quality {
  double gamma = 0;             // |Γ|, (Z - z0) / (Z + z0)
  double vswr = 1;              // (1 + |Γ|) / (1 - |Γ|); infinite at |Γ| >= 1
  double return_loss_db = 0;    // -20 log10 |Γ|; infinite at a perfect match
  double mismatch_loss_db = 0;  // -10 log10 (1 - |Γ|²); infinite at |Γ| >= 1
};

// The quality of `z` against `z0_ohms` (above 0).
Quality quality_of(Impedance z, double z0_ohms);

// A range of frequency, both ends among the band's own frequencies, MHz.
struct FrequencyRange {
  double low_mhz = 0;
  double high_mhz = 0;
};

struct BandQuality {
  // The worst VSWR at the band's frequencies from the lowest design frequency to the highest,
  // and where; nullopt when no frequency of the band with an impedance lies in that span.
  std::optional<double> worst_vswr;
  double worst_at_mhz = 0;
  // Each run of consecutive frequencies of the band (in the file's order) whose VSWR is at most
  // 2, and at most 1.5; a frequency without an impedance ends a run.
  std::vector<FrequencyRange> within_2;
  std::vector<FrequencyRange> within_1_5;
};

// The quality over `band` against `z0_ohms`, the design frequencies spanning `span_low_mhz` to
// `span_high_mhz`.
BandQuality band_quality(std::span<const BandPoint> band, double z0_ohms, double span_low_mhz,
                         double span_high_mhz);

// The runs of `band` whose VSWR against `z0_ohms` is at most `limit`.
std::vector<FrequencyRange> ranges_within(std::span<const BandPoint> band, double z0_ohms,
                                          double limit);

}  // namespace rf
