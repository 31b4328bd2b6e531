// The Smith chart of the design at full resolution (--chart), apart from the machine's screen:
// the impedance grid with its values, the admittance grid lighter, the load's band and the band
// through the network as curves, markers at the design frequencies labelled with their
// frequency, and the VSWR circle of the worst design point.
//
// Area 1 is the reflection coefficient's plane normalised to z0: x the real part of Γ, y the
// imaginary part, the chart's rim at |Γ| = 1; area 0 is the page.
#pragma once

#include "common/devices/drawing.h"
#include "rf/design_report.h"

namespace zdesign::plots {

inline constexpr std::size_t kGammaArea = 1;

// Γ of `z` against `z0_ohms`: (Z - z0) / (Z + z0).
basrt::DrawPoint gamma_of(rf::Impedance z, double z0_ohms);

// The drawing of `report` (after the load entry or a keep).
basrt::Drawing smith_plot(const rf::DesignReport& report);

}  // namespace zdesign::plots
