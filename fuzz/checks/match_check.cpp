/*
 * Turns fuzz bytes into a matching problem, solves it and describes the first property that fails.
 * check_match draws the problem from one Bytes reader, so an added or removed read changes what
 * the bytes after it mean in stored inputs. It sorts the design frequencies and drops duplicates
 * before rf::match::solve sees them, passes the ranked solutions to check_solution, and last looks
 * for a requested topology that has neither a solution nor a reason.
 */
#include "fuzz/checks/match_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "rf/match.h"

namespace reliability {

namespace {

// Reads the bytes in order; past the end every read gives 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  // A value from 10^lo to 10^hi, spread over the decades by two bytes.
  double decades(double lo, double hi) {
    // Two 0xFF bytes give 65535 / 65535 = 1, so both ends of the range can be drawn; an exhausted
    // input gives t = 0 and so 10^lo.
    const double t = (next() * 256.0 + next()) / 65535.0;
    return std::pow(10.0, lo + (hi - lo) * t);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

bool finite_values(const rf::SectionValues& v) {
  for (float x : {v.cap_pf, v.ind_uh, v.line_z0, v.vel_factor, v.length_in, v.ratio, v.res_ohms}) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

std::string check_solution(const rf::match::Problem& p, const rf::match::Solution& s) {
  if (s.sections.empty()) return "a solution without sections";
  for (const rf::KeptSection& k : s.sections) {
    if (k.section == nullptr) return "a section of no kind";
    if (!finite_values(k.values)) return "a value that is not finite";
  }
  if (s.vswr.size() != p.design.size()) return "a VSWR missing for a design frequency";
  for (size_t i = 0; i < p.design.size(); ++i) {
    // NaN needs its own test because NaN < x is false; the 1e-9 leaves room for rounding just
    // under a perfect 1.
    if (std::isnan(s.vswr[i]) || s.vswr[i] < 1 - 1e-9) return "a VSWR below 1 or not a number";
    const bool exact_here = !s.tuned && p.values == rf::match::ValueSeries::kExact &&
                            p.design[i].freq_mhz == s.exact_at_mhz;
    // Values rounded to singles move a match by a few parts in 10^7 of each reactance; a very
    // high Q, of the network or of the load itself, multiplies that, so only a moderate one is
    // held to it.
    const double load_q = std::fabs(p.design[i].z.imag()) / p.design[i].z.real();
    // A load of 10 + j400 has a load_q of 40 and escapes this limit; 50 + j400 has 8 and can be
    // held to it.
    if (exact_here && s.loaded_q < 30 && load_q < 30 && s.vswr[i] > 1.01) {
      return "a solution exact at " + std::to_string(s.exact_at_mhz) + " MHz has VSWR " +
             std::to_string(s.vswr[i]) + " there";
    }
  }
  return "";
}

}  // namespace

std::string check_match(const uint8_t* data, size_t size) {
  Bytes b(data, size);
  rf::match::Problem p;
  p.z0 = std::vector<double>{50, 75, 300, 25}[b.next() % 4];
  const double r = b.decades(-2, 5);
  const double x = (b.next() % 2 ? 1 : -1) * b.decades(-3, 5);
  const int count = 1 + b.next() % 3;
  for (int i = 0; i < count; ++i) {
    // Rounding to single can make two close draws equal; the erase below then removes one.
    const double f = static_cast<float>(b.decades(-1, 4));
    p.design.push_back({f, {static_cast<float>(r), static_cast<float>(x)}});
  }
  const auto& all = rf::match::all_topologies();
  const uint8_t chosen = b.next();
  // Bit i asks for topology i, so 5 (binary 101) picks the first and the third. A byte with no bit
  // on a listed topology asks for all of them.
  for (size_t i = 0; i < all.size(); ++i) {
    if (chosen & (1u << i)) p.topologies.push_back(all[i]);
  }
  if (p.topologies.empty()) p.topologies = all;
  if (b.next() % 2) p.q = b.decades(-1, 2);
  p.values = static_cast<rf::match::ValueSeries>(b.next() % 5);
  std::sort(p.design.begin(), p.design.end(), [](const auto& a, const auto& c) {
    return a.freq_mhz < c.freq_mhz;
  });
  // std::unique drops only equal neighbours, so the sort has to come first: 7, 3, 7 becomes 3, 7,
  // 7 and then 3, 7.
  p.design.erase(std::unique(p.design.begin(),
                             p.design.end(),
                             [](const auto& a, const auto& c) { return a.freq_mhz == c.freq_mhz; }),
                 p.design.end());
  rf::match::Answer a;
  try {
    a = rf::match::solve(p);
  } catch (const std::invalid_argument& e) {
    // R is drawn from 0.01 up, so a refusal is itself a broken property.
    return std::string("a load of R above 0 refused: ") + e.what();
  }
  for (const auto& s : a.ranked) {
    if (const std::string broken = check_solution(p, s); !broken.empty()) return broken;
  }
  for (const auto t : p.topologies) {
    const bool solved = std::any_of(
        a.ranked.begin(), a.ranked.end(), [t](const auto& s) { return s.topology == t; });
    const bool named = std::any_of(a.none.begin(), a.none.end(), [t](const auto& n) {
      return n.topology == t && !n.why.empty();
    });
    if (!solved && !named) return "a topology neither solved nor named";
  }
  return "";
}

}  // namespace reliability
