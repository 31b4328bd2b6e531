// Writing the matched network out as Touchstone files.
#include "zdesign/network_file.h"

#include <cfloat>
#include <cmath>

#include "rf/load_file.h"
#include "rf/number_text.h"
#include "rf/touchstone.h"
#include "rf/two_port.h"
#include "zdesign/sections.h"

namespace zdesign {

namespace {

// The heading every file of the network starts with.
std::vector<std::string> heading(const Design& d, const std::string& program,
                                 const std::string& what, const std::vector<KeptSection>& kept,
                                 const std::string& written_at) {
  std::vector<std::string> comments{
      program + ": " + what,
      "CHARACTERISTIC IMPEDANCE " + rf::typed_number(d.z0) + " OHMS",
  };
  if (kept.empty()) {
    comments.push_back("NO SECTIONS KEPT YET: THE LOAD ITSELF");
  } else {
    comments.push_back("SECTIONS KEPT, FROM THE LOAD OUTWARD:");
    for (const KeptSection& k : kept) comments.push_back("  " + rf::describe(k));
  }
  comments.push_back("WRITTEN " + written_at);
  return comments;
}

}  // namespace

std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<KeptSection>& kept, const std::string& written_at) {
  const auto comments =
      heading(d,
              program,
              "THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH DESIGN FREQUENCY",
              kept,
              written_at);
  std::vector<rf::touchstone::WrittenPoint> points;
  for (int i = 1; in_design(d, i); ++i) points.push_back({d.freq_mhz[i], d.r_cur[i], d.x_cur[i]});
  return rf::touchstone::write_one_port(comments, d.z0, points);
}

std::string sweep_file_text(const Design& d, const std::string& program,
                            const std::vector<KeptSection>& kept, const std::string& load_name,
                            const std::vector<rf::BandSample>& band,
                            const std::string& written_at) {
  auto comments =
      heading(d,
              program,
              "THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH FREQUENCY OF " + load_name,
              kept,
              written_at);
  std::vector<rf::touchstone::WrittenPoint> points;
  for (const rf::BandPoint& p : rf::band_through(band, kept)) {
    if (p.z) {
      points.push_back({p.freq_mhz, p.z->r, p.z->x, false});
    } else {
      comments.push_back(rf::frequency_text(p.freq_mhz, false) + " MHZ LEFT OUT: " + p.why_not);
    }
  }
  return rf::touchstone::write_one_port(comments, d.z0, points);
}

std::string two_port_file_text(const Design& d, const std::string& program,
                               const std::vector<KeptSection>& kept,
                               const std::vector<rf::BandSample>& band,
                               const std::string& written_at) {
  auto comments = heading(d,
                          program,
                          "THE MATCHING NETWORK AS A TWO-PORT, PORT 1 TOWARD THE SOURCE, "
                          "PORT 2 TOWARD THE LOAD",
                          kept,
                          written_at);
  const float z0 = d.z0 > 0 ? d.z0 : 50.0f;
  if (!(d.z0 > 0)) {
    comments.push_back("Z0 OF " + rf::typed_number(d.z0) +
                       " OHMS GIVES NO REFLECTION COEFFICIENT: S PARAMETERS AGAINST 50 OHMS");
  }
  // The file's frequencies with their own digits, or the design's as typed.
  std::vector<std::pair<double, bool>> frequencies;
  for (const rf::BandSample& s : band) frequencies.emplace_back(s.freq_mhz, false);
  for (int i = 1; band.empty() && in_design(d, i); ++i)
    frequencies.emplace_back(d.freq_mhz[i], true);
  std::vector<rf::touchstone::WrittenTwoPort> points;
  for (const auto& [mhz, is_single] : frequencies) {
    const bool fits = std::fabs(mhz) <= FLT_MAX;
    const auto chain = fits ? rf::network_chain(kept, static_cast<float>(mhz)) : std::nullopt;
    const auto s = chain ? rf::s_parameters(*chain, z0) : std::nullopt;
    if (!s) {
      comments.push_back(rf::frequency_text(mhz, is_single) +
                         " MHZ LEFT OUT: NO CHAIN MATRIX THERE (A SHORT ACROSS OR AN OPEN IN "
                         "SERIES)");
      continue;
    }
    points.push_back({mhz, {s->s11, s->s21, s->s12, s->s22}, is_single});
  }
  return rf::touchstone::write_two_port(comments, z0, points);
}

}  // namespace zdesign
