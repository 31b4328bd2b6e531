// The bench pane (--bench) as --record writes it: beside every screen from the load entry on,
// the network so far with the trial marked, the quality at each design frequency (held against
// VSWR and return loss computed here from the table's impedances), over the load file's band its
// worst VSWR, ranges and a braille plot; lines of at most 35 columns; and the screens the same,
// byte for byte, with and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"
#include "zdesign/bench_text.h"

namespace {

const std::string kAntenna = std::string(SOURCE_DIR) + "/examples/measured-antenna.s1p";

// Braille: dot 7 (bottom left) is 0x40, dot 4 (top right) 0x08, from U+2800.
TEST(BenchText, BrailleDotsFollowTheVswrUpAndTheFrequencyAcross) {
  EXPECT_EQ(zdesign::braille_vswr({0, 1}, {1, 3}, 3, 1, 1), std::vector<std::string>{"\u2848"});
  // Above the top stays on the top row; no value, no dot (dots 7 and 8 of the second cell from
  // the two of VSWR 1); one frequency stands in the middle.
  EXPECT_EQ(zdesign::braille_vswr({0, 1, 2, 3}, {9, NAN, 1, 1}, 3, 2, 1),
            std::vector<std::string>{"\u2801\u28C0"});
  EXPECT_EQ(zdesign::braille_vswr({5}, {1}, 3, 2, 2),
            std::vector<std::string>({"\u2800\u2800", "\u2800\u2840"}));
}

size_t columns(const std::string& utf8) {
  size_t n = 0;
  for (const unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The row of `mhz` in a pane: "|G| VSWR RL ML".
std::vector<double> row_of(const std::vector<std::string>& pane, const std::string& mhz) {
  for (const auto& line : pane) {
    std::istringstream in(line);
    std::string f;
    double g, vswr, rl, ml;
    if (in >> f >> g >> vswr >> rl >> ml && f == mhz) return {g, vswr, rl, ml};
  }
  return {};
}

// The antenna at 144, 146 and 148 MHz; 16.76 pF across kept; 0.04695 uH in series tried and
// discarded; 10 ohms in series tried last and kept.
const std::string kKeys = "1\n50\nY\nN\n6\n16.76\n1\n2\n0.04695\n3\n12\n10\n1\n14\nN\n";

subprocess::Outcome design(const std::string& dir, bool bench) {
  std::vector<std::string> args{
      ZDESIGN_PROGRAM, "--load", kAntenna, "--load-at", "144,146,148", "--record", dir + "/rec"};
  if (bench) args.push_back("--bench");
  return subprocess::run(args, kKeys, dir);
}

TEST(BenchPane, RecordedBesideEveryScreenFromTheLoadEntryAndTheScreensUnchanged) {
  const std::string with = subprocess::make_temp_dir();
  const std::string without = subprocess::make_temp_dir();
  ASSERT_EQ(design(with, true).status, 0);
  ASSERT_EQ(design(without, false).status, 0);
  std::vector<std::string> screens, benches;
  for (const auto& name : subprocess::list_dir(with + "/rec"))
    (name.find("-bench.txt") != std::string::npos ? benches : screens).push_back(name);
  // Without --bench the same screens, byte for byte, and nothing else.
  EXPECT_EQ(subprocess::list_dir(without + "/rec"), screens);
  for (const auto& name : screens) {
    EXPECT_TRUE(subprocess::read_file(with + "/rec/" + name) ==
                subprocess::read_file(without + "/rec/" + name))
        << name;
  }
  // A pane beside every screen from the load review on, under the screen's own number.
  ASSERT_FALSE(benches.empty());
  for (const auto& b : benches) {
    const std::string number = b.substr(0, 6);
    EXPECT_TRUE(std::find_if(screens.begin(),
                             screens.end(),
                             [&](const std::string& s) { return s.rfind(number, 0) == 0; }) !=
                screens.end())
        << b;
  }
  const std::string first_screen =
      subprocess::read_file(with + "/rec/" + benches.front().substr(0, 6) + "-line.txt");
  EXPECT_NE(first_screen.find("ARE YOU SATISFIED"), std::string::npos);
  for (const auto& b : benches) {
    for (const auto& line : lines_of(subprocess::read_file(with + "/rec/" + b)))
      EXPECT_LE(columns(line), 35u) << b << ": " << line;
  }
  // The trial marked while it is on trial, gone once discarded, kept at the end.
  std::string on_trial, after_discard, last;
  for (const auto& b : benches) {
    const std::string pane = subprocess::read_file(with + "/rec/" + b);
    if (pane.find("> 2 SERIES L: 0.04695 UH") != std::string::npos) on_trial = pane;
    if (!on_trial.empty() && pane.find("SERIES L") == std::string::npos && after_discard.empty())
      after_discard = pane;
    last = pane;
  }
  EXPECT_NE(on_trial.find("FROM THE LOAD, > ON TRIAL"), std::string::npos) << on_trial;
  EXPECT_NE(after_discard.find("  6 SHUNT  C: 16.76 PF"), std::string::npos) << after_discard;
  const auto pane = lines_of(last);
  ASSERT_GE(pane.size(), 4u);
  EXPECT_EQ(pane[0], "2 SECTIONS KEPT, Z0 50 OHMS");
  EXPECT_EQ(pane[2], "  6 SHUNT  C: 16.76 PF");
  EXPECT_EQ(pane[3], " 12 SERIES R: 10 OHMS");
  EXPECT_NE(last.find("WORST VSWR "), std::string::npos);
  EXPECT_NE(last.find("VSWR<=2: "), std::string::npos);
  EXPECT_NE(last.find("VSWR<=1.5: "), std::string::npos);
  EXPECT_NE(last.find("\u2800"), std::string::npos);  // the braille plot
}

// Beside the resistor's table, the pane's numbers are those of the table's impedances.
TEST(BenchPane, TheNumbersAreThoseOfTheTable) {
  const std::string dir = subprocess::make_temp_dir();
  ASSERT_EQ(design(dir, true).status, 0);
  std::string number;
  for (const auto& name : subprocess::list_dir(dir + "/rec")) {
    if (name.find("-bench.txt") == std::string::npos) continue;
    if (subprocess::read_file(dir + "/rec/" + name).find(">12 SERIES R") != std::string::npos)
      number = name.substr(0, 6);
  }
  ASSERT_FALSE(number.empty());
  const auto pane = lines_of(subprocess::read_file(dir + "/rec/" + number + "-bench.txt"));
  const auto screen = lines_of(subprocess::read_file(dir + "/rec/" + number + "-line.txt"));
  int rows = 0;
  for (size_t i = 7; i < screen.size() && i < 17; ++i) {
    double f, r, x;
    if (std::sscanf(screen[i].c_str(), "%lf %lf %lf", &f, &r, &x) != 3) continue;
    ++rows;
    const std::complex<double> z(r, x);
    const double g = std::abs((z - 50.0) / (z + 50.0));
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%.3f", f);
    const auto row = row_of(pane, mhz);
    ASSERT_EQ(row.size(), 4u) << mhz;
    EXPECT_NEAR(row[0], g, 0.0006) << mhz;
    EXPECT_NEAR(row[1], (1 + g) / (1 - g), 0.0006) << mhz;
    EXPECT_NEAR(row[2], -20 * std::log10(g), 0.006) << mhz;
    EXPECT_NEAR(row[3], -10 * std::log10(1 - g * g), 0.006) << mhz;
  }
  EXPECT_EQ(rows, 3);
}

// Without a load file the pane shows the design frequencies alone.
TEST(BenchPane, WithoutALoadFileTheDesignFrequenciesAlone) {
  const std::string dir = subprocess::make_temp_dir();
  const auto r = subprocess::run({ZDESIGN_PROGRAM, "--bench", "--record", dir + "/rec"},
                                 "1\n50\n2\n14\n100,0\n15\n25,0\nY\nN\n14\nN\n",
                                 dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string pane;
  for (const auto& name : subprocess::list_dir(dir + "/rec")) {
    if (name.find("-bench.txt") != std::string::npos)
      pane = subprocess::read_file(dir + "/rec/" + name);
  }
  // 100 and 25 ohms on 50: |G| 1/3, VSWR 2, return loss 9.54 dB, mismatch loss 0.51 dB.
  EXPECT_EQ(pane,
            "NO SECTION KEPT, Z0 50 OHMS\n"
            "   MHZ   |G|   VSWR  RL DB  ML DB\n"
            "  14.000 0.333  2.000   9.54   0.51\n"
            "  15.000 0.333  2.000   9.54   0.51\n");
}

// --bench takes no value; a bad one is refused at start.
TEST(BenchPane, AValueIsRefusedAtStart) {
  const auto r = subprocess::run({ZDESIGN_PROGRAM, "--bench=1"}, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

}  // namespace
