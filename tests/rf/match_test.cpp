// The matching solver's own checks: every exact network matches before its values are rounded,
// the double formulas are the dialog's, the refusals and the "no solution" reasons, value series
// and ranking. The values themselves are checked against closed forms and scikit-rf by
// match_closed_forms.py, the band optimiser against scipy by match_band_peer.py.
#include "rf/match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "rf/band.h"
#include "rf/match_exact.h"
#include "rf/match_network.h"
#include "rf/match_tune.h"

namespace rf::match {
namespace {

struct Case {
  Complex load;
  double freq_mhz;
  double z0;
};

// Loads over the whole plane: R from 0.1 ohm to 10 kohm, X from strongly capacitive to strongly
// inductive, frequencies from 1 MHz to 3 GHz, three line impedances.
std::vector<Case> random_cases() {
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> log_r(-1, 4), unit(-1, 1), log_f(0, 3.5);
  const double z0s[] = {50, 75, 300};
  std::vector<Case> cases;
  for (int i = 0; i < 300; ++i) {
    const double r = std::pow(10, log_r(gen));
    const double x = unit(gen) * 3 * (r + 50);
    const double f = std::pow(10, log_f(gen));
    cases.push_back(
        {{static_cast<float>(r), static_cast<float>(x)}, static_cast<float>(f), z0s[i % 3]});
  }
  return cases;
}

ExactMatches exact(Topology t, const Case& c, std::optional<double> q = std::nullopt) {
  switch (t) {
    case Topology::kL:
      return exact_l(c.load, c.freq_mhz, c.z0);
    case Topology::kPi:
      return exact_pi(c.load, c.freq_mhz, c.z0, q);
    case Topology::kT:
      return exact_t(c.load, c.freq_mhz, c.z0, q);
    case Topology::kStub:
      return exact_stub(c.load, c.freq_mhz, c.z0);
    case Topology::kQuarterWave:
      return exact_quarter_wave(c.load, c.freq_mhz, c.z0);
    case Topology::kTwoL:
      return exact_two_l(c.load, c.freq_mhz, c.z0);
  }
  return {};
}

TEST(ExactMatch, EveryNetworkMatchesBeforeRounding) {
  for (const Case& c : random_cases()) {
    for (Topology t : all_topologies()) {
      for (std::optional<double> q : {std::optional<double>(), std::optional<double>(40.0)}) {
        const ExactMatches m = exact(t, c, q);
        if (q && m.networks.empty()) continue;  // a Q of 40 below what a very high ratio allows
        ASSERT_FALSE(m.networks.empty()) << topology_name(t) << " " << c.load;
        for (const Network& n : m.networks) {
          for (const Element& e : n) {
            EXPECT_TRUE(e.value > 0 && std::isfinite(e.value)) << topology_name(t) << " " << c.load;
          }
          const double g = reflection(through_network(n, c.load, c.freq_mhz), c.z0);
          EXPECT_LE(g, 1e-6) << topology_name(t) << " load " << c.load << " at " << c.freq_mhz
                             << " MHz, z0 " << c.z0;
        }
      }
    }
  }
}

// How many networks each topology has in the regions of the chart.
TEST(ExactMatch, CountsByRegion) {
  struct Row {
    Complex load;
    size_t l, stub, qw;
  };
  const Row rows[] = {
      {{20, 40}, 4, 4, 2},   // R < z0 and G < 1/z0: both L forms
      {{20, 0}, 2, 4, 1},    // real, below z0: inside the 1 + jb circle
      {{200, 0}, 2, 4, 1},   // real, above z0: inside the 1 + jx circle
      {{60, -80}, 2, 4, 2},  // R > z0
      {{10, 2}, 2, 4, 2},    // inside the 1 + jb circle
      {{50, 30}, 2, 4, 2},   // on the 1 + jx circle: a series C alone (which one shunt-first
                             // network becomes too) and the other shunt-first one
  };
  for (const Row& r : rows) {
    const Case c{r.load, 100, 50};
    EXPECT_EQ(exact(Topology::kL, c).networks.size(), r.l) << r.load;
    EXPECT_EQ(exact(Topology::kStub, c).networks.size(), r.stub) << r.load;
    const ExactMatches qw = exact(Topology::kQuarterWave, c);
    ASSERT_EQ(qw.networks.size(), 1u) << r.load;
    EXPECT_EQ(qw.networks[0].size(), r.qw) << r.load;
  }
  // The series C alone of a load on the 1 + jx circle is one section.
  const ExactMatches on_circle = exact(Topology::kL, {{50, 30}, 100, 50});
  EXPECT_EQ(on_circle.networks[0].size(), 1u);
  EXPECT_EQ(on_circle.networks[0][0].choice, kSeriesC);
}

TEST(ExactMatch, MatchedLoadAndLowQAreSaid) {
  for (Topology t : all_topologies()) {
    const ExactMatches m = exact(t, {{50, 0}, 146, 50});
    EXPECT_TRUE(m.networks.empty());
    EXPECT_NE(m.why_none.find("already matched"), std::string::npos) << m.why_none;
  }
  // 200 ohms to 50 needs a Q of at least sqrt(3).
  const ExactMatches pi = exact(Topology::kPi, {{200, 0}, 146, 50}, 1.5);
  EXPECT_TRUE(pi.networks.empty());
  EXPECT_NE(pi.why_none.find("below the least this load allows (1.732)"), std::string::npos)
      << pi.why_none;
  EXPECT_NEAR(least_q_pi({200, 0}, 50), std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(least_q_t({200, 0}, 50), std::sqrt(3.0), 1e-12);
}

TEST(ExactMatch, PiAndTHaveTheAskedLoadedQ) {
  Problem p;
  p.design = {{146, {12, 30}}};
  p.topologies = {Topology::kPi, Topology::kT};
  p.q = 5;
  const Answer a = solve(p);
  ASSERT_FALSE(a.ranked.empty());
  for (const Solution& s : a.ranked) EXPECT_NEAR(s.loaded_q, 5, 1e-3) << topology_name(s.topology);
}

// The double formulas, fed the singles a section stores, give what the dialog's own computation
// gives in its single steps.
TEST(Network, DoubleFormulasAreTheDialogs) {
  const Impedance load{30, -20};
  const float f = 146;
  auto kept = [](int choice, SectionValues v) { return KeptSection{section_kind(choice), v}; };
  SectionValues lc;
  lc.cap_pf = 4.7f, lc.ind_uh = 0.12f;
  SectionValues line;
  line.line_z0 = 75, line.vel_factor = 0.66f, line.length_in = 7.3f;
  SectionValues shorted = line, open = line;
  shorted.stub_type = "S", open.stub_type = "O";
  SectionValues up, down, res;
  up.step_dir = "U", up.ratio = 4;
  down.step_dir = "d", down.ratio = 3;
  res.res_ohms = 82;
  const KeptSection all[] = {kept(1, lc),
                             kept(2, lc),
                             kept(3, lc),
                             kept(4, lc),
                             kept(5, line),
                             kept(6, lc),
                             kept(7, lc),
                             kept(8, lc),
                             kept(9, lc),
                             kept(10, shorted),
                             kept(10, open),
                             kept(11, up),
                             kept(11, down),
                             kept(12, res),
                             kept(13, res)};
  for (const KeptSection& k : all) {
    const Impedance dialog = through(std::span(&k, 1), load, f);
    const Complex ours = through_kept(k, {load.r, load.x}, f);
    const double scale = std::abs(Complex(dialog.r, dialog.x)) + 1;
    EXPECT_NEAR(ours.real(), dialog.r, 2e-5 * scale) << describe(k);
    EXPECT_NEAR(ours.imag(), dialog.x, 2e-5 * scale) << describe(k);
    if (k.section->choice <= 10 && k.section->choice != 3 && k.section->choice != 4 &&
        k.section->choice != 8 && k.section->choice != 9 && k.values.vel_factor != 0.66f) {
      EXPECT_EQ(through_element(element_of(k), {load.r, load.x}, f), ours) << describe(k);
    }
  }
}

TEST(Solve, RefusesProblemsOutOfItsDomain) {
  Problem p;
  p.topologies = all_topologies();
  EXPECT_THROW(solve(p), std::invalid_argument);  // no design frequency
  p.design = {{146, {0, 20}}};
  EXPECT_THROW(solve(p), std::invalid_argument);  // purely reactive
  p.design = {{146, {25, 20}}};
  p.z0 = 0;
  EXPECT_THROW(solve(p), std::invalid_argument);
}

TEST(Solve, ExactSolutionsAreMatchedAsStored) {
  Problem p;
  p.design = {{146, {22, -35}}, {148, {30, -20}}};
  p.topologies = all_topologies();
  const Answer a = solve(p);
  EXPECT_TRUE(a.none.empty());
  for (const Solution& s : a.ranked) {
    const size_t at = s.exact_at_mhz == 146 ? 0 : 1;
    EXPECT_LT(s.vswr[at], 1.0001) << topology_name(s.topology);
    EXPECT_EQ(s.vswr[at], vswr_through(s.sections, p.design[at].z, s.exact_at_mhz, p.z0));
    EXPECT_FALSE(s.band_vswr);
  }
  // Ranked by the worst VSWR over both frequencies, then by fewer sections.
  for (size_t i = 1; i < a.ranked.size(); ++i) {
    auto worst = [](const Solution& s) { return std::max(s.vswr[0], s.vswr[1]); };
    EXPECT_LE(std::round(worst(a.ranked[i - 1]) * 1000), std::round(worst(a.ranked[i]) * 1000));
  }
}

TEST(Solve, MatchedLoadIsNamedForEveryTopology) {
  Problem p;
  p.design = {{146, {50, 0}}};
  p.topologies = {Topology::kL, Topology::kStub};
  const Answer a = solve(p);
  EXPECT_TRUE(a.ranked.empty());
  ASSERT_EQ(a.none.size(), 2u);
  EXPECT_EQ(a.none[0].why, "the load is already matched at 146 mhz: no network is needed");
}

TEST(Names, RoundTrip) {
  for (Topology t : all_topologies()) EXPECT_EQ(topology_of(topology_name(t)), t);
  EXPECT_FALSE(topology_of("L"));
  for (const char* name : {"exact", "E12", "E24", "E48", "E96"}) {
    EXPECT_EQ(series_name(*series_of(name)), name);
  }
  EXPECT_FALSE(series_of("e24"));
}

TEST(ValueSeries, NeighboursAcrossDecades) {
  EXPECT_EQ(series_neighbours(4.7, ValueSeries::kE12, 2),
            (std::vector<double>{3.3, 3.9, 4.7, 5.6}));
  EXPECT_EQ(series_neighbours(0.0095, ValueSeries::kE12, 1), (std::vector<double>{0.0082, 0.01}));
  EXPECT_EQ(series_neighbours(97, ValueSeries::kE48, 1), (std::vector<double>{95.3, 100}));
  EXPECT_EQ(series_mantissas(ValueSeries::kE96).size(), 96u);
  EXPECT_EQ(series_mantissas(ValueSeries::kE48).size(), 48u);
}

bool in_series(float value, ValueSeries s) {
  const double decade = std::pow(10, std::floor(std::log10(value)));
  for (double m : series_mantissas(s)) {
    if (static_cast<float>(m * decade) == value || std::abs(m * decade / value - 1) < 1e-6)
      return true;
  }
  return false;
}

TEST(ValueSeries, LumpedValuesComeFromTheSeriesAndTheVswrIsTheirs) {
  Problem p;
  p.design = {{146, {22, -35}}};
  p.topologies = {Topology::kL, Topology::kPi, Topology::kStub};
  p.values = ValueSeries::kE24;
  const Answer a = solve(p);
  ASSERT_FALSE(a.ranked.empty());
  for (const Solution& s : a.ranked) {
    for (const KeptSection& k : s.sections) {
      if (k.section->choice == kSeriesC || k.section->choice == kShuntC) {
        EXPECT_TRUE(in_series(k.values.cap_pf, ValueSeries::kE24)) << describe(k);
      } else if (k.section->choice == kSeriesL || k.section->choice == kShuntL) {
        EXPECT_TRUE(in_series(k.values.ind_uh, ValueSeries::kE24)) << describe(k);
      }
    }
    EXPECT_EQ(s.vswr[0], vswr_through(s.sections, p.design[0].z, 146, p.z0));
  }
}

// A band of a resonant load: tuning never leaves a solution worse than its exact start, the
// reported band VSWR is that of the stored values, and the ranking follows it.
TEST(Band, TunedSolutionsImproveAndAreRanked) {
  Problem p;
  p.topologies = all_topologies();
  for (int i = 0; i <= 40; ++i) {
    const double f = 144 + 0.1 * i;
    // A series RLC near 146 MHz: 30 ohms, and the reactance of 0.2 uH against its resonance.
    const double x = 2 * kDialogPi * f * 0.2 * (1 - (146 * 146) / (f * f));
    p.band.push_back({f, {30, static_cast<float>(x)}});
  }
  p.design = {p.band[20]};
  const Answer a = solve(p);
  bool some_tuned = false;
  for (const Solution& s : a.ranked) {
    ASSERT_TRUE(s.band_vswr);
    double worst = 1;
    for (const LoadAt& b : p.band)
      worst = std::max(worst, vswr_through(s.sections, b.z, b.freq_mhz, 50));
    EXPECT_DOUBLE_EQ(*s.band_vswr, worst);
    some_tuned = some_tuned || s.tuned;
  }
  EXPECT_TRUE(some_tuned);
  for (size_t i = 1; i < a.ranked.size(); ++i) {
    EXPECT_LE(std::round(*a.ranked[i - 1].band_vswr * 1000),
              std::round(*a.ranked[i].band_vswr * 1000));
  }
}

TEST(Minimise, FindsTheMinimumOfAMinimax) {
  // max(|x - 1|, |y + 2|, |x + y|) is least where all three are 1/3: x = 4/3, y = -5/3.
  auto f = [](const std::vector<double>& v) {
    return std::max({std::abs(v[0] - 1), std::abs(v[1] + 2), std::abs(v[0] + v[1])});
  };
  const Minimum m = minimise(f, {0, 0}, 0.5, 4000);
  EXPECT_NEAR(m.value, 1.0 / 3, 1e-7);
}

}  // namespace
}  // namespace rf::match
