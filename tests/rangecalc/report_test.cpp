// The result screen and the printed report of whole scripted calculations: the worked cases of
// the range computation, row by row on the screen and byte for byte on the paper.
#include <gtest/gtest.h>

#include "rangecalc/program.h"
#include "tests/rangecalc/script.h"

namespace {

using rangecalc_test::blanks;
using rangecalc_test::Calculation;
using rangecalc_test::result_screens;
using rangecalc_test::start_keys;

// Paper lines start with these seven blanks and screen rows do not. Both constants must stay above
// kWorked, whose entries are built from kMargin when the file's globals are initialized in order
// of definition.
const std::string kMargin = blanks(7);
const std::string kRule(39, '-');

struct WorkedCase {
  const char* name;
  Calculation keys;
  // Screen rows 14, 15, 17 and 18.
  std::string budget_row, free_space_row, outcome_row, second_row;
  // Printer lines 19, 21, 23 and 24 (counting from 1).
  std::string budget_line, free_space_line, outcome_line, second_line;
};

// Whatever is not passed keeps the defaults of Calculation: 125 MHz, no antenna gains and both
// heights at choice 1, which is 25 ft. The budget is then power minus sensitivity minus losses,
// for example 40 + 100 - 5 = 135 dB for BelowCurve.
Calculation vhf(std::string power, std::string sens, std::string coax = "0") {
  Calculation k;
  k.power = std::move(power);
  k.sens = std::move(sens);
  k.coax = std::move(coax);
  return k;
}

// The budget is 40 + 110 + 3 + 3 - 2 = 154 dB. At 150 MHz it is lowered by 20 log (150 / 125) to
// 152.42 dB before the curve is read, which gives 19.31 nautical miles between the points at 10
// and 25. The budget row still shows the 154 dB from before that step.
Calculation gains_case() {
  Calculation k = vhf("40", "-110", "2");
  k.freq = "150";
  k.gain_lower = "3";
  k.gain_upper = "3";
  return k;
}

// The budget is 40 + 107 + 6 + 6 - 3 = 156 dB. It falls between 135 dB at 120 nautical miles and
// 168 dB at 160, so the range is 120 + 21 * 40 / 33 = 145.45, shown as 145 and, in statute miles,
// 167.
Calculation uhf_case() {
  Calculation k;
  k.band = "U";
  k.freq = "300";
  k.power = "40";
  k.sens = "-107";
  k.gain_lower = "6";
  k.gain_upper = "6";
  k.coax = "3";
  k.lower = "3";  // 100 ft
  k.upper = "8";  // 10000 ft
  return k;
}

// Statute miles come from the unrounded range: in HalfGoesUp 17.5 * 1.151 = 20.14 gives 20,
// whereas the rounded 18 would give 21. The paper has one blank fewer than the screen after the
// outcome's colon, so with the margin of 7 its second line is indented by 30 instead of 24. Off
// the curve, the numbers shown are those of the end point that was passed.
const WorkedCase kWorked[] = {
    {"AtFirstPoint",
     vhf("40", "-100"),
     " 140.00 DB PATH",
     "FREE SPACE PATH =     1,130 MILES",
     "MAXIMUM EXPECTED RANGE:    12 MILES",
     blanks(24) + "   10 (NAUT MI)",
     kMargin + " 140.00 DB PATH",
     kMargin + "FREE SPACE PATH =     1,130 MILES",
     kMargin + "MAXIMUM EXPECTED RANGE:   12 MILES",
     blanks(30) + "   10 (NAUT MI)"},
    {"HalfGoesUp",
     vhf("40", "-110"),
     " 150.00 DB PATH",
     "FREE SPACE PATH =     3,573 MILES",
     "MAXIMUM EXPECTED RANGE:    20 MILES",
     blanks(24) + "   18 (NAUT MI)",
     kMargin + " 150.00 DB PATH",
     kMargin + "FREE SPACE PATH =     3,573 MILES",
     kMargin + "MAXIMUM EXPECTED RANGE:   20 MILES",
     blanks(30) + "   18 (NAUT MI)"},
    {"AboveReferenceFrequency",
     gains_case(),
     " 154.00 DB PATH",
     "FREE SPACE PATH =     4,720 MILES",
     "MAXIMUM EXPECTED RANGE:    22 MILES",
     blanks(24) + "   19 (NAUT MI)",
     kMargin + " 154.00 DB PATH",
     kMargin + "FREE SPACE PATH =     4,720 MILES",
     kMargin + "MAXIMUM EXPECTED RANGE:   22 MILES",
     blanks(30) + "   19 (NAUT MI)"},
    {"BelowCurve",
     vhf("40", "-100", "5"),
     " 135.00 DB PATH",
     "FREE SPACE PATH =       635 MILES",
     "RANGE NOT IN PROGRAM:  <  12 MILES",
     blanks(23) + "<  10 (NAUT MI)",
     kMargin + " 135.00 DB PATH",
     kMargin + "FREE SPACE PATH =       635 MILES",
     kMargin + "RANGE NOT IN PROGRAM: <  12 MILES",
     blanks(29) + "<  10 (NAUT MI)"},
    // About 20.1 million miles: eight digits do not fit grouped in "#,###,###" and print
    // ungrouped.
    {"AtLastPoint",
     vhf("50", "-175"),
     " 225.00 DB PATH",
     "FREE SPACE PATH =  20095088 MILES",
     "MAXIMUM EXPECTED RANGE:   391 MILES",
     blanks(24) + "  340 (NAUT MI)",
     kMargin + " 225.00 DB PATH",
     kMargin + "FREE SPACE PATH =  20095088 MILES",
     kMargin + "MAXIMUM EXPECTED RANGE:  391 MILES",
     blanks(30) + "  340 (NAUT MI)"},
    {"UhfHighOverLow",
     uhf_case(),
     " 156.00 DB PATH",
     "FREE SPACE PATH =     2,971 MILES",
     "MAXIMUM EXPECTED RANGE:   167 MILES",
     blanks(24) + "  145 (NAUT MI)",
     kMargin + " 156.00 DB PATH",
     kMargin + "FREE SPACE PATH =     2,971 MILES",
     kMargin + "MAXIMUM EXPECTED RANGE:  167 MILES",
     blanks(30) + "  145 (NAUT MI)"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WorkedCase. Without it a parameter of this type would be printed as raw bytes.
void PrintTo(const WorkedCase& w, std::ostream* os) {
  *os << w.name;
}

class WorkedTable : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedTable, ResultScreenAndPrintedReport) {
  const WorkedCase& w = GetParam();
  // The option prompt waits once after the calculation and again after "P", hence the two screens
  // expected below; "Q" then ends the run.
  const session::Result r = session::run(rangecalc::run_program, start_keys(w.keys) + "P\nQ\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 2u);
  // Both screens are compared with the same rows, so printing must leave the displayed result as
  // it was.
  for (const std::string& s : screens) {
    EXPECT_EQ(session::row(s, 13), "");
    EXPECT_EQ(session::row(s, 14), w.budget_row);
    EXPECT_EQ(session::row(s, 15), w.free_space_row);
    EXPECT_EQ(session::row(s, 16), "");
    EXPECT_EQ(session::row(s, 17), w.outcome_row);
    EXPECT_EQ(session::row(s, 18), w.second_row);
  }
  const auto lines = session::printer_lines(r.printer);
  // This has to be an ASSERT, since the fixed indices below would read past the end of a shorter
  // report.
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[18], w.budget_line);
  EXPECT_EQ(lines[20], w.free_space_line);
  EXPECT_EQ(lines[22], w.outcome_line);
  EXPECT_EQ(lines[23], w.second_line);
}

// The case name becomes part of the test name, so each name in kWorked must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(RangeComputation, WorkedTable, testing::ValuesIn(kWorked),
                         [](const testing::TestParamInfo<WorkedCase>& p) { return p.param.name; });

// The whole result screen and the whole printed report of the first worked case, under a title,
// are the case tests/rangecalc/cases/hilltop-to-valley.

TEST(PrintedReport, SuccessiveReportsFollowEachOtherAndShowChanges) {
  // Print, change the gains, print again: the second report shows the recomputed result.
  const session::Result r =
      session::run(rangecalc::run_program, start_keys(vhf("40", "-100")) + "P\nG\n5\n5\n0\nP\nQ\n");
  const auto lines = session::printer_lines(r.printer);
  // Two reports of 28 lines each, so 28 + n below is index n within the second one. The gains of 5
  // and 5 raise the budget from 140 to 150 dB, and the range becomes that of HalfGoesUp.
  ASSERT_EQ(lines.size(), 56u);
  EXPECT_EQ(lines[28], kMargin + kRule);
  EXPECT_EQ(lines[28 + 13], kMargin + "LOWER ANTENNA :   5.00 DBI @ 25 FT");
  EXPECT_EQ(lines[28 + 14], kMargin + "UPPER ANTENNA:    5.00 DBI @ 25 FT");
  EXPECT_EQ(lines[28 + 18], kMargin + " 150.00 DB PATH");
  EXPECT_EQ(lines[28 + 22], kMargin + "MAXIMUM EXPECTED RANGE:   20 MILES");
  EXPECT_EQ(lines[28 + 23], blanks(30) + "   18 (NAUT MI)");
}

TEST(PrintedReport, EmptyTitlePrintsTheLabelAlone) {
  Calculation k = vhf("40", "-100");
  // The empty title is still sent as a bare LF; leaving the answer out would shift every later
  // answer by one question.
  k.title = "";
  const session::Result r = session::run(rangecalc::run_program, start_keys(k) + "P\nQ\n");
  const auto lines = session::printer_lines(r.printer);
  ASSERT_GE(lines.size(), 4u);
  // The two blanks after the colon remain on the paper even with nothing to follow them.
  EXPECT_EQ(lines[3], kMargin + "TITLE:  ");
}

TEST(ResultScreen, BeyondTheCurveAndAFreeSpaceDistanceTooWideForItsField) {
  // The gains bring the budget to 50 + 175 + 20 + 20 = 265 dB, past the 225 dB at which this curve
  // ends, so the limits shown are its last point: 340 nautical and 391 statute miles.
  Calculation k = vhf("50", "-175");
  k.gain_lower = "20";
  k.gain_upper = "20";
  const session::Result r = session::run(rangecalc::run_program, start_keys(k) + "P\nQ\n");
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 2u);
  const std::string& s = screens[0];
  EXPECT_EQ(session::row(s, 14), " 265.00 DB PATH");
  // 2009508736 miles: ten digits overflow the nine positions; the free format follows the mark.
  EXPECT_EQ(session::row(s, 15), "FREE SPACE PATH = %2009508736  MILES");
  EXPECT_EQ(session::row(s, 17), "RANGE NOT IN PROGRAM:  > 391 MILES");
  EXPECT_EQ(session::row(s, 18), blanks(23) + "> 340 (NAUT MI)");
  // The two outcome texts exclude each other; this catches a screen that shows both.
  EXPECT_EQ(s.find("MAXIMUM EXPECTED RANGE"), std::string::npos);
  const auto lines = session::printer_lines(r.printer);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[20], kMargin + "FREE SPACE PATH = %2009508736  MILES");
  EXPECT_EQ(lines[22], kMargin + "RANGE NOT IN PROGRAM: > 391 MILES");
  EXPECT_EQ(lines[23], blanks(29) + "> 340 (NAUT MI)");
}

