// The zdesign dialog, run on a console, and its command line.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/app/app.h"
#include "common/console.h"
#include "rf/band.h"
#include "rf/design_report.h"

namespace zdesign {

// A file the program keeps up to date after the load entry and every keep.
struct KeptFile {
  std::string path;  // named in a write failure
  // Takes the whole file and returns "" or what went wrong; empty when the file is not kept.
  std::function<std::string(const std::string& bytes)> write;
};

// What the command line adds around the dialog.
struct ProgramSettings {
  // Typed for the user at the first load entry: the count, each frequency and each "R,X".
  std::vector<std::string> load_lines;
  // Every frequency of the load file and its name, for the band's file and the trace.
  std::vector<rf::BandSample> band;
  std::string load_name;
  KeptFile touchstone;  // --touchstone: the accepted impedances at the design frequencies
  KeptFile sweep;       // --sweep: the band through the kept sections
  KeptFile two_port;    // --network: the kept sections as a two-port
  bool trace = false;   // --trace: the band through the trial network on every plot
  bool bench = false;   // --bench: the design report as a pane beside the screen
  std::string program;  // "zdesign 1.0.0", named in the files
  std::function<std::string()> now;  // the time written into the files
  // Told the design after the load entry, each trial and each keep (--plot, --chart, a pane).
  std::vector<std::shared_ptr<rf::DesignObserver>> observers;
};

// Runs the whole dialog from start-up to its end.
void run_program(basrt::Console& console);
// The same with what the command line adds.
void run_program_with(basrt::Console& console, const ProgramSettings& settings);

// The values of zdesign's own options.
struct Options {
  std::optional<std::string> load;        // --load FILE
  std::optional<std::string> load_at;     // --load-at F1,F2,...
  std::optional<std::string> touchstone;  // --touchstone OUT.s1p
  std::optional<std::string> sweep;       // --sweep OUT.s1p
  std::optional<std::string> network;     // --network OUT.s2p
  bool trace = false;                     // --trace
  std::optional<std::string> plot;        // --plot FILE.svg|.png
  std::optional<std::string> chart;       // --chart FILE.svg|.png
  bool bench = false;                     // --bench
};

// zdesign's own options, each declared once and bound to its field of `o`.
std::vector<basrt::BoundOption> bind_options(Options& o);

// zdesign as the command line knows it: its name, its help and its own options.
basrt::ProgramInfo program_info();

// Makes the dialog from zdesign's own options: reads the load file of --load (with --load-at) and
// binds the files of --touchstone, --sweep and --network; a refusal is one line on `err` and no
// body.
std::optional<basrt::ProgramBody> set_up(const Options& options, std::ostream& err);

// The same from values given by option name, as the tests set them up.
std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err);

}  // namespace zdesign
