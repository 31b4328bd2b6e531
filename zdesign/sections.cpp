// Placeholder until the sections land: every section leaves the trial equal to the current
// impedances.
#include "sections.h"

namespace zdesign {

void run_section(Design& d, int /*choice*/) {
  for (int i = 1; static_cast<float>(i) <= d.freq_count; ++i) {
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] = d.x_cur[i];
  }
}

}  // namespace zdesign
