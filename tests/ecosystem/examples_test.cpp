// The worked examples of examples/: each answer file runs its program to the normal end, and
// the screens show the results worked out independently (complex arithmetic on the line and
// L-network equations, in double precision).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/ecosystem/support.h"

namespace {

struct Example {
  std::string file;
  std::string program;
  std::vector<std::string> args = {};  // before --record
};

const std::string kAntenna = eco::kSourceDir + "/examples/measured-antenna.s1p";

const std::vector<Example> kExamples = {
    {"quarter-wave-transformer.txt", eco::kZdesign},
    {"l-network-14mhz.txt", eco::kZdesign},
    {"vhf-air-ground-dbm.txt", eco::kRangecalc},
    {"vhf-air-ground-watts.txt", eco::kRangecalc},
    {"measured-antenna.txt", eco::kZdesign, {"--load", kAntenna, "--load-at", "144,146,148"}},
};

subprocess::Outcome run_example(const Example& e, const std::string& dir) {
  const std::string keys = subprocess::read_file(eco::kSourceDir + "/examples/" + e.file);
  EXPECT_FALSE(keys.empty()) << e.file;
  std::vector<std::string> argv{e.program};
  argv.insert(argv.end(), e.args.begin(), e.args.end());
  argv.insert(argv.end(), {"--record", "rec"});
  return subprocess::run(argv, keys, dir);
}

// The last recorded screen whose first row is `title`.
std::vector<std::string> last_screen_titled(const std::string& rec, const std::string& title) {
  std::vector<std::string> found;
  for (const auto& name : eco::list_dir(rec)) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".txt") continue;
    const auto rows = eco::split_lines(subprocess::read_file(rec + "/" + name));
    if (!rows.empty() && rows[0] == title) found = rows;
  }
  return found;
}

TEST(Examples, EachRunsToTheNormalEnd) {
  for (const auto& e : kExamples) {
    const std::string dir = subprocess::make_temp_dir();
    const auto r = run_example(e, dir);
    EXPECT_EQ(r.status, 0) << e.file;
    EXPECT_EQ(r.err, "") << e.file;
    // Nothing is printed and nothing but the record is left in the directory.
    EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"rec"}) << e.file;
  }
}

TEST(Examples, TheQuarterWaveLineMatches100OhmsTo50AtItsDesignFrequency) {
  const std::string dir = subprocess::make_temp_dir();
  ASSERT_EQ(run_example(kExamples[0], dir).status, 0);
  const auto rows = last_screen_titled(dir + "/rec", "ADD SERIES TRANSMISSION LINE");
  ASSERT_GE(rows.size(), 10u);
  // 70.71-ohm line, 210.91 in, velocity factor 1: 83.57, 90.00 and 96.43 degrees; the input
  // impedance of the line terminated in 100 ohms is 50.314 - j3.959, 49.999 - j0.000 and
  // 50.314 + j3.958.
  EXPECT_EQ(rows[7], "       13.000          50.314          -3.959");
  EXPECT_EQ(rows[8].substr(0, 37), "       14.000          49.999        ");
  EXPECT_NE(rows[8].find("0.000"), std::string::npos);
  EXPECT_EQ(rows[9], "       15.000          50.314           3.958");
}

TEST(Examples, TheLNetworkBringsTwelveAndAHalfOhmsTo50) {
  const std::string dir = subprocess::make_temp_dir();
  ASSERT_EQ(run_example(kExamples[1], dir).status, 0);
  // 0.2461 uH in series: 12.5 + j21.648; then 393.8 pF across: 49.991 + j0.006.
  const auto series = last_screen_titled(dir + "/rec", "ADD SERIES INDUCTOR");
  ASSERT_GE(series.size(), 8u);
  EXPECT_EQ(series[7], "       14.000          12.500          21.648");
  const auto shunt = last_screen_titled(dir + "/rec", "ADD SHUNT CAPACITOR");
  ASSERT_GE(shunt.size(), 8u);
  EXPECT_EQ(shunt[7], "       14.000          49.991           0.006");
}

TEST(Examples, TheAirGroundLinkIsTheSameInBothUnitSystems) {
  // 10 W is 40 dBm and 1 uV is -107 dBm exactly: both entries end on the same result screen.
  const std::string dbm_dir = subprocess::make_temp_dir();
  const std::string watts_dir = subprocess::make_temp_dir();
  const auto dbm = run_example(kExamples[2], dbm_dir);
  const auto watts = run_example(kExamples[3], watts_dir);
  ASSERT_EQ(dbm.status, 0);
  ASSERT_EQ(watts.status, 0);
  EXPECT_EQ(dbm.out, watts.out);
  // The result screen as it stood at the option question.
  const auto names = eco::list_dir(dbm_dir + "/rec");
  ASSERT_FALSE(names.empty());
  const std::string result = subprocess::read_file(dbm_dir + "/rec/" + names.back());
  EXPECT_EQ(subprocess::read_file(watts_dir + "/rec/" + names.back()), result);
  for (const std::string text : {"VHF PROPAGATION:  FREQ = 125.000 MHZ",
                                 "40.0 DBM",
                                 "10.00 WATTS",
                                 "-107.00 DBM",
                                 "1.00 UV",
                                 "3.00 DBI @ 50 FT",
                                 "0.00 DBI @ 10000 FT",
                                 "2.00 DB",
                                 " 148.00 DB PATH",
                                 "YOUR CHOICE?"}) {
    EXPECT_NE(result.find(text), std::string::npos) << text;
  }
}

