// The matched network handed on as Touchstone files, each written whole so that a reader never
// sees half a file: what the design's accepted impedances say at its frequencies (--touchstone),
// the load file's whole band through the kept sections (--sweep), and the kept sections
// themselves as a two-port (--network). Each names the program, the characteristic impedance, the
// sections kept so far from the load outward and the time it was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rf/band.h"
#include "rf/touchstone.h"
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
                            const std::vector<rf::ImpedanceAt>& band,
                            const std::string& written_at);

// The load file's band as the --sweep and --network files write it, kept from one write to the
// next, so that a write computes only what changed since the one before: every frequency's text,
// made once; the band through the kept sections, carried on by each section kept; where the kept
// sections have a chain matrix. It holds `band` by reference, in the file's rising order.
class BandFiles {
 public:
  explicit BandFiles(const std::vector<rf::ImpedanceAt>& band);

  // The --sweep file (sweep_file_text) into `out`.
  void write_sweep(const Design& d, const std::string& program,
                   const std::vector<KeptSection>& kept, const std::string& load_name,
                   const std::string& written_at, rf::touchstone::Output& out);

  // Thrown by write_two_port, past the file's comments, where a frequency turns out to have no
  // finite S-parameters although every section has a chain matrix there (a network with gain
  // that presents minus z0): the file must be written again with `look_first`.
  struct WriteAgain {};

  // The --network file (two_port_file_text) into `out`. Without `look_first`, a frequency is
  // taken to have S-parameters wherever each section has a chain matrix; with it, each is
  // computed once before the comments and once for its line.
  void write_two_port(const Design& d, const std::string& program,
                      const std::vector<KeptSection>& kept, const std::string& written_at,
                      rf::touchstone::Output& out, bool look_first = false);

 private:
  std::string_view text(size_t i) const;
  void follow(const std::vector<KeptSection>& kept);
  void follow_chains(const std::vector<KeptSection>& kept);
  std::string_view why_not(std::uint8_t state) const;
  // The data lines of each file, every frequency's, in a frame of their own that holds nothing
  // to destroy: the WebAssembly build, whose C++ exceptions go through JavaScript, calls out of
  // such a frame directly, and through a trampoline out of one with a string or vector in it.
  void sweep_lines(bool as_s, basrt::Ext z0, rf::touchstone::Output& out) const;
  void two_port_lines(const std::vector<KeptSection>& kept, float z0,
                      const std::vector<bool>& found, bool look_first,
                      rf::touchstone::Output& out) const;

  const std::vector<rf::ImpedanceAt>& band_;
  std::vector<char> chars_;          // every frequency's text, one after the other
  std::vector<std::uint32_t> ends_;  // where each ends in chars_
  // The band through `through_`: each impedance, or (state not 0) why there is none.
  std::vector<KeptSection> through_;
  std::vector<Impedance> z_;
  std::vector<std::uint8_t> state_;
  // Where each section of `chained_` has a chain matrix.
  std::vector<KeptSection> chained_;
  std::vector<bool> has_chain_;
};

// `kept` as a two-port, port 1 toward the source and port 2 toward the load, S-parameters against
// z0 (50 ohms when z0 is not above 0, said so) at the frequencies of `band`, or at the design
// frequencies when `band` is empty; a frequency where a section has no chain matrix (a short
// across, an open in series) is left out and named.
std::string two_port_file_text(const Design& d, const std::string& program,
                               const std::vector<KeptSection>& kept,
                               const std::vector<rf::ImpedanceAt>& band,
                               const std::string& written_at);

}  // namespace zdesign
