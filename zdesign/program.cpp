// The zdesign program: its program-wide state on the given console, the dialog over it, and what
// the command line adds: a measured load typed in for the user, the matched network kept as
// Touchstone files (at the design frequencies, over the load file's band, as a two-port), and the
// band traced on the chart.
#include "zdesign/program.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>

#include "common/devices/output_file.h"
#include "rf/load_file.h"
#include "zdesign/chart/chart.h"
#include "zdesign/flow.h"
#include "zdesign/network_file.h"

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
  std::vector<KeptSection> kept;  // the sections of this design, from the load outward
  bool trial_in_table = false;    // r_new holds a section's trial, not the load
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
  ops.loads_entered = [&](Design& design) {
    kept.clear();
    trial_in_table = false;
    write_files(design);
  };
  ops.section_kept = [&](Design& design) {
    kept.push_back({design.trial_section->kind, design.trial});
    write_files(design);
  };
  ops.run_section = [&trial_in_table](Design& design, int choice) {
    trial_in_table = true;
    run_section(design, choice);
  };
  if (settings.trace && !settings.band.empty()) {
    // The band through what the markers show: the kept sections and the trial, or the load alone.
    ops.plot_impedances = [&](Design& design) {
      // Before any section the load alone is plotted and there is no trial.
      const KeptSection trial{design.trial_section ? design.trial_section->kind : nullptr,
                              design.trial};
      std::vector<std::optional<Impedance>> trace;
      for (const rf::BandPoint& p :
           rf::band_through(settings.band, kept, trial_in_table ? &trial : nullptr)) {
        trace.push_back(p.z);
      }
      plot_impedances_with_trace(design, trace);
    };
  }
  run_dialog(d, ops);
}

basrt::ProgramInfo program_info() {
  return basrt::ProgramInfo{
      .name = "zdesign",
      .version = RADIOCALC_VERSION,
      .summary = "Designs impedance-matching networks and plots them on a Smith chart.",
      .graphics = true,
      .how_to_leave = "14 at the section menu, then anything but Y",
      .keys_example = "design.keys",
      .options =
          {
              {.name = "--load",
               .value = "FILE",
               .help = {"answer the first load entry from the Touchstone file FILE",
                        "(.s1p, or port 1 of an .s2p): all its frequencies when it",
                        "has at most ten"},
               .file = basrt::FileUse::kInput},
              {"--load-at",
               "F1,F2,...",
               {"the design frequencies in MHz to take from the --load file,",
                "interpolated in the reflection coefficient (without it, a",
                "file of more than ten gives ten spread evenly over its range)"}},
              {.name = "--touchstone",
               .value = "OUT.s1p",
               .help = {"after the load entry and every keep, write the accepted",
                        "impedances to OUT.s1p (S against z0 in RI); a failed write",
                        "ends the program with status 4, the previous version kept"},
               .file = basrt::FileUse::kOutput},
              {.name = "--sweep",
               .value = "OUT.s1p",
               .help = {"with --load, after the load entry and every keep, write the",
                        "file's whole band through the kept sections to OUT.s1p,",
                        "computed as the table is (S against z0 in RI)"},
               .file = basrt::FileUse::kOutput},
              {.name = "--network",
               .value = "OUT.s2p",
               .help = {"after the load entry and every keep, write the kept sections",
                        "as a two-port to OUT.s2p (port 1 toward the source, S against",
                        "z0 in RI) at the --load file's frequencies, else the design's"},
               .file = basrt::FileUse::kOutput},
              {"--trace",
               "",
               {"with --load, draw the file's whole band through the trial",
                "network as a dotted trace on every plot of the Smith chart"}},
          },
      .examples = {"zdesign --load antenna.s1p --touchstone matched.s1p",
                   "zdesign --load sweep.s2p --load-at 144,146,148",
                   "zdesign --load antenna.s1p --sweep band.s1p --network match.s2p --trace"}};
}

namespace {

// Binds the file of `option`, when it is given, to `file`; false after saying on `err` why it
// cannot be kept.
bool bind_file(const basrt::ProgramOptionValues& values, const char* option, KeptFile& file,
               std::ostream& err) {
  const auto given = values.find(option);
  if (given == values.end()) return true;
  std::string why;
  const std::string target = basrt::output_file_target(given->second, why);
  if (target.empty()) {
    err << "zdesign: cannot write Touchstone file '" << given->second << "': " << why << "\n";
    return false;
  }
  file.path = given->second;
  file.write = [target](const std::string& bytes) {
    return basrt::replace_output_file(target, bytes);
  };
  file.stream = [target](const basrt::FileFill& fill) {
    return basrt::replace_output_file_streamed(target, fill);
  };
  return true;
}

}  // namespace

std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err) {
  ProgramSettings settings;
  const basrt::ProgramInfo info = program_info();
  settings.program = info.name + " " + info.version;
  const auto load = values.find("--load");
  // What only the load file's band can give.
  for (const char* option : {"--load-at", "--sweep", "--trace"}) {
    if (values.count(option) != 0 && load == values.end()) {
      err << "zdesign: " << option << " needs --load FILE\n";
      return std::nullopt;
    }
  }
  std::vector<double> at_mhz;
  if (const auto load_at = values.find("--load-at"); load_at != values.end()) {
    std::string why;
    const auto list = rf::parse_frequency_list(load_at->second, why);
    if (!list) {
      err << "zdesign: " << why << "\n";
      return std::nullopt;
    }
    at_mhz = *list;
  }
  settings.trace = values.count("--trace") != 0;
  // The places to write are checked before the load file is read, which may take a while.
  if (!bind_file(values, "--touchstone", settings.touchstone, err) ||
      !bind_file(values, "--sweep", settings.sweep, err) ||
      !bind_file(values, "--network", settings.two_port, err)) {
    return std::nullopt;
  }
  if (load != values.end()) {
    const bool keep_band = settings.trace || values.count("--sweep") || values.count("--network");
    try {
      rf::LoadChoice choice = rf::read_load_file(load->second, at_mhz, keep_band);
      if (!choice.note.empty()) err << "zdesign: " << choice.note << "\n";
      settings.load_lines = rf::load_entry_lines(choice.points);
      settings.band = std::move(choice.band);
      // The file by its own name, wherever it was found.
      settings.load_name = std::filesystem::path(load->second).filename().string();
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

}  // namespace zdesign
