// Writing the matched network out as Touchstone files.
#include "zdesign/network_file.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <span>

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

// The two-port file's heading, with the note on the reference its S-parameters take when z0
// gives none.
std::vector<std::string> two_port_heading(const Design& d, const std::string& program,
                                          const std::vector<KeptSection>& kept,
                                          const std::string& written_at) {
  auto comments = heading(d,
                          program,
                          "THE MATCHING NETWORK AS A TWO-PORT, PORT 1 TOWARD THE SOURCE, "
                          "PORT 2 TOWARD THE LOAD",
                          kept,
                          written_at);
  // The negated test catches NaN as well as zero and negative values. The writers choose 50 ohms
  // by the same test, so this note and the reference they use must stay in step.
  if (!(d.z0 > 0)) {
    comments.push_back("Z0 OF " + rf::typed_number(d.z0) +
                       " OHMS GIVES NO REFLECTION COEFFICIENT: S PARAMETERS AGAINST 50 OHMS");
  }
  return comments;
}

}  // namespace

// Takes r_cur and x_cur, the impedances after the kept sections; a trial still on the screen, held
// in r_new and x_new, doesn't appear.
std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<KeptSection>& kept, const std::string& written_at) {
  const auto comments =
      heading(d,
              program,
              "THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH DESIGN FREQUENCY",
              kept,
              written_at);
  std::vector<rf::ImpedanceAt> points;
  for (int i = 1; in_design(d, i); ++i) {
    points.push_back({d.freq_mhz[i], {d.r_cur[i], d.x_cur[i]}, true});
  }
  return rf::touchstone::write_one_port(comments, d.z0, points);
}

namespace {

// A frequency of the band that is not in the file, and why.
enum State : std::uint8_t { kThrough, kOpen, kTooLarge, kFault };  // kFault + the fault's number

// The comparison is exact, so the smallest change to a value makes it a different section and its
// results are worked out afresh.
bool same_values(const SectionValues& a, const SectionValues& b) {
  return a.cap_pf == b.cap_pf && a.ind_uh == b.ind_uh && a.line_z0 == b.line_z0 &&
         a.vel_factor == b.vel_factor && a.length_in == b.length_in && a.stub_type == b.stub_type &&
         a.step_dir == b.step_dir && a.ratio == b.ratio && a.res_ohms == b.res_ohms;
}

// How many of the sections `held` are the first of `kept`, when all of them are.
bool holds_start_of(const std::vector<KeptSection>& held, const std::vector<KeptSection>& kept) {
  // Held A, B matches kept A, B, C, and only C remains to be done. It doesn't match kept A or kept
  // A, C, because a result can't be taken back through a section. An empty `held` matches
  // everything.
  if (held.size() > kept.size()) return false;
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i].section != kept[i].section || !same_values(held[i].values, kept[i].values)) {
      return false;
    }
  }
  return true;
}

// Guards the casts to float further down; NaN fails the comparison and counts as not fitting.
bool fits_the_design(double mhz) {
  return std::fabs(mhz) <= FLT_MAX;
}

// The frequency of the last line written, against which the next must rise.
struct LastWritten {
  // Counting pass and writing pass each start a fresh one and feed it the same frequencies, so
  // they agree on which lines are written.
  bool any = false;
  double mhz = 0;
  // Whether `f` rises above it (and becomes it).
  bool rises_to(double f) {
    // A refused frequency isn't remembered: of 1, 2, 2, 3 the second 2 is refused and 3 still
    // follows. Testing for equality is enough because the band rises; 0 itself is accepted.
    if (f < 0 || (any && f == mhz)) return false;
    any = true;
    mhz = f;
    return true;
  }
};

constexpr std::string_view kNoChain =
    " MHZ LEFT OUT: NO CHAIN MATRIX THERE (A SHORT ACROSS OR AN OPEN IN SERIES)";

}  // namespace

