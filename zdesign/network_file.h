// The matched network handed on as a Touchstone file: what the design's accepted impedances say,
// with the sections kept so far, written whole so that a reader never sees half a file.
#pragma once

#include <string>
#include <vector>

#include "zdesign/design.h"

namespace zdesign {

// The whole file: comment lines naming `program`, the design's z0, the sections in `kept` (from
// the load outward) and `written_at`, then the accepted impedances r_cur, x_cur at every design
// frequency.
std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<KeptSection>& kept, const std::string& written_at);

}  // namespace zdesign
