// One report of a matching design as it grows: the load at the design frequencies and over a
// load file's band, the network so far (the sections kept from the load outward and the section
// on trial), the impedance the table shows at each design frequency with its quality, and the
// band through the network. A program publishes it after the load entry, each trial and each
// keep (and when a trial is discarded); whatever shows the design (files, panes beside the dialog)
// reads it through DesignObserver and knows nothing else of the program.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "rf/band.h"
#include "rf/quality.h"
#include "rf/section.h"

namespace rf {

// What has just happened to the design.
enum class DesignEvent {
  kLoadEntered,  // the loads are typed in: no section yet
  kTrial,        // a section is on trial: the table shows it on the kept network
  kKept,         // the trial is kept: the table shows the kept network
  kDiscarded,    // the trial is discarded: the kept network as it was
};

// One design frequency: the load there, the impedance the table shows and its quality.
struct DesignPoint {
  float freq_mhz = 0;
  Impedance load;
  Impedance z;
  Quality quality;
};

// The report, valid for the call that hands it over (its spans point into the program's state).
struct DesignReport {
  DesignEvent event = DesignEvent::kLoadEntered;
  float z0 = 0;  // the characteristic impedance the design matches to
  std::vector<DesignPoint> points;
  std::span<const KeptSection> kept;        // from the load outward
  std::optional<KeptSection> trial;         // on kTrial only
  std::span<const BandSample> band;         // the load file's every frequency; empty without one
  std::vector<BandPoint> band_load;         // the band, the load alone
  std::vector<BandPoint> band_network;      // the band through the kept sections (and the trial)
  std::optional<BandQuality> band_quality;  // of band_network; with a band only
};

// Whatever follows the design.
class DesignObserver {
 public:
  virtual ~DesignObserver() = default;
  virtual void design_reported(const DesignReport& report) = 0;
};

// The quality against z0 of the impedance the table shows; z0 not above 0 gives 50 ohms.
double quality_z0(float z0);

// Fills in the band's parts of `report` from `band`, `report.kept` and `report.trial`, and the
// quality of each point.
void complete_report(DesignReport& report);

}  // namespace rf
