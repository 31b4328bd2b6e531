// The matched network handed on as Touchstone files, each written whole so that a reader never
// sees half a file: what the design's accepted impedances say at its frequencies (--touchstone),
// the load file's whole band through the kept sections (--sweep), and the kept sections
// themselves as a two-port (--network). Each names the program, the characteristic impedance, the
// sections kept so far from the load outward and the time it was written.
#pragma once

#include <string>
#include <vector>

#include "rf/band.h"
#include "zdesign/design.h"

namespace zdesign {

// The whole file: comment lines naming `program`, the design's z0, the sections in `kept` (from
// the load outward) and `written_at`, then the accepted impedances r_cur, x_cur at every design
// frequency.
std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<KeptSection>& kept, const std::string& written_at);

// The band of the load file `load_name` through `kept`, as a one-port file like the one above;
// a frequency without an impedance is left out and named with the reason.
std::string sweep_file_text(const Design& d, const std::string& program,
                            const std::vector<KeptSection>& kept, const std::string& load_name,
                            const std::vector<rf::BandSample>& band, const std::string& written_at);

// `kept` as a two-port, port 1 toward the source and port 2 toward the load, S-parameters against
// z0 (50 ohms when z0 is not above 0, said so) at the frequencies of `band`, or at the design
// frequencies when `band` is empty; a frequency where a section has no chain matrix (a short
// across, an open in series) is left out and named.
std::string two_port_file_text(const Design& d, const std::string& program,
                               const std::vector<KeptSection>& kept,
                               const std::vector<rf::BandSample>& band,
                               const std::string& written_at);

}  // namespace zdesign
