// The design report of zdesign: the dialog's state after the load entry, a trial or a keep, in
// the RF library's words, for whatever follows the design.
#pragma once

#include <span>

#include "rf/design_report.h"
#include "zdesign/design.h"

namespace zdesign {

// The report of `d` after `event`, with the load file's every frequency in `band` (empty
// without one); with `complete` false, only the design's own part (no quality, no band curves:
// rf::complete_report fills them in).
rf::DesignReport design_report(const Design& d, rf::DesignEvent event,
                               std::span<const rf::ImpedanceAt> band, bool complete = true);

}  // namespace zdesign