// The frequency texts are made once and packed end to end, with only the end of each kept: "7" and
// "14.2" become "714.2" with ends 1 and 5. This spares a long band one string per frequency.
BandFiles::BandFiles(const std::vector<rf::ImpedanceAt>& band) : band_(band) {
  ends_.reserve(band.size());
  for (const rf::ImpedanceAt& s : band) {
    const std::string t = rf::frequency_text(s.freq_mhz, false);
    chars_.insert(chars_.end(), t.begin(), t.end());
    ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
  }
  // The load itself, before any section.
  z_.reserve(band.size());
  state_.reserve(band.size());
  for (const rf::ImpedanceAt& s : band) {
    z_.push_back(s.z);
    state_.push_back(s.open ? kOpen : fits_the_design(s.freq_mhz) ? kThrough : kTooLarge);
  }
  // The chain matrices don't depend on the load, so a frequency where the load is open still
  // counts here although the sweep leaves it out.
  has_chain_.resize(band.size());
  for (size_t i = 0; i < band.size(); ++i) has_chain_[i] = fits_the_design(band[i].freq_mhz);
}

// The text starts where the one before it ended. The view points into chars_ and is good only
// while that stays unchanged.
std::string_view BandFiles::text(size_t i) const {
  const size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(chars_.data() + start, ends_[i] - start);
}

// Must not be asked about kThrough: the default branch subtracts kFault to get the fault's number
// back, which needs a state of kFault or more.
std::string_view BandFiles::why_not(std::uint8_t state) const {
  switch (state) {
    case kOpen:
      return "NO FINITE IMPEDANCE IN THE FILE";
    case kTooLarge:
      return "TOO LARGE A FREQUENCY FOR THE DESIGN";
    default:
      return basrt::fault_message(static_cast<basrt::ArithmeticFault>(state - kFault));
  }
}

// Carries the band on through the sections of `kept` it has not been through yet; from the load
// again when a section it went through is no longer kept.
void BandFiles::follow(const std::vector<KeptSection>& kept) {
  // z_ holds the impedances after the sections in through_. A section added at the end costs one
  // step over the band, while a removed or changed one starts the whole band from the load again.
  if (!holds_start_of(through_, kept)) {
    through_.clear();
    for (size_t i = 0; i < band_.size(); ++i) {
      z_[i] = band_[i].z;
      state_[i] = band_[i].open ? kOpen : fits_the_design(band_[i].freq_mhz) ? kThrough : kTooLarge;
    }
  }
  for (size_t k = through_.size(); k < kept.size(); ++k) {
    const std::span<const KeptSection> section(&kept[k], 1);
    for (size_t i = 0; i < band_.size(); ++i) {
      // Once a frequency has dropped out it has no impedance to carry on, so later sections skip
      // it and its first reason stands.
      if (state_[i] != kThrough) continue;
      try {
        // The frequency as the load entry would store it.
        z_[i] = rf::through(section, z_[i], static_cast<float>(band_[i].freq_mhz));
      } catch (const basrt::ArithmeticError& e) {
        // Caught for each frequency separately, so a fault at one leaves the rest of the band
        // running. The fault's number is stored above the plain states for why_not to decode.
        state_[i] = static_cast<std::uint8_t>(kFault + static_cast<int>(e.fault()));
      }
    }
    // Recorded only when the whole band has passed the section, because the next call relies on
    // through_ describing every entry of z_.
    through_.push_back(kept[k]);
  }
}

// Works like follow, but with its own list, since the sweep and the two-port file can be written
// at different times. Only whether a matrix exists is kept; the matrices are calculated again when
// the lines are written.
void BandFiles::follow_chains(const std::vector<KeptSection>& kept) {
  if (!holds_start_of(chained_, kept)) {
    chained_.clear();
    for (size_t i = 0; i < band_.size(); ++i) has_chain_[i] = fits_the_design(band_[i].freq_mhz);
  }
  for (size_t k = chained_.size(); k < kept.size(); ++k) {
    for (size_t i = 0; i < band_.size(); ++i) {
      const double mhz = band_[i].freq_mhz;
      if (!has_chain_[i]) continue;
      // A kept entry without a section has no chain matrix, and the null test must come before its
      // choice is read.
      has_chain_[i] =
          kept[k].section != nullptr &&
          rf::section_chain(kept[k].section->choice, kept[k].values, static_cast<float>(mhz))
              .has_value();
    }
    chained_.push_back(kept[k]);
  }
}

