// Writing the matched network out as a one-port Touchstone file.
#include "zdesign/network_file.h"

#include "zdesign/load_file.h"
#include "zdesign/sections.h"
#include "zdesign/touchstone.h"

namespace zdesign {

std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<KeptSection>& kept, const std::string& written_at) {
  std::vector<std::string> comments{
      program + ": THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH DESIGN FREQUENCY",
      "CHARACTERISTIC IMPEDANCE " + typed_number(d.z0) + " OHMS",
  };
  if (kept.empty()) {
    comments.push_back("NO SECTIONS KEPT YET: THE LOAD ITSELF");
  } else {
    comments.push_back("SECTIONS KEPT, FROM THE LOAD OUTWARD:");
    for (const KeptSection& k : kept) comments.push_back("  " + describe(k));
  }
  comments.push_back("WRITTEN " + written_at);
  std::vector<touchstone::WrittenPoint> points;
  for (int i = 1; in_design(d, i); ++i) points.push_back({d.freq_mhz[i], d.r_cur[i], d.x_cur[i]});
  return touchstone::write_one_port(comments, d.z0, points);
}

}  // namespace zdesign
