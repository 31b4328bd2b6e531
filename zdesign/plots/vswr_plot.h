// The match against frequency (--plot): the VSWR above and the return loss below, over the load
// file's band (or the design frequencies alone without a file), for the load alone and through
// the kept network, each design frequency marked and the worst VSWR named.
//
// Two plot areas share the frequency axis in MHz: area 1 holds VSWR (1 upwards), area 2 return
// loss in dB; area 0 is the page.
#pragma once

#include "common/devices/drawing.h"
#include "rf/design_report.h"

namespace zdesign::plots {

inline constexpr std::size_t kVswrArea = 1;
inline constexpr std::size_t kReturnLossArea = 2;

// The drawing of `report` (after the load entry or a keep: the network is the kept sections).
basrt::Drawing vswr_plot(const rf::DesignReport& report);

}  // namespace zdesign::plots