// The work goes in a fixed order: bring the band up to date, write the comments and the reasons
// for what is left out, settle the format, then write the option line and the data. The format
// applies to the whole file, so the band is gone through once before any data line.
void BandFiles::write_sweep(const Design& d, const std::string& program,
                            const std::vector<KeptSection>& kept, const std::string& load_name,
                            const std::string& written_at, rf::touchstone::Output& out) {
  follow(kept);
  const auto comments =
      heading(d,
              program,
              "THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH FREQUENCY OF " + load_name,
              kept,
              written_at);
  for (const auto& c : comments) out.comment(c);
  const size_t n = band_.size();
  for (size_t i = 0; i < n; ++i) {
    if (state_[i] != kThrough) {
      out.comment(std::string(text(i)) + " MHZ LEFT OUT: " + std::string(why_not(state_[i])));
    }
  }
  // A file's frequencies rise strictly from 0: one given again is left out (the band rises, so
  // it can only equal the last one written).
  const basrt::Ext z0 = basrt::wide(d.z0);
  // Reflection coefficients need a positive z0; otherwise, NaN included, the file holds
  // impedances.
  bool as_s = z0 > 0;
  auto written = [&](size_t i, LastWritten& last) {
    // The state is tested first, so a frequency without an impedance isn't remembered and can't
    // make a later equal one look repeated.
    return state_[i] == kThrough && last.rises_to(band_[i].freq_mhz);
  };
  LastWritten last;
  for (size_t i = 0; i < n; ++i) {
    if (state_[i] != kThrough) continue;
    const double f = band_[i].freq_mhz;
    if (written(i, last)) {
      // At z = -z0, such as -50 + j0 against 50 ohms, z + z0 is zero and the reflection
      // coefficient has no finite value. One such line switches the whole file to impedances.
      if (basrt::wide(z_[i].r) == -z0 && z_[i].x == 0) as_s = false;
      continue;
    }
    out.comment(std::string(text(i)) + " MHZ (" + rf::shortest_single(z_[i].r) + ", " +
                rf::shortest_single(z_[i].x) +
                " OHMS) LEFT OUT: " + (f < 0 ? "BELOW 0" : "A FREQUENCY GIVEN TWICE"));
  }
  rf::touchstone::one_port_option_line(out, as_s, d.z0);
  sweep_lines(as_s, z0, out);
}

void BandFiles::sweep_lines(bool as_s, basrt::Ext z0, rf::touchstone::Output& out) const {
  LastWritten last;
  for (size_t i = 0; i < band_.size(); ++i) {
    if (state_[i] != kThrough || !last.rises_to(band_[i].freq_mhz)) continue;
    const basrt::ExtComplex z{basrt::wide(z_[i].r), basrt::wide(z_[i].x)};
    // With z = 75 and z0 = 50 the reflection coefficient is 25 / 125 = 0.2. In the impedance form
    // the value is divided by 50 whatever z0 is, giving 1.5.
    rf::touchstone::one_port_line(out, text(i), as_s ? (z - z0) / (z + z0) : z / basrt::Ext(50));
  }
}

// Without look_first, has_chain_ decides which frequencies are announced as left out. It tells
// only that each section has a matrix by itself, so the S-parameters of the whole network can
// still be lacking; two_port_lines then throws WriteAgain, and the caller repeats the file with
// look_first set.
void BandFiles::write_two_port(const Design& d, const std::string& program,
                               const std::vector<KeptSection>& kept, const std::string& written_at,
                               rf::touchstone::Output& out, bool look_first) {
  follow_chains(kept);
  const float z0 = d.z0 > 0 ? d.z0 : 50.0f;
  const auto comments = two_port_heading(d, program, kept, written_at);
  for (const auto& c : comments) out.comment(c);
  const size_t n = band_.size();
  auto s_parameters = [&](size_t i) -> std::optional<rf::SParameters> {
    const auto chain = rf::network_chain(kept, static_cast<float>(band_[i].freq_mhz));
    return chain ? rf::s_parameters(*chain, z0) : std::nullopt;
  };
  // With look_first, the frequencies found without S-parameters, for the lines after the
  // comments.
  std::vector<bool> found;
  if (look_first) {
    found.resize(n);
    // This calculates every matrix once more than the plain way, which is why it is kept for the
    // second attempt. has_chain_ comes first, so a frequency too large for a float isn't cast.
    for (size_t i = 0; i < n; ++i) found[i] = has_chain_[i] && s_parameters(i).has_value();
  }
  auto present = [&](size_t i) { return look_first ? bool(found[i]) : bool(has_chain_[i]); };
  for (size_t i = 0; i < n; ++i) {
    if (!present(i)) out.comment(std::string(text(i)) + std::string(kNoChain));
  }
  // The order of the two tests matters: a frequency that isn't present must not become the last
  // one written.
  auto written = [&](size_t i, LastWritten& last) {
    return present(i) && last.rises_to(band_[i].freq_mhz);
  };
  LastWritten last;
  for (size_t i = 0; i < n; ++i) {
    if (!present(i)) continue;
    const double f = band_[i].freq_mhz;
    if (!written(i, last)) {
      out.comment(std::string(text(i)) +
                  " MHZ LEFT OUT: " + (f < 0 ? "BELOW 0" : "A FREQUENCY GIVEN TWICE"));
    }
  }
  // Comes after all the comments and before the data; it states MHz, S-parameters as real and
  // imaginary parts, and the reference resistance used for them.
  out.text("# MHZ S RI R " + rf::shortest_single(z0) + "\n");
  two_port_lines(kept, z0, found, look_first, out);
}

