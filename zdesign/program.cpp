// The zdesign program: its program-wide state on the given console, the dialog over it, and what
// the command line adds: a measured load typed in for the user, the matched network kept as
// Touchstone files (at the design frequencies, over the load file's band, as a two-port), and the
// band traced on the chart.
#include "zdesign/program.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>

#include "common/app/kept_output.h"
#include "common/devices/drawing.h"
#include "rf/load_file.h"
#include "zdesign/bench_text.h"
#include "zdesign/chart/chart.h"
#include "zdesign/documents.h"
#include "zdesign/flow.h"
#include "zdesign/network_file.h"
#include "zdesign/plots/plot_files.h"
#include "zdesign/plots/smith_plot.h"
#include "zdesign/plots/vswr_plot.h"
#include "zdesign/report.h"

namespace zdesign {

namespace {

std::string utc_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// Writes `file` from `text()` when it is kept; a failure ends the run at once, like a printer
// fault, with its own status.
template <class Text>
void keep_up(const KeptFile& file, Text text) {
  if (!file.write) return;
  const std::string failure = file.write(text());
  if (!failure.empty()) {
    throw basrt::ProgramFault(basrt::kExitDeviceFault,
                              "cannot write Touchstone file '" + file.path + "': " + failure +
                                  "; its previous version is kept");
  }
}

// The same for a file that BandFiles writes into an output a line at a time (streamed where the
// file can be), once more when the band asks for it.
template <class Fill>
void keep_streamed(const KeptFile& file, Fill fill) {
  if (!file.write) return;
  const auto attempt = [&](bool again) {
    const basrt::FileFill pieces = [&](const std::function<void(std::string_view)>& put) {
      rf::touchstone::Output out(put);
      fill(out, again);
      out.finish();
    };
    if (file.stream) return file.stream(pieces);
    std::string bytes;
    pieces([&bytes](std::string_view piece) { bytes.append(piece); });
    return file.write(bytes);
  };
  std::string failure;
  try {
    failure = attempt(false);
  } catch (const BandFiles::WriteAgain&) {
    failure = attempt(true);
  }
  if (!failure.empty()) {
    throw basrt::ProgramFault(basrt::kExitDeviceFault,
                              "cannot write Touchstone file '" + file.path + "': " + failure +
                                  "; its previous version is kept");
  }
}

}  // namespace

void run_program(basrt::Console& console) {
  run_program_with(console, ProgramSettings{});
}

void run_program_with(basrt::Console& console, const ProgramSettings& settings) {
  Design d(console);
  FlowOperations ops;
  // Only the first load entry is answered from the file; the user types any later one.
  bool load_typed = settings.load_lines.empty();
  ops.before_load_entry = [&](Design& design) {
    if (load_typed) return;
    load_typed = true;
    design.con.type_ahead(settings.load_lines);
  };
  // The Touchstone writers read the kept sections under their own name.
  std::vector<KeptSection>& kept = d.kept;
  // The band's files, made at the first write and kept up from there.
  std::optional<BandFiles> band_files;
  auto write_files = [&settings, &kept, &band_files](const Design& design) {
    const std::string time = settings.now ? settings.now() : utc_now();
    keep_up(settings.touchstone,
            [&] { return network_file_text(design, settings.program, kept, time); });
    if (!band_files &&
        (settings.sweep.write || (settings.two_port.write && !settings.band.empty())))
      band_files.emplace(settings.band);
    keep_streamed(settings.sweep, [&](rf::touchstone::Output& out, bool) {
      band_files->write_sweep(design, settings.program, kept, settings.load_name, time, out);
    });
    if (settings.band.empty()) {
      keep_up(settings.two_port, [&] {
        return two_port_file_text(design, settings.program, kept, settings.band, time);
      });
    } else {
      keep_streamed(settings.two_port, [&](rf::touchstone::Output& out, bool again) {
        band_files->write_two_port(design, settings.program, kept, time, out, again);
      });
    }
  };
  auto publish = [&settings](Design& design, rf::DesignEvent event) {
    const bool documents = design.con.shows_documents();
    if (!settings.observers.empty() || settings.bench) {
      const rf::DesignReport report = design_report(design, event, settings.band);
      for (const auto& observer : settings.observers) observer->design_reported(report);
      if (settings.bench) design.con.show_pane(bench_lines(report));
    }
    if (documents) {
      // Made when the front-end shows them, from the design as it stands now.
      const auto shown =
          std::make_shared<DocumentReport>(design_report(design, event, settings.band, false));
      design.con.publish("report", [shown] { return report_json(shown->completed()); });
      // The drawings follow what is kept, as the plot files do.
      if (event == rf::DesignEvent::kLoadEntered || event == rf::DesignEvent::kKept) {
        design.con.publish(
            "plot", [shown] { return basrt::drawing_json(plots::vswr_plot(shown->completed())); });
        design.con.publish("chart", [shown] {
          return basrt::drawing_json(plots::smith_plot(shown->completed()));
        });
      }
    }
  };
  ops.loads_entered = [&](Design& design) {
    design.kept.clear();
    design.trial_in_table = false;
    design.r_load = design.r_cur;
    design.x_load = design.x_cur;
    write_files(design);
    publish(design, rf::DesignEvent::kLoadEntered);
  };
  ops.section_kept = [&](Design& design) {
    design.kept.push_back({design.trial_section->kind, design.trial});
    write_files(design);
    publish(design, rf::DesignEvent::kKept);
  };
  ops.trial_discarded = [&publish](Design& design) {
    publish(design, rf::DesignEvent::kDiscarded);
  };
  ops.run_section = [&publish](Design& design, int choice) {
    design.trial_in_table = true;
    run_section(design, choice);
    publish(design, rf::DesignEvent::kTrial);
  };
  if (settings.trace && !settings.band.empty()) {
    // The band through what the markers show: the kept sections and the trial, or the load alone.
    ops.plot_impedances = [&](Design& design) {
      // Before any section the load alone is plotted and there is no trial.
      const KeptSection trial{design.trial_section ? design.trial_section->kind : nullptr,
                              design.trial};
      std::vector<std::optional<Impedance>> trace;
      for (const rf::BandPoint& p :
           rf::band_through(settings.band, design.kept, design.trial_in_table ? &trial : nullptr)) {
        trace.push_back(p.z);
      }
      plot_impedances_with_trace(design, trace);
    };
  }
  run_dialog(d, ops);
}

std::vector<basrt::BoundOption> bind_options(Options& o) {
  return {
      {{.name = "--load",
        .value = "FILE",
        .help = {"answer the first load entry from the Touchstone file FILE",
                 "(.s1p, or port 1 of an .s2p): all its frequencies when it",
                 "has at most ten"},
        .file = basrt::FileUse::kInput},
       basrt::text_into(o.load)},
      {{"--load-at",
        "F1,F2,...",
        {"the design frequencies in MHz to take from the --load file,",
         "interpolated in the reflection coefficient (without it, a",
         "file of more than ten gives ten spread evenly over its range)"}},
       basrt::text_into(o.load_at)},
      {{.name = "--touchstone",
        .value = "OUT.s1p",
        .help = {"after the load entry and every keep, write the accepted",
                 "impedances to OUT.s1p (S against z0 in RI); a failed write",
                 "ends the program with status 4, the previous version kept"},
        .file = basrt::FileUse::kOutput},
       basrt::text_into(o.touchstone)},
      {{.name = "--sweep",
        .value = "OUT.s1p",
        .help = {"with --load, after the load entry and every keep, write the",
                 "file's whole band through the kept sections to OUT.s1p,",
                 "computed as the table is (S against z0 in RI)"},
        .file = basrt::FileUse::kOutput},
       basrt::text_into(o.sweep)},
      {{.name = "--network",
        .value = "OUT.s2p",
        .help = {"after the load entry and every keep, write the kept sections",
                 "as a two-port to OUT.s2p (port 1 toward the source, S against",
                 "z0 in RI) at the --load file's frequencies, else the design's"},
        .file = basrt::FileUse::kOutput},
       basrt::text_into(o.network)},
      {{"--trace",
        "",
        {"with --load, draw the file's whole band through the trial",
         "network as a dotted trace on every plot of the Smith chart"}},
       basrt::flag_into(o.trace)},
      {{.name = "--plot",
        .value = "FILE.svg|.png",
        .help = {"after the load entry and every keep, draw VSWR and return",
                 "loss against frequency to FILE (over the --load file's band,",
                 "else at the design frequencies): the load alone and through",
                 "the kept sections, the design frequencies marked, the worst",
                 "VSWR named"},
        .file = basrt::FileUse::kOutput},
       basrt::text_into(o.plot)},
      {{.name = "--chart",
        .value = "FILE.svg|.png",
        .help = {"after the load entry and every keep, draw the design on a",
                 "full Smith chart to FILE: impedance and admittance grids,",
                 "the load's band and the band through the kept sections,",
                 "the design frequencies labelled, the worst VSWR's circle"},
        .file = basrt::FileUse::kOutput},
       basrt::text_into(o.chart)},
      {{"--bench",
        "",
        {"in a terminal with room beside the screen (36 columns or",
         "more), a pane of the network so far, VSWR, return loss and",
         "mismatch loss at each design frequency and over the --load",
         "file's band a VSWR plot; with --record, DIR/NNNNNN-bench.txt"}},
       basrt::flag_into(o.bench)},
  };
}

basrt::ProgramInfo program_info() {
  Options scratch;
  return basrt::ProgramInfo{
      .name = "zdesign",
      .version = RADIOCALC_VERSION,
      .summary = "Designs impedance-matching networks and plots them on a Smith chart.",
      .graphics = true,
      .how_to_leave = "14 at the section menu, then anything but Y",
      .keys_example = "design.keys",
      .options = basrt::declarations(bind_options(scratch)),
      .examples = {"zdesign --load antenna.s1p --touchstone matched.s1p",
                   "zdesign --load sweep.s2p --load-at 144,146,148",
                   "zdesign --load antenna.s1p --sweep band.s1p --network match.s2p --trace",
                   "zdesign --load antenna.s1p --plot match.svg --chart chart.png"}};
}

namespace {

// Binds the file `path` names, when it is given, to `file`; false after saying on `err` why it
// cannot be kept.
bool bind_file(const std::optional<std::string>& path, KeptFile& file, std::ostream& err) {
  if (!path) return true;
  auto output = basrt::KeptOutput::bind("zdesign", "Touchstone file", *path, err);
  if (!output) return false;
  file.path = *path;
  file.write = [output = *output](const std::string& bytes) { return output.write(bytes); };
  file.stream = [output = *output](const basrt::FileFill& fill) {
    return output.write_streamed(fill);
  };
  return true;
}

}  // namespace

std::optional<basrt::ProgramBody> set_up(const Options& options, std::ostream& err) {
  ProgramSettings settings;
  const basrt::ProgramInfo info = program_info();
  settings.program = info.name + " " + info.version;
  // What only the load file's band can give.
  const std::pair<const char*, bool> needing_load[] = {{"--load-at", options.load_at.has_value()},
                                                       {"--sweep", options.sweep.has_value()},
                                                       {"--trace", options.trace}};
  for (const auto& [option, given] : needing_load) {
    if (given && !options.load) {
      err << "zdesign: " << option << " needs --load FILE\n";
      return std::nullopt;
    }
  }
  std::vector<double> at_mhz;
  if (options.load_at) {
    std::string why;
    const auto list = rf::parse_frequency_list(*options.load_at, why);
    if (!list) {
      err << "zdesign: " << why << "\n";
      return std::nullopt;
    }
    at_mhz = *list;
  }
  settings.trace = options.trace;
  settings.bench = options.bench;
  // The places to write are checked before the load file is read, which may take a while.
  if (!bind_file(options.touchstone, settings.touchstone, err) ||
      !bind_file(options.sweep, settings.sweep, err) ||
      !bind_file(options.network, settings.two_port, err)) {
    return std::nullopt;
  }
  const std::pair<const char*, const std::optional<std::string>*> drawn_options[] = {
      {"--plot", &options.plot}, {"--chart", &options.chart}};
  const plots::DrawReport draws[] = {plots::vswr_plot, plots::smith_plot};
  for (size_t i = 0; i < 2; ++i) {
    const auto& [option, given] = drawn_options[i];
    if (!*given) continue;
    auto file = plots::bind_plot_file(option, **given, draws[i], err);
    if (!file) return std::nullopt;
    settings.observers.push_back(std::move(file));
  }
  if (options.load) {
    const bool keep_band = settings.trace || options.sweep || options.network ||
                           !settings.observers.empty() || settings.bench;
    try {
      rf::LoadChoice choice = rf::read_load_file(*options.load, at_mhz, keep_band);
      if (!choice.note.empty()) err << "zdesign: " << choice.note << "\n";
      settings.load_lines = rf::load_entry_lines(choice.points);
      settings.band = std::move(choice.band);
      // The file by its own name, wherever it was found.
      settings.load_name = std::filesystem::path(*options.load).filename().string();
    } catch (const rf::LoadError& e) {
      err << "zdesign: " << e.what() << "\n";
      return std::nullopt;
    }
  }
  // Moved, not copied: the band may be millions of frequencies.
  return basrt::ProgramBody([settings = std::move(settings)](basrt::Console& console) {
    run_program_with(console, settings);
  });
}

std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err) {
  Options options;
  std::string why;
  if (!basrt::take_option_values(bind_options(options), values, why)) {
    err << "zdesign: " << why << "\n";
    return std::nullopt;
  }
  return set_up(options, err);
}

}  // namespace zdesign
