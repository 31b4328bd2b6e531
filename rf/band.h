// The measured band of a load file through the matching network: every frequency of the file,
// not only the ten of the design, for the band's own Touchstone file and the trace on the chart.
//
// Each frequency is computed as the design would compute it: the frequency and the load as the
// singles the load entry stores, through each section's computation of the dialog, so that at a
// design frequency the band is the dialog's table, digit for digit.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "rf/section.h"

namespace rf {

// One frequency of the load file: the frequency as the file gives it, in MHz, and the impedance
// there as singles; `open` when it has no finite impedance a single can hold.
struct BandSample {
  double freq_mhz = 0;
  Impedance load;
  bool open = false;
};

// The impedance looking into the network at one frequency of the band, or why there is none.
struct BandPoint {
  double freq_mhz = 0;
  std::optional<Impedance> z;
  std::string why_not;  // "NO FINITE IMPEDANCE IN THE FILE", "DIVISION BY ZERO", ...
};

// `load` at `freq_mhz` through `kept` (the first next to the load), each section's computation
// in turn; throws basrt::ArithmeticError where one fails.
Impedance through(std::span<const KeptSection> kept, Impedance load, float freq_mhz);

// Every frequency of `band` through `kept`, and then through `trial` when there is one.
std::vector<BandPoint> band_through(const std::vector<BandSample>& band,
                                    std::span<const KeptSection> kept,
                                    const KeptSection* trial = nullptr);

}  // namespace rf
