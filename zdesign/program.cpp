// The zdesign program: its program-wide state on the given console, the dialog over it, and what
// the command line adds: a measured load typed in for the user, the matched network kept as a
// Touchstone file.
#include "zdesign/program.h"

#include <ctime>
#include <ostream>

#include "common/devices/output_file.h"
#include "zdesign/flow.h"
#include "zdesign/load_file.h"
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
  if (settings.write_network) {
    auto write = [&settings, &kept](const Design& design) {
      const std::string time = settings.now ? settings.now() : utc_now();
      const std::string failure =
          settings.write_network(network_file_text(design, settings.program, kept, time));
      if (!failure.empty()) {
        throw basrt::ProgramFault(basrt::kExitDeviceFault,
                                  "cannot write Touchstone file '" + settings.network_path +
                                      "': " + failure + "; its previous version is kept");
      }
    };
    ops.loads_entered = [&kept, write](Design& design) {
      kept.clear();
      write(design);
    };
    ops.section_kept = [&kept, write](Design& design) {
      kept.push_back({design.trial_section, design.trial});
      write(design);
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
          },
      .examples = {"zdesign --load antenna.s1p --touchstone matched.s1p",
                   "zdesign --load sweep.s2p --load-at 144,146,148"}};
}

std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err) {
  ProgramSettings settings;
  const basrt::ProgramInfo info = program_info();
  settings.program = info.name + " " + info.version;
  const auto load = values.find("--load");
  const auto load_at = values.find("--load-at");
  std::vector<double> at_mhz;
  if (load_at != values.end()) {
    if (load == values.end()) {
      err << "zdesign: --load-at needs --load FILE\n";
      return std::nullopt;
    }
    std::string why;
    const auto list = parse_frequency_list(load_at->second, why);
    if (!list) {
      err << "zdesign: " << why << "\n";
      return std::nullopt;
    }
    at_mhz = *list;
  }
  if (load != values.end()) {
    try {
      const LoadChoice choice = read_load_file(load->second, at_mhz);
      if (!choice.note.empty()) err << "zdesign: " << choice.note << "\n";
      settings.load_lines = load_entry_lines(choice.points);
    } catch (const LoadError& e) {
      err << "zdesign: " << e.what() << "\n";
      return std::nullopt;
    }
  }
  if (const auto out = values.find("--touchstone"); out != values.end()) {
    std::string why;
    const std::string target = basrt::output_file_target(out->second, why);
    if (target.empty()) {
      err << "zdesign: cannot write Touchstone file '" << out->second << "': " << why << "\n";
      return std::nullopt;
    }
    settings.network_path = out->second;
    settings.write_network = [path = target](const std::string& bytes) {
      return basrt::replace_output_file(path, bytes);
    };
  }
  return basrt::ProgramBody(
      [settings](basrt::Console& console) { run_program_with(console, settings); });
}

}  // namespace zdesign
