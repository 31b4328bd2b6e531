#include "zdesign/report.h"

#include "zdesign/sections.h"

namespace zdesign {

rf::DesignReport design_report(const Design& d, rf::DesignEvent event,
                               std::span<const rf::ImpedanceAt> band, bool complete) {
  rf::DesignReport r;
  r.event = event;
  r.z0 = d.z0;
  r.kept = d.kept;
  r.band = band;
  // On trial the table shows r_new; r_cur holds the kept network's (after the load entry and a
  // keep the same).
  const bool trial = event == rf::DesignEvent::kTrial;
  if (trial && d.trial_section != nullptr) r.trial = KeptSection{d.trial_section->kind, d.trial};
  for (int i = 1; in_design(d, i); ++i) {
    const size_t k = static_cast<size_t>(i);
    r.points.push_back(
        {d.freq_mhz[k],
         {d.r_load[k], d.x_load[k]},
         trial ? Impedance{d.r_new[k], d.x_new[k]} : Impedance{d.r_cur[k], d.x_cur[k]},
         {}});
  }
  if (complete) rf::complete_report(r);
  return r;
}

}  // namespace zdesign