TEST(ResultScreen, BandLinesAndHeightsInFreeFormat) {
  Calculation k;
  k.band = "L";
  k.freq = "1600";
  // Height choice 15 is 100000 ft. It is expected without a comma, unlike the frequency, which is
  // grouped as 1,600.000.
  k.lower = "15";
  k.upper = "15";
  const session::Result r = session::run(rangecalc::run_program, start_keys(k) + "P\nQ\n");
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(session::row(screens[0], 1), "L-BAND PROPAGATION:  FREQ = 1,600.000 MHZ");
  EXPECT_EQ(session::row(screens[0], 9), "LOWER ANTENNA :   0.00 DBI @ 100000 FT");
  EXPECT_EQ(session::row(screens[0], 10), "UPPER ANTENNA :   0.00 DBI @ 100000 FT");
  const auto lines = session::printer_lines(r.printer);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[5], kMargin + "L-BAND PROPAGATION:  FREQ = 1,600.000 MHZ");
  EXPECT_EQ(lines[14], kMargin + "UPPER ANTENNA:    0.00 DBI @ 100000 FT");

  // The same calculation is reused with its heights unchanged. The lower-case letter must select
  // UHF just as "U" does.
  k.band = "u";
  k.freq = "300";
  const session::Result u = session::run(rangecalc::run_program, start_keys(k) + "Q\n");
  ASSERT_EQ(result_screens(u).size(), 1u);
  EXPECT_EQ(session::row(result_screens(u)[0], 1), "UHF PROPAGATION:  FREQ = 300.000 MHZ");
}

