// Writing the matched network out as a one-port Touchstone file.
#include "zdesign/network_file.h"

#include <cmath>

#include "common/numeric.h"
#include "zdesign/load_file.h"
#include "zdesign/section_menu.h"
#include "zdesign/touchstone.h"

namespace zdesign {

using basrt::Ext;

namespace {

// A value as short as it can be written and still read back as the same single: as typed.
std::string value_text(float v) {
  return typed_number(v);
}

std::string line_values(const Design& d, const char* speed_word) {
  return value_text(d.line_z0) + " OHMS, " + speed_word + " " + value_text(d.vel_factor) + ", " +
         value_text(d.length_in) + " IN";
}

std::string section_values(const Design& d, int choice) {
  const std::string c = value_text(d.cap_pf) + " PF";
  const std::string l = value_text(d.ind_uh) + " UH";
  switch (choice) {
    case 1:
    case 6:
      return c;
    case 2:
    case 7:
      return l;
    case 3:
    case 4:
    case 8:
    case 9:
      return c + ", " + l;
    case 5:
      return line_values(d, "VELOCITY FACTOR");
    case 10:
      return line_values(d, "VELOCITY FACTOR") + (d.stub_type == "S" ? ", SHORTED" : ", OPEN") +
             " STUB";
    case 11: {
      // A step down keeps the reciprocal of the ratio typed; the file names the ratio typed.
      const bool down = d.step_dir == "D" || d.step_dir == "d";
      const float typed = down ? static_cast<float>(Ext(1) / d.ratio) : d.ratio;
      return std::string(down ? "STEP DOWN" : "STEP UP") + ", RATIO " + value_text(typed);
    }
    case 12:
    case 13:
      return value_text(d.res_ohms) + " OHMS";
    default:
      return "";
  }
}

}  // namespace

std::string describe_kept_section(const Design& d) {
  const int choice = static_cast<int>(std::nearbyint(d.section_choice));
  if (choice < 1 || choice > 13) return "";
  return std::string(kSectionMenuLines[choice - 1]) + ": " + section_values(d, choice);
}

std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<std::string>& kept, const std::string& written_at) {
  std::vector<std::string> comments{
      program + ": THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH DESIGN FREQUENCY",
      "CHARACTERISTIC IMPEDANCE " + value_text(d.z0) + " OHMS",
  };
  if (kept.empty()) {
    comments.push_back("NO SECTIONS KEPT YET: THE LOAD ITSELF");
  } else {
    comments.push_back("SECTIONS KEPT, FROM THE LOAD OUTWARD:");
    for (const auto& k : kept) comments.push_back("  " + k);
  }
  comments.push_back("WRITTEN " + written_at);
  std::vector<touchstone::WrittenPoint> points;
  for (int i = 1; in_design(d, i); ++i) points.push_back({d.freq_mhz[i], d.r_cur[i], d.x_cur[i]});
  return touchstone::write_one_port(comments, d.z0, points);
}

}  // namespace zdesign
