// The documents zdesign publishes for a front-end that shows them in panels of its own: the design
// report's numbers, the VSWR and return-loss plot (as --plot draws it) and the Smith chart (as
// --chart draws it), each as JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rf/design_report.h"

namespace zdesign {

// The report: "event", "z0", "points" (each design frequency's "f", "load" and "z" as [R, X], and
// "gamma", "vswr", "return_loss_db", "mismatch_loss_db"), "network" (the kept sections, then the
// trial, in the menu's words), "band_quality" (or null: "worst_vswr", "worst_at_mhz", "within_2"
// and "within_1_5" as [low, high] pairs) and "band" (the band through the network, [f, R, X] each,
// R and X null where there is no impedance). A quantity that is not finite is null.
std::string report_json(const rf::DesignReport& report);

// The most frequencies of the band the documents carry: a longer band is taken at every k-th
// frequency (its first and last kept), so that a measured load of a million points still makes
// documents of a few megabytes. The band's quality is that of the whole band.
inline constexpr std::size_t kDocumentBand = 20001;

// A report kept for documents made later: its own copy of the sections (the program's change),
// completed (rf::complete_report) when a document first needs it, the band curves then thinned
// to kDocumentBand frequencies. The load file's band it names is the program's for the whole run.
class DocumentReport {
 public:
  // `bare`: a report with its design's part alone.
  explicit DocumentReport(const rf::DesignReport& bare);
  DocumentReport(const DocumentReport&) = delete;
  DocumentReport& operator=(const DocumentReport&) = delete;

  const rf::DesignReport& completed();

 private:
  std::vector<rf::KeptSection> kept_;
  rf::DesignReport report_;
  bool completed_ = false;
};

}  // namespace zdesign
