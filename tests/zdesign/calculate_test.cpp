// Calculate mode: inductance and capacitance for a reactance, line length for an electrical
// length, the re-asked answers, the overflow mark, and a zero frequency that names its failure
// instead of showing a value. Expected values are worked by hand from X = 2 pi f L,
// X = 1 / (2 pi f C) and wavelength = 39.37 * 300 / f inches.
#include "zdesign/calculate.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/zdesign/dialog_fixture.h"
#include "zdesign/startup.h"

namespace {

using dialog::Script;
using session::row;

// Runs calculate mode alone on a fresh screen (as the section menu leaves it).
session::Result calculate(const Script& script) {
  return session::run(
      [](basrt::Console& con) {
        zdesign::Design d(con);
        zdesign::set_constants(d);
        zdesign::run_calculate_mode(d);
      },
      dialog::keys(script));
}

const char* const kKeyRequest = "PRESS ANY KEY TO RETURN TO MATCHING NETWORK MENU";

TEST(CalculateMode, ChoiceScreen) {
  const session::Result r = calculate({"1"});
  const std::string& s = r.screen(0);
  EXPECT_EQ(row(s, 1), "DO YOU WISH TO CALCULATE  (1) L-C VALUES");
  EXPECT_EQ(row(s, 2), "");
  EXPECT_EQ(row(s, 3), "                      OR  (2) LINE LENGTHS");
  EXPECT_EQ(row(s, 4), "");
  EXPECT_EQ(row(s, 5), "WHAT IS YOUR CHOICE (1 OR 2)?");
  // Two rows stay untouched before the first value question.
  EXPECT_EQ(row(r.screen(1), 6), "");
  EXPECT_EQ(row(r.screen(1), 8), "");
  EXPECT_EQ(row(r.screen(1), 9), "INPUT OPERATING FREQUENCY (MHZ)?");
}

TEST(CalculateMode, ChoiceOtherThanOneOrTwoIsAskedAgainOnTheNextLine) {
  const session::Result r = calculate({"3", "1.5", "0", "2"});
  EXPECT_EQ(row(r.screen(1), 6), "WHAT IS YOUR CHOICE (1 OR 2)?");
  EXPECT_EQ(row(r.screen(3), 8), "WHAT IS YOUR CHOICE (1 OR 2)?");
  EXPECT_EQ(row(r.screen(4), 12), "INPUT OPERATING FREQUENCY (MHZ)?");
}

TEST(CalculateMode, InductanceAndCapacitanceForAReactance) {
  // 100 / (2 pi 14) = 1.1368 uH; 1e6 / (2 pi 100 14) = 113.68 pF.
  const session::Result r = calculate({"1", "14", "100", ""});
  const session::Wait& done = r.waits.back();
  EXPECT_EQ(done.kind, basrt::WaitKind::kKey);
  EXPECT_EQ(row(done.text, 9), "INPUT OPERATING FREQUENCY (MHZ)? 14");
  EXPECT_EQ(row(done.text, 10), "INPUT DESIRED REACTANCE (OHMS)? 100");
  EXPECT_EQ(row(done.text, 11), "");
  EXPECT_EQ(row(done.text, 12), "USE INDUCTANCE OF     1.137 UH OR CAPACITANCE OF     113.68 PF");
  EXPECT_EQ(row(done.text, 13), "");
  EXPECT_EQ(row(done.text, 14), "FOR REACTANCE OF     100.00 OHMS AT    14.000 MHZ");
  EXPECT_EQ(row(done.text, 16), "");
  EXPECT_EQ(row(done.text, 17), kKeyRequest);
  EXPECT_EQ(r.status, 0);
}

TEST(CalculateMode, NegativeReactanceCountsAsItsSizeAndZeroIsAskedAgain) {
  // 50 / (2 pi 7) = 1.1368 uH; 1e6 / (2 pi 50 7) = 454.73 pF.
  const session::Result r = calculate({"1", "7", "0", "-50", ""});
  const std::string& s = r.waits.back().text;
  EXPECT_EQ(row(s, 10), "INPUT DESIRED REACTANCE (OHMS)? 0");
  EXPECT_EQ(row(s, 11), "INPUT DESIRED REACTANCE (OHMS)? -50");
  EXPECT_EQ(row(s, 13), "USE INDUCTANCE OF     1.137 UH OR CAPACITANCE OF     454.73 PF");
  EXPECT_EQ(row(s, 15), "FOR REACTANCE OF      50.00 OHMS AT     7.000 MHZ");
  EXPECT_EQ(row(s, 18), kKeyRequest);
}

TEST(CalculateMode, LineLengthForAnElectricalLength) {
  // 39.37 * 300 / 145 = 81.455 inches; a quarter of it at velocity factor 0.66 is 13.44.
  const session::Result r = calculate({"2", "145", "0.66", "90", ""});
  const std::string& s = r.waits.back().text;
  EXPECT_EQ(row(s, 9), "INPUT OPERATING FREQUENCY (MHZ)? 145");
  EXPECT_EQ(row(s, 10), "INPUT VELOCITY FACTOR OF YOUR LINE? 0.66");
  EXPECT_EQ(row(s, 11), "INPUT ELECTRICAL LENGTH DESIRED IN DEGREES (0-360)? 90");
  EXPECT_EQ(row(s, 13), "ONE WAVELENGTH IN AIR =    81.46 INCHES AT   145.000 MHZ");
  EXPECT_EQ(row(s, 15), " 90.00 DEGREES WITH VEL FACTOR OF  0.660 =     13.44 INCHES");
  EXPECT_EQ(row(s, 18), kKeyRequest);
}

TEST(CalculateMode, LengthsAtTheEndsOfTheRange) {
  struct Case {
    Script answers;
    int row;
    const char* text;
  };
  const Case cases[] = {
      // Outside 0 to 360 is asked again; 360 at velocity factor 1 is one wavelength.
      {{"2", "145", "1", "-1", "361", "360", ""},
       17,
       "360.00 DEGREES WITH VEL FACTOR OF  1.000 =     81.46 INCHES"},
      {{"2", "145", "1", "0", ""},
       15,
       "  0.00 DEGREES WITH VEL FACTOR OF  1.000 =      0.00 INCHES"},
      {{"2", "145", "0", "90", ""},
       15,
       " 90.00 DEGREES WITH VEL FACTOR OF  0.000 =      0.00 INCHES"},
      // 1181100 inches at 0.01 MHz overflows its field.
      {{"2", ".01", "1", "90", ""}, 13, "ONE WAVELENGTH IN AIR =%1181100  INCHES AT     0.010 MHZ"},
  };
  for (const Case& c : cases) {
    const session::Result r = calculate(c.answers);
    EXPECT_EQ(row(r.waits.back().text, c.row), c.text) << c.text;
  }
}

TEST(CalculateMode, ZeroFrequencyNamesTheFailureInPlaceOfTheResults) {
  struct Case {
    Script answers;
    int message_row;
  };
  for (const Case& c : {Case{{"1", "0", "100", ""}, 12}, Case{{"2", "0", "0.66", "90", ""}, 13}}) {
    const session::Result r = calculate(c.answers);
    const session::Wait& done = r.waits.back();
    EXPECT_EQ(done.kind, basrt::WaitKind::kKey);
    EXPECT_EQ(row(done.text, c.message_row), "DIVISION BY ZERO");
    EXPECT_EQ(row(done.text, c.message_row + 1), "");
    EXPECT_EQ(row(done.text, c.message_row + 2), "");
    EXPECT_EQ(row(done.text, c.message_row + 3), kKeyRequest);
    EXPECT_EQ(row(done.text, c.message_row + 4), "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(CalculateMode, ResultTooLargeForASingleIsAnOverflow) {
  // 39.37 * 300 / 1E-38 inches is far beyond the largest single.
  const session::Result r = calculate({"2", "1E-38", "1", "90", ""});
  EXPECT_EQ(row(r.waits.back().text, 13), "OVERFLOW");
  EXPECT_EQ(row(r.waits.back().text, 16), kKeyRequest);
}

}  // namespace