void BandFiles::two_port_lines(const std::vector<KeptSection>& kept, float z0,
                               const std::vector<bool>& found, bool look_first,
                               rf::touchstone::Output& out) const {
  LastWritten last;
  for (size_t i = 0; i < band_.size(); ++i) {
    const bool present = look_first ? bool(found[i]) : bool(has_chain_[i]);
    if (!present || !last.rises_to(band_[i].freq_mhz)) continue;
    const auto chain = rf::network_chain(kept, static_cast<float>(band_[i].freq_mhz));
    const auto s = chain ? rf::s_parameters(*chain, z0) : std::nullopt;
    // The comments are already out and can't gain a line for this frequency, so the file has to be
    // started again. With look_first the same calculation has already succeeded for each frequency
    // that gets here.
    if (!s) throw WriteAgain{};
    // Touchstone puts S21 before S12 in a two-port line; swapping them would exchange forward and
    // reverse transmission.
    const basrt::ExtComplex values[4] = {s->s11, s->s21, s->s12, s->s22};
    rf::touchstone::two_port_line(out, text(i), values);
  }
}

namespace {

// A file that BandFiles streams, gathered into one string.
template <class Fill>
std::string gathered(Fill fill) {
  // Makes at most two attempts, the second with `again` true. The string is emptied before each
  // one, so nothing of an abandoned attempt remains in the result.
  std::string file;
  for (bool again : {false, true}) {
    file.clear();
    rf::touchstone::Output out([&file](std::string_view piece) { file.append(piece); });
    try {
      fill(out, again);
    } catch (const BandFiles::WriteAgain&) {
      continue;
    }
    out.finish();
    break;
  }
  return file;
}

}  // namespace

std::string sweep_file_text(const Design& d, const std::string& program,
                            const std::vector<KeptSection>& kept, const std::string& load_name,
                            const std::vector<rf::ImpedanceAt>& band,
                            const std::string& written_at) {
  BandFiles files(band);
  // The flag is ignored because write_sweep knows every left-out frequency before its first data
  // line and needs no second attempt.
  return gathered([&](rf::touchstone::Output& out, bool) {
    files.write_sweep(d, program, kept, load_name, written_at, out);
  });
}

std::string two_port_file_text(const Design& d, const std::string& program,
                               const std::vector<KeptSection>& kept,
                               const std::vector<rf::ImpedanceAt>& band,
                               const std::string& written_at) {
  // A measured load's band is streamed through BandFiles; without one, the design's own
  // frequencies are used below.
  if (!band.empty()) {
    BandFiles files(band);
    return gathered([&](rf::touchstone::Output& out, bool again) {
      files.write_two_port(d, program, kept, written_at, out, again);
    });
  }
  auto comments = two_port_heading(d, program, kept, written_at);
  const float z0 = d.z0 > 0 ? d.z0 : 50.0f;
  // The file's frequencies with their own digits, or the design's as typed.
  std::vector<std::pair<double, bool>> frequencies;
  for (const rf::ImpedanceAt& s : band) frequencies.emplace_back(s.freq_mhz, false);
  for (int i = 1; band.empty() && in_design(d, i); ++i)
    frequencies.emplace_back(d.freq_mhz[i], true);
  std::vector<rf::touchstone::WrittenTwoPort> points;
  // Points and comments are both collected before anything is written, so a frequency without
  // S-parameters simply becomes a comment and no second attempt is needed.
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
