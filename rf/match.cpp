// The matching solver: the exact networks of each topology at each design frequency, their
// values tuned over the band where there is one and taken to a value series where one is asked,
// stored as the dialog's singles, judged as stored, and ranked.
#include "rf/match.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "rf/match_exact.h"
#include "rf/match_network.h"
#include "rf/match_tune.h"

namespace rf::match {

namespace {

ExactMatches exact_for(Topology t, const LoadAt& at, const Problem& p) {
  switch (t) {
    case Topology::kL:
      return exact_l(at.z, at.freq_mhz, p.z0);
    case Topology::kPi:
      return exact_pi(at.z, at.freq_mhz, p.z0, p.q);
    case Topology::kT:
      return exact_t(at.z, at.freq_mhz, p.z0, p.q);
    case Topology::kStub:
      return exact_stub(at.z, at.freq_mhz, p.z0);
    case Topology::kQuarterWave:
      return exact_quarter_wave(at.z, at.freq_mhz, p.z0);
    case Topology::kTwoL:
      return exact_two_l(at.z, at.freq_mhz, p.z0);
  }
  return {};
}

// The network as the dialog stores it, and back: the values it will be judged by.
Network as_stored(const Network& n) {
  Network stored;
  for (const Element& e : n) stored.push_back(element_of(kept_section(e)));
  return stored;
}

// |X| / R at each node between sections, the largest; at the load for a single section.
double loaded_q_of(const Network& n, const LoadAt& at) {
  auto q_of = [](Complex z) { return std::abs(z.imag()) / z.real(); };
  if (n.size() < 2) return q_of(at.z);
  double q = 0;
  Complex z = at.z;
  for (size_t i = 0; i + 1 < n.size(); ++i) {
    z = through_element(n[i], z, at.freq_mhz);
    q = std::max(q, q_of(z));
  }
  return std::isfinite(q) ? q : std::numeric_limits<double>::infinity();
}

// The solution of the network `n` (values as the solver found them) solved at `at`.
Solution solution_of(Topology t, const Network& n, const LoadAt& at, bool tuned, const Problem& p) {
  Solution s;
  s.topology = t;
  s.exact_at_mhz = at.freq_mhz;
  s.tuned = tuned;
  for (const Element& e : n) s.sections.push_back(kept_section(e));
  const Network stored = as_stored(n);
  for (const LoadAt& d : p.design) {
    s.vswr.push_back(vswr_of(reflection(through_network(stored, d.z, d.freq_mhz), p.z0)));
  }
  if (!p.band.empty()) s.band_vswr = vswr_of(worst_reflection(stored, p.band, p.z0));
  s.loaded_q = loaded_q_of(stored, at);
  return s;
}

// The networks of one exact match: itself, and tuned over the band where that improves it; each
// taken to the value series when one is asked.
std::vector<std::pair<Network, bool>> variants_of(const Network& exact, const LoadAt& at,
                                                  const Problem& p) {
  const bool band = !p.band.empty();
  auto cost = [&](const Network& n) {
    const Network stored = as_stored(n);
    return band ? worst_reflection(stored, p.band, p.z0)
                : reflection(through_network(stored, at.z, at.freq_mhz), p.z0);
  };
  std::vector<std::pair<Network, bool>> out;
  const Network first = snap_to_series(exact, p.values, cost);
  out.push_back({first, false});
  if (!band) return out;
  const Network tuned =
      snap_to_series(tune_over_band(exact, p.band, p.z0, at.freq_mhz), p.values, cost);
  // Kept only where the band's worst VSWR, as printed, is better.
  if (vswr_of(cost(tuned)) < vswr_of(cost(first)) - 5e-4) out.push_back({tuned, true});
  return out;
}

bool same_sections(const std::vector<KeptSection>& a, const std::vector<KeptSection>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const SectionValues &x = a[i].values, &y = b[i].values;
    if (a[i].section != b[i].section || x.cap_pf != y.cap_pf || x.ind_uh != y.ind_uh ||
        x.line_z0 != y.line_z0 || x.length_in != y.length_in || x.stub_type != y.stub_type) {
      return false;
    }
  }
  return true;
}

// Whether the same sections, solved at the same frequency, are already in `ranked`.
bool listed(const std::vector<Solution>& ranked, const Solution& s) {
  for (const Solution& other : ranked) {
    if (other.exact_at_mhz == s.exact_at_mhz && same_sections(other.sections, s.sections))
      return true;
  }
  return false;
}

// The ranking key: the worst VSWR to the three decimals it is printed with, then the number of
// sections, then the loaded Q.
auto rank_key(const Solution& s) {
  double worst = s.band_vswr.value_or(0);
  if (!s.band_vswr) {
    for (double v : s.vswr) worst = std::max(worst, v);
  }
  const double printed = std::isfinite(worst) ? std::round(worst * 1000) : 1e300;
  return std::make_tuple(printed, s.sections.size(), s.loaded_q);
}

}  // namespace