TEST(ResultScreen, PowerTooWideForItsPatternIsMarked) {
  const session::Result r =
      session::run(rangecalc::run_program, start_keys(vhf("-10", "-100")) + "Q\n");
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 1u);
  // The minus sign makes -10 three characters wide, and the percent sign marks the overflow. The
  // power itself is valid: -10 dBm is 0.0001 W, which shows as 0.00 in the next row.
  EXPECT_EQ(session::row(screens[0], 3), "TRANSMITTER POWER OUT:  %-10  DBM");
  EXPECT_EQ(session::row(screens[0], 4), blanks(19) + "      0.00 WATTS");
}

// --- arithmetic failures
// --------------------------------------------------------------------------

TEST(ComputationFailure, OverflowingBudgetShowsTheMessageAndTheMenuStillWorks) {
  Calculation k = vhf("40", "-100");
  // Each gain fits a single by itself, the largest being about 3.4E38, so both are accepted as
  // answers and only their sum of 6E38 overflows.
  k.gain_lower = "3E38";
  k.gain_upper = "3E38";
  // The path budget does not fit a single; after "G" with sound gains the result is back.
  const session::Result r =
      session::run(rangecalc::run_program, start_keys(k) + "P\nG\n0\n0\n0\nQ\n");
  ASSERT_EQ(r.status, 0);
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(session::row(screens[0], 12), "COAXIAL LINE LOSSES :   0.00 DB");
  EXPECT_EQ(session::row(screens[0], 13), "");
  // The message stands where the budget row would be, nothing computed later is shown, and the
  // closing rule moves up to row 16.
  EXPECT_EQ(session::row(screens[0], 14), "OVERFLOW");
  EXPECT_EQ(session::row(screens[0], 15), "");
  EXPECT_EQ(session::row(screens[0], 16), kRule);
  EXPECT_EQ(screens[0].find("DB PATH"), std::string::npos);
  EXPECT_EQ(session::row(screens[2], 14), " 140.00 DB PATH");
  EXPECT_EQ(session::row(screens[2], 17), "MAXIMUM EXPECTED RANGE:    12 MILES");

  const auto lines = session::printer_lines(r.printer);
  // Only the failed result was printed, because "P" comes before "G". The report is five lines
  // shorter than the usual 28, as it stops at the message.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[16], kMargin + "COAXIAL LINE LOSSES:   0.00 DB");
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], kMargin + "OVERFLOW");
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], kMargin + kRule);
}

TEST(ComputationFailure, FreeSpaceDistanceBeyondASingleKeepsTheBudgetLine) {
  Calculation k = vhf("40", "-100");
  k.gain_lower = "500";
  k.gain_upper = "500";
  // 1140 dB: the distance 10^(50...) miles cannot be stored.
  const session::Result r = session::run(rangecalc::run_program, start_keys(k) + "P\nQ\n");
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 2u);
  // The budget of 40 + 100 + 500 + 500 was stored before the next step failed, so it is kept and
  // the message takes the free-space row instead.
  EXPECT_EQ(session::row(screens[0], 14), "1140.00 DB PATH");
  EXPECT_EQ(session::row(screens[0], 15), "OVERFLOW");
  EXPECT_EQ(session::row(screens[0], 16), "");
  EXPECT_EQ(session::row(screens[0], 17), kRule);
  const auto lines = session::printer_lines(r.printer);
  // Two lines more than when the budget itself fails: the budget line and the blank line after it.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[18], kMargin + "1140.00 DB PATH");
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], kMargin + "OVERFLOW");
  EXPECT_EQ(lines[21], "");
  EXPECT_EQ(lines[22], kMargin + kRule);
}

}  // namespace