// --- every example printed: what was typed is what was read -------------------------------------

// The answers of an example, a line each.
std::vector<std::string> answers_of(const Example& e) {
  return eco::split_lines(subprocess::read_file(eco::kSourceDir + "/examples/" + e.file));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Runs the answers with a plain printer file and returns its lines.
std::vector<std::string> printed(const Example& e, const std::vector<std::string>& answers) {
  const std::string dir = subprocess::make_temp_dir();
  const auto r = subprocess::run({e.program, "--printer", "paper.prn"}, joined(answers), dir);
  EXPECT_EQ(r.status, 0) << e.file << ": " << r.err;
  return eco::printed_lines(subprocess::read_file(dir + "/paper.prn"));
}

// A title answer as typed: quotes, when there are any, enclose the whole text.
std::string typed_text(const std::string& answer) {
  if (answer.size() >= 2 && answer.front() == '"' && answer.back() == '"') {
    return answer.substr(1, answer.size() - 2);
  }
  return answer;
}

// rangecalc: the colour answer, the units answer, then the title; P before the final Q prints.
void expect_title_printed_as_typed(const Example& e) {
  auto answers = answers_of(e);
  ASSERT_GE(answers.size(), 4u) << e.file;
  ASSERT_EQ(answers.back(), "Q") << e.file;
  answers.insert(answers.end() - 1, "P");
  const std::string title = typed_text(answers[2]);
  bool found = false;
  for (const auto& line : printed(e, answers)) {
    if (line.rfind("       TITLE:  ", 0) != 0) continue;
    EXPECT_EQ(line.substr(15), title) << e.file;
    found = true;
  }
  EXPECT_TRUE(found) << e.file << ": no title printed";
}

// zdesign: the hardware answer, z0, the count, then a frequency and an "R,X" load for each; the
// answer after the satisfied Y is the print question, turned into Y. The printed review lists
// each frequency with its resistance and reactance.
void expect_loads_printed_as_typed(const Example& e) {
  auto answers = answers_of(e);
  ASSERT_GE(answers.size(), 6u) << e.file;
  const int count = std::stoi(answers[2]);
  const size_t satisfied = 3 + 2 * static_cast<size_t>(count);
  ASSERT_EQ(answers[satisfied], "Y") << e.file;
  answers[satisfied + 1] = "Y";
  std::vector<std::vector<double>> typed;
  for (int i = 0; i < count; ++i) {
    std::string load = answers[4 + 2 * static_cast<size_t>(i)];
    const size_t comma = load.find(',');
    ASSERT_NE(comma, std::string::npos) << e.file << ": " << load;
    typed.push_back({std::stod(answers[3 + 2 * static_cast<size_t>(i)]),
                     std::stod(load.substr(0, comma)),
                     std::stod(load.substr(comma + 1))});
  }
  std::vector<std::vector<double>> shown;
  bool in_table = false;
  for (const auto& line : printed(e, answers)) {
    if (line.find("FREQ (MHZ)") != std::string::npos) in_table = true;
    std::istringstream numbers(line);
    std::vector<double> row(3);
    if (in_table && numbers >> row[0] >> row[1] >> row[2]) shown.push_back(row);
  }
  EXPECT_EQ(shown, typed) << e.file;
}

TEST(Examples, EachPrintsWhatItsFileTypes) {
  for (const auto& e : kExamples) {
    if (!e.args.empty()) continue;  // its loads come from a file, not from the answers
    if (e.program == eco::kRangecalc) {
      expect_title_printed_as_typed(e);
    } else {
      expect_loads_printed_as_typed(e);
    }
  }
}

// The measured dipole of examples/measured-antenna.s1p, R = 68 (f / 143)^2 and
// X = 68 * 12 (f / 143 - 143 / f) ohms (f in MHz), matched at 146 MHz by 16.76 pF across and
// 0.04695 uH in series. Worked in double precision from that model: 1 / (1 / Z + j w C) + j w L is
// 38.778 + j7.224, 50.019 + j0.013 and 55.837 - j14.322 ohms at 144, 146 and 148 MHz. The file
// written by --touchstone holds the same.
TEST(Examples, TheMeasuredDipoleIsMatchedAt146MHzAndHandedOn) {
  const std::string dir = subprocess::make_temp_dir();
  const Example& e = kExamples[4];
  const std::string keys = subprocess::read_file(eco::kSourceDir + "/examples/" + e.file);
  const auto r = subprocess::run({e.program,
                                  "--load",
                                  kAntenna,
                                  "--load-at",
                                  "144,146,148",
                                  "--touchstone",
                                  "matched.s1p",
                                  "--record",
                                  "rec"},
                                 keys,
                                 dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = last_screen_titled(dir + "/rec", "ADD SERIES INDUCTOR");
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[7], "      144.000          38.778           7.224");
  EXPECT_EQ(rows[8], "      146.000          50.019           0.013");
  EXPECT_EQ(rows[9], "      148.000          55.837         -14.322");
  const std::string matched = subprocess::read_file(dir + "/matched.s1p");
  EXPECT_NE(matched.find("!    6 SHUNT  C: 16.76 PF\n!    2 SERIES L: 0.04695 UH\n"),
            std::string::npos)
      << matched;
}

}  // namespace
