// The rangecalc dialog, run on a console: the entry that main() and the tests use, and the
// command line around it.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app/app.h"
#include "common/console.h"
#include "common/devices/graph.h"
#include "common/devices/graph_file.h"

namespace rangecalc {

// What the command line adds around the dialog.
struct ProgramSettings {
  // Takes the graph of the result each time the result screen is drawn, and returns "" or what
  // went wrong. Empty when no plot is kept.
  std::function<std::string(const basrt::Graph& graph)> write_plot;
  std::string plot_path;  // named in a write failure
};

// The name of the document the program publishes for a front-end that shows documents: the
// drawing of the last result screen's range plot (range_plot.h) as drawing_json writes it, or
// "null" while a new calculation is being entered.
inline constexpr std::string_view kRangePlotDocument = "range_plot";

// Runs the whole dialog from start-up to its end, with fresh program-wide state.
void run_program(basrt::Console& console);
// The same with what the command line adds.
void run_program_with(basrt::Console& console, const ProgramSettings& settings);

// The values of rangecalc's own options.
struct Options {
  std::optional<std::string> plot;  // --plot FILE.svg|.png
};

// rangecalc's own options, each declared once and bound to its field of `o`.
std::vector<basrt::BoundOption> bind_options(Options& o);

// rangecalc as the command line knows it: its name, its help and its own options.
basrt::ProgramInfo program_info();

// Makes the dialog from rangecalc's own options: binds --plot; a refusal is one line on `err` and
// no body.
std::optional<basrt::ProgramBody> set_up(const Options& options, std::ostream& err);

// The same from values given by option name, as the tests set them up.
std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err);

}  // namespace rangecalc
