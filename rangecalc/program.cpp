// The entry of rangecalc: one fresh state per run, so a process can run the dialog many times;
// what the command line adds, the result drawn on its curve into a file; and the same drawing
// published for a front-end that shows documents in panels of its own.
#include "rangecalc/program.h"

#include <ostream>
#include <utility>
#include <vector>

#include "common/app/kept_output.h"
#include "common/devices/drawing.h"
#include "rangecalc/flow.h"
#include "rangecalc/range_plot.h"
#include "rangecalc/state.h"

namespace rangecalc {

void run_program(basrt::Console& console) {
  run_program_with(console, ProgramSettings{});
}

void run_program_with(basrt::Console& console, const ProgramSettings& settings) {
  Calculator c(console);
  FlowHooks hooks;
  // A front-end with panels of its own (the page) shows the range plot beside the result screen:
  // the drawing --plot renders, as the JSON of its operations, replaced at each result screen and
  // withdrawn (the document "null") when a new calculation leaves the result behind.
  const bool documents = console.shows_documents();
  if (settings.write_plot || documents) {
    hooks.results_shown = [&settings, documents](Calculator& calculator) {
      basrt::Graph graph = range_graph(calculator);
      if (settings.write_plot) {
        const std::string failure = settings.write_plot(graph);
        if (!failure.empty()) {
          throw basrt::ProgramFault(basrt::kExitDeviceFault,
                                    "cannot write plot file '" + settings.plot_path +
                                        "': " + failure + "; its previous version is kept");
        }
      }
      // Made when the front-end shows it, from the result of this screen.
      if (documents) {
        calculator.con.publish(std::string(kRangePlotDocument), [graph = std::move(graph)] {
          return basrt::drawing_json(basrt::graph_drawing(graph));
        });
      }
    };
  }
  if (documents) {
    hooks.run_again = [](Calculator& calculator) {
      calculator.con.publish(std::string(kRangePlotDocument), [] { return std::string("null"); });
    };
  }
  run_dialog(c, hooks);
}

std::vector<basrt::BoundOption> bind_options(Options& o) {
  return {
      {{.name = "--plot",
        .value = "FILE.svg|.png",
        .help = {"each time the result screen is drawn, draw the path-loss",
                 "curve of the chosen heights with the free-space loss, the",
                 "allowable path loss and the range into FILE (SVG or PNG by",
                 "its ending); a failed write ends the program with status 4,",
                 "the previous version kept"},
        .file = basrt::FileUse::kOutput},
       basrt::text_into(o.plot)},
  };
}

basrt::ProgramInfo program_info() {
  Options scratch;
  return basrt::ProgramInfo{.name = "rangecalc",
                            .version = RADIOCALC_VERSION,
                            .summary = "Estimates the range of a VHF, UHF or L-band radio link.",
                            .graphics = false,
                            .how_to_leave = "Q at the result menu",
                            .keys_example = "link.keys",
                            .options = basrt::declarations(bind_options(scratch)),
                            .examples = {"rangecalc --plot link.svg"}};
}

std::optional<basrt::ProgramBody> set_up(const Options& options, std::ostream& err) {
  ProgramSettings settings;
  if (options.plot) {
    const std::string& plot = *options.plot;
    const auto format = basrt::graph_format_of(plot);
    if (!format) {
      err << "rangecalc: --plot takes a file name ending in .svg or .png, not '" << plot << "'\n";
      return std::nullopt;
    }
    auto file = basrt::KeptOutput::bind("rangecalc", "plot file", plot, err);
    if (!file) return std::nullopt;
    if (const std::string font = basrt::graph_font_fault(); !font.empty()) {
      err << "rangecalc: cannot draw plot file '" << plot << "': " << font << "\n";
      return std::nullopt;
    }
    settings.plot_path = plot;
    settings.write_plot = [file = *file, format = *format](const basrt::Graph& graph) {
      std::string why_not;
      const std::string bytes = basrt::render_drawing(basrt::graph_drawing(graph), format, why_not);
      if (!why_not.empty()) return why_not;
      return file.write(bytes);
    };
  }
  return basrt::ProgramBody(
      [settings](basrt::Console& console) { run_program_with(console, settings); });
}

std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err) {
  Options options;
  std::string why;
  if (!basrt::take_option_values(bind_options(options), values, why)) {
    err << "rangecalc: " << why << "\n";
    return std::nullopt;
  }
  return set_up(options, err);
}

}  // namespace rangecalc
