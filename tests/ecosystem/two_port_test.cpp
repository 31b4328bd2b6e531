// The matching network as a two-port against scikit-rf: every kind of section, and a network of
// several, written as an .s2p from its chain matrices and compared with the same network built of
// scikit-rf's own elements; and the input impedance the chain gives, against the sections'
// formulas of the dialog.
#include "rf/two_port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rf/touchstone.h"
#include "tests/ecosystem/support.h"
#include "zdesign/sections.h"

namespace {

using rf::KeptSection;
using rf::SectionValues;

const std::string kPython = "/usr/bin/python3";
const std::string kElements = eco::kSourceDir + "/tests/ecosystem/skrf_elements.py";

// Frequencies a single holds exactly, so that scikit-rf reads the frequencies the sections took.
const std::vector<float> kFrequencies = {7, 14, 21.25f, 28.5f, 50, 146};

// The network of `sections` (the first next to the load) as our .s2p, against `z0`.
std::string s2p_of(const std::vector<KeptSection>& sections, float z0) {
  std::vector<rf::touchstone::WrittenTwoPort> points;
  for (const float f : kFrequencies) {
    const auto chain = rf::network_chain(sections, f);
    EXPECT_TRUE(chain.has_value()) << f;
    if (!chain) continue;
    const auto s = rf::s_parameters(*chain, z0);
    EXPECT_TRUE(s.has_value()) << f;
    if (!s) continue;
    points.push_back({f, {s->s11, s->s21, s->s12, s->s22}});
  }
  return rf::touchstone::write_two_port({"TEST NETWORK"}, z0, points);
}

// A network to compare: our file, and scikit-rf's elements from port 1 to port 2.
struct Compared {
  std::string s2p;
  std::vector<std::string> elements;
};

// The largest difference of an S-parameter between each of our files and scikit-rf's elements,
// in one run of the peer (scikit-rf takes most of a second to start).
std::vector<double> differences_from_peer(const std::vector<Compared>& networks) {
  const std::string dir = subprocess::make_temp_dir();
  std::vector<std::string> argv{kPython, kElements};
  for (size_t i = 0; i < networks.size(); ++i) {
    const std::string name = "net" + std::to_string(i) + ".s2p";
    eco::write_file(dir + "/" + name, networks[i].s2p);
    if (i > 0) argv.push_back("/");
    argv.push_back(name);
    argv.insert(argv.end(), networks[i].elements.begin(), networks[i].elements.end());
  }
  const auto r = subprocess::run(argv, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> found(networks.size(), 1.0);
  std::istringstream lines(r.out);
  for (std::string tag, name; lines >> tag;) {
    if (tag != "MAXDIFF") continue;
    double d = 1;
    lines >> name >> d;
    found.at(std::stoul(name.substr(3))) = d;
  }
  return found;
}

// An element as skrf_elements.py takes it: its kind and the singles the section holds, with all
// their digits.
std::string element(const std::string& kind, const std::vector<float>& numbers) {
  std::string text = kind + ":";
  for (size_t i = 0; i < numbers.size(); ++i) {
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.17g", static_cast<double>(numbers[i]));
    text += (i > 0 ? "," : "") + std::string(digits);
  }
  return text;
}

SectionValues values(float cap_pf, float ind_uh) {
  SectionValues v;
  v.cap_pf = cap_pf;
  v.ind_uh = ind_uh;
  return v;
}

SectionValues line_values(float z0, float vf, float length_in, const char* stub = "") {
  SectionValues v;
  v.line_z0 = z0;
  v.vel_factor = vf;
  v.length_in = length_in;
  v.stub_type = stub;
  return v;
}

SectionValues transformer_values(const char* dir, float ratio) {
  SectionValues v;
  v.step_dir = dir;
  v.ratio = ratio;
  return v;
}

SectionValues resistor_values(float ohms) {
  SectionValues v;
  v.res_ohms = ohms;
  return v;
}

struct KindCase {
  const char* name;
  KeptSection section;
  std::string element;  // as skrf_elements.py builds it
};

// Every kind of section of the menu, alone, against 50 ohms; and a network of several against
// 75 ohms, the first kept next to the load (port 2), the last at port 1.
TEST(TwoPortPeer, EverySectionIsTheElementScikitRfBuildsAndANetworkTheirCascade) {
  const std::vector<KindCase> cases = {
      {"series C", {rf::section_kind(1), values(100, 0)}, element("series_c", {100})},
      {"series L", {rf::section_kind(2), values(0, 0.5f)}, element("series_l", {0.5f})},
      {"series tuned, series L-C",
       {rf::section_kind(3), values(120, 1.5f)},
       element("series_lc", {120, 1.5f})},
      {"series tuned, parallel L-C",
       {rf::section_kind(4), values(33, 0.8f)},
       element("series_parallel_lc", {33, 0.8f})},
      {"series line",
       {rf::section_kind(5), line_values(75, 0.66f, 40)},
       element("line", {75, 0.66f, 40})},
      {"shunt C", {rf::section_kind(6), values(220, 0)}, element("shunt_c", {220})},
      {"shunt L", {rf::section_kind(7), values(0, 0.3f)}, element("shunt_l", {0.3f})},
      {"shunt tuned, series L-C",
       {rf::section_kind(8), values(47, 2.2f)},
       element("shunt_lc", {47, 2.2f})},
      {"shunt tuned, parallel L-C",
       {rf::section_kind(9), values(15, 0.6f)},
       element("shunt_parallel_lc", {15, 0.6f})},
      {"open stub",
       {rf::section_kind(10), line_values(50, 0.8f, 30, "O")},
       element("open_stub", {50, 0.8f, 30})},
      {"shorted stub",
       {rf::section_kind(10), line_values(100, 1, 25, "S")},
       element("short_stub", {100, 1, 25})},
      {"transformer up",
       {rf::section_kind(11), transformer_values("U", 4)},
       element("transformer", {4})},
      // A step down multiplies by the reciprocal the dialog stores, a single.
      {"transformer down",
       {rf::section_kind(11), transformer_values("d", 3)},
       element("transformer", {1.0f / 3})},
      {"series R", {rf::section_kind(12), resistor_values(10)}, element("series_r", {10})},
      {"shunt R", {rf::section_kind(13), resistor_values(220)}, element("shunt_r", {220})},
  };
  std::vector<Compared> networks;
  for (const auto& c : cases) networks.push_back({s2p_of({c.section}, 50), {c.element}});
  const std::vector<KeptSection> from_the_load = {
      {rf::section_kind(6), values(393.8f, 0)},
      {rf::section_kind(2), values(0, 0.2461f)},
      {rf::section_kind(5), line_values(70.71f, 0.95f, 120)},
      {rf::section_kind(11), transformer_values("U", 1.5f)},
      {rf::section_kind(10), line_values(50, 0.66f, 12, "S")},
  };
  networks.push_back({s2p_of(from_the_load, 75),
                      {element("short_stub", {50, 0.66f, 12}),
                       element("transformer", {1.5f}),
                       element("line", {70.71f, 0.95f, 120}),
                       element("series_l", {0.2461f}),
                       element("shunt_c", {393.8f})}});
  const std::vector<double> found = differences_from_peer(networks);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_LT(found[i], 1e-12) << cases[i].name;
  EXPECT_LT(found.back(), 1e-12) << "the network of five";
}

// What port 1 presents with a load on port 2 is what the dialog's formulas make of that load, to
// the digits its table prints (three decimals) and far below: the worked values of the sections.
TEST(TwoPort, TheInputImpedanceIsTheSectionsWorkedValue) {
  struct Worked {
    const char* name;
    KeptSection section;
    float freq_mhz;
    rf::Complex load;
    rf::Complex expected;
    double within;
  };
  const Worked cases[] = {
      // A quarter wave of 50-ohm line (90 degrees at 14 MHz) turns 10 ohms into 250.
      {"quarter wave",
       {rf::section_kind(5), line_values(50, 1, 210.91f)},
       14,
       {10, 0},
       {250, 0},
       0.01},
      {"shunt C of 100 pF at 10 MHz",
       {rf::section_kind(6), values(100, 0)},
       10,
       {50, 0},
       {45.508, -14.297},
       0.0005},
      {"shunt L of 1 uH at 10 MHz",
       {rf::section_kind(7), values(0, 1)},
       10,
       {50, 0},
       {30.614, 24.362},
       0.0005},
      {"45-degree shorted stub",
       {rf::section_kind(10), line_values(50, 1, 1476.375f / 14, "S")},
       14,
       {50, 0},
       {25, 25},
       0.01},
      {"45-degree open stub",
       {rf::section_kind(10), line_values(50, 1, 1476.375f / 14, "O")},
       14,
       {50, 0},
       {25, -25},
       0.01},
      {"step up by 4",
       {rf::section_kind(11), transformer_values("u", 4)},
       14,
       {12.5, 5},
       {50, 20},
       1e-12},
      {"step down by 4",
       {rf::section_kind(11), transformer_values("D", 4)},
       14,
       {50, 20},
       {12.5, 5},
       1e-12},
      {"100 ohms across 50",
       {rf::section_kind(13), resistor_values(100)},
       14,
       {50, 0},
       {33.333, 0},
       0.0005},
      {"series C of 100 pF at 10 MHz",
       {rf::section_kind(1), values(100, 0)},
       10,
       {50, 0},
       {50, -159.155},
       0.0005},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chain = rf::section_chain(c.section.section->choice, c.section.values, c.freq_mhz);
    ASSERT_TRUE(chain.has_value());
    const rf::Complex z = rf::input_impedance(*chain, c.load);
    EXPECT_NEAR(static_cast<double>(z.real()), static_cast<double>(c.expected.real()), c.within);
    EXPECT_NEAR(static_cast<double>(z.imag()), static_cast<double>(c.expected.imag()), c.within);
  }
}

// A section that shorts the line or breaks it at a frequency has no chain matrix there, and the
// network none at that frequency; elsewhere it has one.
TEST(TwoPort, AShortOrAnOpenHasNoChainMatrix) {
  EXPECT_FALSE(rf::section_chain(7, values(0, 0), 14).has_value());         // 0 uH across
  EXPECT_FALSE(rf::section_chain(13, resistor_values(0), 14).has_value());  // 0 ohms across
  EXPECT_FALSE(rf::section_chain(11, transformer_values("U", 0), 14).has_value());
  EXPECT_FALSE(rf::section_chain(1, values(100, 0), 0).has_value());  // a series C at 0 Hz
  EXPECT_FALSE(rf::section_chain(10, line_values(50, 1, 0, "S"), 14).has_value());
  // A parallel L-C across the line at its resonance takes nothing, in series it breaks it.
  const SectionValues resonant = values(1e6f / (4 * 3.141593f * 3.141593f * 100), 1);  // 10 MHz
  EXPECT_TRUE(rf::section_chain(9, resonant, 10).has_value());
  EXPECT_TRUE(rf::network_chain(std::vector<KeptSection>{{rf::section_kind(6), values(100, 0)},
                                                         {rf::section_kind(7), values(0, 1)}},
                                14)
                  .has_value());
  EXPECT_FALSE(rf::network_chain(std::vector<KeptSection>{{rf::section_kind(6), values(100, 0)},
                                                          {rf::section_kind(7), values(0, 0)}},
                                 14)
                   .has_value());
}

}  // namespace
