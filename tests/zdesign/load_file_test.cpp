// A measured load as the design takes it: which frequencies a Touchstone file gives, the impedance
// between its frequencies, the refusals, and a session answered from a file that looks exactly
// like the same answers typed.
#include "rf/load_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "rf/number_text.h"
#include "tests/support/session.h"
#include "zdesign/program.h"

namespace {

using rf::LoadChoice;
using rf::LoadError;
using rf::LoadPoint;

LoadChoice choose(const std::string& text, const std::vector<double>& at = {},
                  const std::string& name = "ant.s1p") {
  return rf::choose_loads([&text] { return std::make_unique<std::istringstream>(text); }, name, at);
}

// Eleven frequencies from 100 to 200 MHz; the reflection coefficient alternates between j0.5
// (30 + j40 ohms) and 0.5 (150 ohms).
std::string eleven_points() {
  std::string text = "# MHz S RI R 50\n";
  for (int k = 0; k <= 10; ++k) {
    text += std::to_string(100 + 10 * k) + (k % 2 == 0 ? " 0 0.5\n" : " 0.5 0\n");
  }
  return text;
}

void expect_point(const LoadPoint& p, float freq_mhz, double r, double x) {
  EXPECT_FLOAT_EQ(p.freq_mhz, freq_mhz);
  EXPECT_NEAR(p.r_ohms, r, 1e-4);
  EXPECT_NEAR(p.x_ohms, x, 1e-4);
}

TEST(LoadFile, TakesEveryFrequencyOfASmallFile) {
  const auto c = choose("# MHz Z RI R 50\n14 1 -0.5\n21 0.5 0.25\n");
  ASSERT_EQ(c.points.size(), 2u);
  expect_point(c.points[0], 14, 50, -25);
  expect_point(c.points[1], 21, 25, 12.5);
  EXPECT_EQ(c.note, "");
}

// Halfway between j0.5 and 0.5 the reflection coefficient is 0.25 + j0.25, that is
// 50 (1.25 + j0.25) / (0.75 - j0.25) = 70 + j40 ohms (a straight line in the impedance would give
// 90 + j20). The frequencies keep the order asked for.
TEST(LoadFile, InterpolatesInTheReflectionCoefficientAtTheFrequenciesAsked) {
  const auto c = choose(eleven_points(), {105, 100, 200, 130});
  ASSERT_EQ(c.points.size(), 4u);
  expect_point(c.points[0], 105, 70, 40);
  expect_point(c.points[1], 100, 30, 40);
  expect_point(c.points[2], 200, 30, 40);
  expect_point(c.points[3], 130, 150, 0);
}

// Ten frequencies 100, 111.1, ... 200 MHz. At 111.1 MHz, 1/9 of the way from 110 (0.5) to 120
// (j0.5) MHz, the reflection coefficient is 0.5 - 0.5/9 + j0.5/9 = (4 + j0.5) / 9, that is
// 50 (13 + j0.5) / (5 - j0.5) = 128.2178 + j17.8218 ohms.
TEST(LoadFile, SpreadsTenFrequenciesOverALargeFileAndSaysSo) {
  const auto c = choose(eleven_points());
  ASSERT_EQ(c.points.size(), 10u);
  expect_point(c.points[0], 100, 30, 40);
  EXPECT_FLOAT_EQ(c.points[1].freq_mhz, static_cast<float>(100 + 100.0 / 9));
  EXPECT_NEAR(c.points[1].r_ohms, 128.21782, 1e-3);
  EXPECT_NEAR(c.points[1].x_ohms, 17.82178, 1e-3);
  expect_point(c.points[9], 200, 30, 40);
  EXPECT_EQ(c.note,
            "ant.s1p has 11 frequencies; the design takes ten spread evenly from 100 to 200 MHz "
            "(--load-at F1,F2,... chooses others)");
}

struct Refusal {
  const char* what;
  std::string text;
  std::vector<double> at;
  const char* message;
};

TEST(LoadFile, RefusesWithTheFileNameAndTheLine) {
  const Refusal refusals[] = {
      {"a fault of the file",
       "# MHz S RI R 50\n100 0 0.5\n90 0 0\n",
       {},
       "ant.s1p: line 3: the frequency 90 MHz does not increase"},
      {"an open at a frequency taken",
       "! open\n# MHz S RI R 50\n100 1 0\n",
       {},
       "ant.s1p: line 3: the impedance at 100 MHz is not finite"},
      {"an open asked for",
       eleven_points() + "210 1 0\n",
       {210},
       "ant.s1p: line 13: the impedance at 210 MHz is not finite"},
      {"a frequency too large for a single",
       "# MHz S RI R 50\n100 0 0.5\n1e300 0 0.5\n",
       {},
       "ant.s1p: line 3: the frequency 1e+300 MHz is too large for the design"},
      {"below the file",
       eleven_points(),
       {99.5},
       "--load-at 99.5 MHz lies outside the file's 100 to 200 MHz"},
      {"above the file", eleven_points(), {150, 201}, "--load-at 201 MHz lies outside"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    try {
      choose(r.text, r.at);
      ADD_FAILURE() << "not refused";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }
}

// A file read twice (the second time for the ten spread over its range) must read the same both
// times; a file rewritten in between is refused, never typed as loads it does not hold (the
// targets the second reading never reached would be 0.000 MHz, 0, 0).
TEST(LoadFile, ASecondReadingThatDoesNotMatchTheFirstIsRefused) {
  auto sweep = [](int n, const char* s) {
    std::string text = "# MHz S RI R 50\n";
    for (int k = 0; k < n; ++k) text += std::to_string(100 + k) + " " + s + "\n";
    return text;
  };
  struct Case {
    const char* what;
    std::string first, second;
    bool refused;
  };
  const Case cases[] = {
      {"the same file twice", sweep(31, "0 0.5"), sweep(31, "0 0.5"), false},
      {"31 frequencies, then 3", sweep(31, "0 0.5"), sweep(3, "0 0.5"), true},
      {"the same frequencies, other impedances", sweep(31, "0 0.5"), sweep(31, "0.5 0"), true},
      {"one frequency more", sweep(31, "0 0.5"), sweep(32, "0 0.5"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int opened = 0;
    const rf::StreamOpener open = [&]() -> std::unique_ptr<std::istream> {
      return std::make_unique<std::istringstream>(opened++ == 0 ? c.first : c.second);
    };
    try {
      const LoadChoice choice = rf::choose_loads(open, "ant.s1p", {});
      EXPECT_FALSE(c.refused) << "not refused";
      ASSERT_EQ(choice.points.size(), 10u);
      expect_point(choice.points[9], 130, 30, 40);
    } catch (const LoadError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      EXPECT_NE(std::string(e.what()).find("ant.s1p: the file changed while it was read"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(opened, 2);
  }
}

// A point at 0 Hz (a sweep from DC) is no design frequency: a series capacitor would divide by
// zero there. It is left out, and the ten are spread over the frequencies above it.
TEST(LoadFile, APointAtDcIsLeftOut) {
  const auto few = choose("# MHz Z RI R 50\n0 1 0\n14 1 -0.5\n21 0.5 0.25\n");
  ASSERT_EQ(few.points.size(), 2u);
  expect_point(few.points[0], 14, 50, -25);
  EXPECT_EQ(few.note,
            "ant.s1p: line 2: the design leaves out 0 Hz and takes the frequencies above it");
  // DC and ten more: all ten above it, none spread.
  std::string eleven = "# MHz S RI R 50\n0 0 0\n";
  for (int k = 1; k <= 10; ++k) eleven += std::to_string(10 * k) + " 0 0.5\n";
  const auto ten = choose(eleven);
  ASSERT_EQ(ten.points.size(), 10u);
  expect_point(ten.points[0], 10, 30, 40);
  expect_point(ten.points[9], 100, 30, 40);
  // DC and eleven more: spread from the first above 0, 10 + 100 k / 9 MHz.
  const auto spread = choose(eleven + "110 0 0.5\n");
  ASSERT_EQ(spread.points.size(), 10u);
  EXPECT_FLOAT_EQ(spread.points[0].freq_mhz, 10);
  EXPECT_FLOAT_EQ(spread.points[1].freq_mhz, static_cast<float>(10 + 100.0 / 9));
  EXPECT_FLOAT_EQ(spread.points[9].freq_mhz, 110);
  EXPECT_NE(spread.note.find("spread evenly from 10 to 110 MHz"), std::string::npos) << spread.note;
  try {
    choose("# MHz S RI R 50\n0 0 0.5\n");
    ADD_FAILURE() << "DC alone not refused";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(), "ant.s1p: line 2: no frequency above 0 Hz for the design");
  }
}

TEST(LoadFile, ReadsTheFrequencyList) {
  std::string why;
  EXPECT_EQ(rf::parse_frequency_list("144,146.5,1e3", why),
            (std::vector<double>{144, 146.5, 1000}));
  for (const char* bad : {"",
                          "144,",
                          "a",
                          "144;146",
                          "0",
                          "-5",
                          "1,2,3,4,5,6,7,8,9,10,11",
                          "144,144.000001",
                          "1e-50"}) {
    EXPECT_EQ(rf::parse_frequency_list(bad, why), std::nullopt) << bad;
    EXPECT_NE(why.find("--load-at"), std::string::npos);
  }
}

// The answers are the shortest texts that the line input reads back to the same single.
TEST(LoadFile, TypesTheCountThenEachFrequencyAndLoad) {
  EXPECT_EQ(rf::load_entry_lines({{14.2f, 50, -25}, {145, 12.5f, 1e-5f}}),
            (std::vector<std::string>{"2", "14.2", "50,-25", "145", "12.5,1E-05"}));
  EXPECT_EQ(rf::typed_number(0.1f), "0.1");
  EXPECT_EQ(rf::typed_number(3.4028235e38f), "3.4028235E+38");
}

// The same design typed and answered from a file: every screen at every wait, the printed copy of
// the review and the last screen are the same.
TEST(LoadFile, ASessionFromAFileLooksExactlyLikeTheSameAnswersTyped) {
  const auto choice = choose("# MHz Z RI R 50\n14 1 -0.5\n21.5 0.5 0.25\n145 2 0\n");
  zdesign::ProgramSettings settings;
  settings.load_lines = rf::load_entry_lines(choice.points);
  // Hardware 1, z0 50, [the loads], satisfied, printed, a series inductor of 0.25 uH kept, then a
  // second design typed by hand, which the file does not answer.
  const std::string before = "1\n50\n";
  const std::string loads = "3\n14\n50,-25\n21.5\n25,12.5\n145\n100,0\n";
  const std::string after = "Y\nY\n2\n0.25\n1\n14\nY\n75\n1\n7\n10,1\nY\nN\n14\nN\n";
  const auto typed = session::run(zdesign::run_program, before + loads + after);
  const auto fed = session::run(
      [&settings](basrt::Console& c) { zdesign::run_program_with(c, settings); }, before + after);
  ASSERT_EQ(typed.status, 0) << typed.errors;
  ASSERT_EQ(fed.status, 0) << fed.errors;
  ASSERT_EQ(fed.waits.size(), typed.waits.size());
  for (size_t i = 0; i < typed.waits.size(); ++i) {
    EXPECT_EQ(fed.waits[i].text, typed.waits[i].text) << "wait " << i;
  }
  EXPECT_EQ(fed.printer, typed.printer);
  EXPECT_EQ(fed.final_text, typed.final_text);
  // The review table of the first design, at the satisfied question.
  EXPECT_EQ(session::row(typed.screen(9), 8), "      145.000         100.000           0.000");
}

}  // namespace