const std::vector<Topology>& all_topologies() {
  static const std::vector<Topology> kAll = {Topology::kL,
                                             Topology::kPi,
                                             Topology::kT,
                                             Topology::kStub,
                                             Topology::kQuarterWave,
                                             Topology::kTwoL};
  return kAll;
}

std::string_view topology_name(Topology t) {
  switch (t) {
    case Topology::kL:
      return "l";
    case Topology::kPi:
      return "pi";
    case Topology::kT:
      return "t";
    case Topology::kStub:
      return "stub";
    case Topology::kQuarterWave:
      return "qw";
    case Topology::kTwoL:
      return "l2";
  }
  return "";
}

std::optional<Topology> topology_of(std::string_view name) {
  for (Topology t : all_topologies()) {
    if (topology_name(t) == name) return t;
  }
  return std::nullopt;
}

std::string_view series_name(ValueSeries s) {
  switch (s) {
    case ValueSeries::kExact:
      return "exact";
    case ValueSeries::kE12:
      return "E12";
    case ValueSeries::kE24:
      return "E24";
    case ValueSeries::kE48:
      return "E48";
    case ValueSeries::kE96:
      return "E96";
  }
  return "";
}

std::optional<ValueSeries> series_of(std::string_view name) {
  for (ValueSeries s : {ValueSeries::kExact,
                        ValueSeries::kE12,
                        ValueSeries::kE24,
                        ValueSeries::kE48,
                        ValueSeries::kE96}) {
    if (series_name(s) == name) return s;
  }
  return std::nullopt;
}

Answer solve(const Problem& p) {
  if (!(p.z0 > 0) || !std::isfinite(p.z0)) throw std::invalid_argument("z0 must be above 0");
  if (p.design.empty()) throw std::invalid_argument("no design frequency");
  for (const LoadAt& d : p.design) {
    if (!(d.z.real() > 0) || !std::isfinite(d.z.real()) || !std::isfinite(d.z.imag())) {
      throw std::invalid_argument(
          "the load's resistance must be above 0 at every design frequency");
    }
  }
  if (p.q && !(*p.q > 0)) throw std::invalid_argument("the loaded q must be above 0");
  Answer a;
  for (Topology t : p.topologies) {
    std::string why;
    bool found = false;
    for (const LoadAt& at : p.design) {
      const ExactMatches m = exact_for(t, at, p);
      if (m.networks.empty() && why.empty()) why = m.why_none;
      for (const Network& exact : m.networks) {
        for (const auto& [n, tuned] : variants_of(exact, at, p)) {
          found = true;
          // A pi or T whose outer element the load makes unneeded is an L already listed.
          Solution s = solution_of(t, n, at, tuned, p);
          if (!listed(a.ranked, s)) a.ranked.push_back(std::move(s));
        }
      }
    }
    if (!found) a.none.push_back({t, why});
  }
  std::stable_sort(a.ranked.begin(), a.ranked.end(), [](const Solution& x, const Solution& y) {
    return rank_key(x) < rank_key(y);
  });
  return a;
}

double vswr_through(const std::vector<KeptSection>& sections, std::complex<double> load,
                    double freq_mhz, double z0) {
  Complex z = load;
  for (const KeptSection& k : sections) z = through_kept(k, z, freq_mhz);
  return vswr_of(reflection(z, z0));
}

}  // namespace rf::match
