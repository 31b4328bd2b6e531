// The zdesign dialog as a whole: start-up, load entry and review, the section menu and its
// dispatch, the iteration menu (keep, print, discard, re-ask, chart choices), run another and
// good-bye, and the reaction to a failing section. Most cases run the dialog with stand-in
// sections (dialog_fixture.h) so that the flow is seen alone; a few run the program's own.
#include <gtest/gtest.h>

#include <string>

#include "tests/zdesign/dialog_fixture.h"
#include "zdesign/iteration.h"

namespace {

using dialog::Script;
using session::cells;
using session::row;

std::string padded(std::string text, size_t width = 79) {
  text.resize(width, ' ');
  return text;
}

std::string right(const std::string& text, size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

// A screen row as session::row gives it: trailing blanks dropped.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The printer bytes of one screen copy of the given rows.
std::string screen_copy_bytes(const std::vector<std::string>& rows) {
  std::string bytes = "\x1B@\r\n";
  for (const std::string& r : rows) bytes += padded(r) + "\r\n";
  return bytes + "\r\n\r\n";
}

const char* const kHeading = "     FREQ (MHZ)        RS (OHMS)       XS (OHMS)";

// --- start-up --------------------------------------------------------------------------------

TEST(StartUp, TitleScreenAndHardwareMenuStandOnTheirRows) {
  const dialog::Run run = dialog::run_with_stand_ins({"1", "50"});
  const std::string& s = run.at(0);
  EXPECT_EQ(row(s, 1), "");
  EXPECT_EQ(cells(s, 2, 1, 15), padded("", 14) + "Z");  // title one zone across
  EXPECT_EQ(cells(s, 4, 15, 39), "          FOR THE IBM-PC OR COMPATIBLES");
  EXPECT_EQ(cells(s, 4, 1, 24), padded("", 24));
  EXPECT_NE(row(s, 6).substr(14), "");            // version line from column 15
  EXPECT_EQ(cells(s, 8, 1, 28), padded("", 28));  // credit lines two zones across
  EXPECT_NE(cells(s, 8, 29, 1), " ");
  EXPECT_NE(cells(s, 10, 29, 1), " ");
  for (int r : {3, 5, 7, 9, 11}) EXPECT_EQ(row(s, r), "") << "row " << r;
  EXPECT_EQ(row(s, 17), "SELECT YOUR HARDWARE CONFIGURATION FROM THE FOLLOWING MENU:");
  EXPECT_EQ(row(s, 18), "");
  EXPECT_EQ(row(s, 19), "     1 --> TEXT ONLY (SUCH AS MONOCHROME TEXT CARD)");
  EXPECT_EQ(row(s, 20), "");
  EXPECT_EQ(row(s, 21), "     2 --> IBM COLOR/GRAPHICS EMULATION--CGA");
  EXPECT_EQ(row(s, 22), "           (YOU CAN PLOT GRAPHICS FROM BASIC)");
  EXPECT_EQ(row(s, 23), "?");
}

TEST(StartUp, HardwareAnswersOtherThanOneOrTwoAreReadAgainOnTheNextLine) {
  const dialog::Run run = dialog::run_with_stand_ins({"1.5", "0", "3", "1", "50"});
  EXPECT_EQ(row(run.at(1), 23), "? 1.5");
  EXPECT_EQ(row(run.at(1), 24), "?");
  EXPECT_EQ(row(run.at(3), 22), "? 0");
  EXPECT_EQ(row(run.at(3), 23), "? 3");
  EXPECT_EQ(row(run.at(3), 24), "?");
  // Then the screen is cleared and the first design begins on row 2.
  const std::string& z0 = run.at(4);
  EXPECT_EQ(row(z0, 1), "");
  EXPECT_EQ(row(z0, 2), "WHAT IS THE CHARACTERISTIC IMPEDANCE (IN OHMS)?");
  EXPECT_EQ(row(z0, 17), "");
  EXPECT_EQ(run.calls.charts, 0);
}

TEST(StartUp, GraphicsHardwareDrawsTheChartOnce) {
  const dialog::Run run = dialog::run_with_stand_ins({"2",
                                                      "50",
                                                      "1",
                                                      "14",
                                                      "50,0",
                                                      "Y",
                                                      "N",
                                                      "N",
                                                      "14",
                                                      "Y",
                                                      "50",
                                                      "1",
                                                      "7",
                                                      "50,0",
                                                      "Y",
                                                      "N",
                                                      "N",
                                                      "14",
                                                      "N"});
  EXPECT_EQ(run.calls.charts, 1);
  EXPECT_EQ(run.result.status, 0);
}

// --- load entry --------------------------------------------------------------------------------

TEST(LoadEntry, QuestionsFollowEachOtherWithBlankRowsAroundTheCount) {
  const dialog::Run run = dialog::run_with_stand_ins({"1", "50", "2", "14.2", "50,-25", "145"});
  const std::string& s = run.at(6);
  EXPECT_EQ(row(s, 2), "WHAT IS THE CHARACTERISTIC IMPEDANCE (IN OHMS)? 50");
  EXPECT_EQ(row(s, 3), "");
  EXPECT_EQ(row(s, 4), "HOW MANY FREQUENCIES (1-10)? 2");
  EXPECT_EQ(row(s, 5), "");
  EXPECT_EQ(row(s, 6), "INPUT FREQUENCY 1 IN MHZ? 14.2");
  // The stored single of 14.2 in the free number format.
  EXPECT_EQ(row(s, 7), "INPUT RS, XS  OF LOAD AT  14.19999980926514 MHZ? 50,-25");
  EXPECT_EQ(row(s, 8), "INPUT FREQUENCY 2 IN MHZ? 145");
  EXPECT_EQ(row(s, 9), "INPUT RS, XS  OF LOAD AT  145 MHZ?");
}

TEST(LoadEntry, CountsOutsideOneToTenAreAskedAgainBelowABlankLine) {
  for (const char* bad : {"0", "11", "0.9", "10.1", "X"}) {
    const dialog::Run run = dialog::run_with_stand_ins({"1", "50", bad, "1"});
    const std::string& s = run.at(3);
    EXPECT_EQ(row(s, 4), std::string("HOW MANY FREQUENCIES (1-10)? ") + bad) << bad;
    EXPECT_EQ(row(s, 5), "") << bad;
    EXPECT_EQ(row(s, 6), "") << bad;
    EXPECT_EQ(row(s, 7), "HOW MANY FREQUENCIES (1-10)?") << bad;
  }
}

TEST(LoadEntry, FractionalCountsActAsTheirWholePart) {
  struct Case {
    const char* count;
    int frequencies;
  };
  for (const Case c : {Case{"1", 1}, Case{"1.9", 1}, Case{"2.5", 2}, Case{"10", 10}}) {
    Script script{"1", "50", c.count};
    for (int i = 1; i <= c.frequencies; ++i) {
      script.push_back(std::to_string(i));
      script.push_back("50," + std::to_string(i));
    }
    script.push_back("Y");  // the review: the satisfied question comes next
    const dialog::Run run = dialog::run_with_stand_ins(script);
    const std::string& review = run.at(3 + 2 * c.frequencies);
    EXPECT_EQ(row(review, 18), "ARE YOU SATISFIED (Y=YES)?") << c.count;
    for (int i = 1; i <= c.frequencies; ++i) {
      EXPECT_EQ(cells(review, 5 + i, 5, 9), right(std::to_string(i) + ".000", 9)) << c.count;
    }
    EXPECT_EQ(row(review, 6 + c.frequencies), "") << c.count;
    EXPECT_EQ(run.design.r_new[1], 50) << c.count;
    EXPECT_EQ(run.design.x_new[c.frequencies], static_cast<float>(c.frequencies)) << c.count;
  }
}

// --- load review -------------------------------------------------------------------------------

TEST(LoadReview, TableListsEachLoadInNineColumnFields) {
  const dialog::Run run =
      dialog::run_with_stand_ins({"1", "50", "2", "145", "50,-25", "14.2", "100000,-1", "N"});
  const std::string& s = run.at(7);
  EXPECT_EQ(row(s, 1), "");
  EXPECT_EQ(row(s, 2), "     THESE WERE YOUR LOAD IMPEDANCE INPUTS:");
  EXPECT_EQ(row(s, 3), "");
  EXPECT_EQ(row(s, 4), kHeading);
  EXPECT_EQ(row(s, 5), "");
  EXPECT_EQ(row(s, 6), "      145.000          50.000         -25.000");
  EXPECT_EQ(cells(s, 7, 5, 9), "   14.200");
  EXPECT_EQ(cells(s, 7, 21, 8), "%100000 ");  // too large for its field: the overflow mark
  EXPECT_EQ(row(s, 18), "ARE YOU SATISFIED (Y=YES)?");
}

TEST(LoadReview, AnythingButYAsksTheCountAndEveryLoadAgainWithZ0Kept) {
  for (const char* no : {"N", "YES", "", "n"}) {
    const dialog::Run run = dialog::run_with_stand_ins(
        {"1", "75", "1", "14", "50,-25", no, "1", "7", "20,5", "Y", "N", "14", "N"});
    const std::string& again = run.at(6);
    // The table stays; the count question comes below the answer after a blank line.
    EXPECT_EQ(row(again, 4), kHeading) << no;
    EXPECT_EQ(row(again, 18), trimmed(std::string("ARE YOU SATISFIED (Y=YES)? ") + no)) << no;
    EXPECT_EQ(row(again, 20), "HOW MANY FREQUENCIES (1-10)?") << no;
    EXPECT_EQ(row(run.at(9), 6), "        7.000          20.000           5.000") << no;
    EXPECT_EQ(run.design.z0, 75) << no;
    EXPECT_EQ(run.design.r_cur[1], 20) << no;
    EXPECT_EQ(run.result.status, 0) << no;
  }
}

TEST(LoadReview, YesOffersThePrintOnRow19AndPrintsTheReviewRows) {
  const dialog::Run run = dialog::run_with_stand_ins(
      {"1", "50", "2.5", "145", "50,-25", "14.2", "10", "y", "Y", "14", "N"});
  EXPECT_EQ(row(run.at(8), 19), "PRINT LOAD VALUES ON PRINTER (Y=YES)?");
  // Rows 1 to freq_count + 7 (2.5 + 7: nine rows), the questions of rows 18 and 19 not among them.
  EXPECT_EQ(run.result.printer,
            screen_copy_bytes({"",
                               "     THESE WERE YOUR LOAD IMPEDANCE INPUTS:",
                               "",
                               kHeading,
                               "",
                               "      145.000          50.000         -25.000",
                               "       14.200          10.000           0.000",
                               "",
                               ""}));
}

TEST(LoadReview, NotPrintingSendsNothing) {
  const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({"14", "N"}));
  EXPECT_EQ(run.result.printer, "");
}

// --- section menu ------------------------------------------------------------------------------

TEST(SectionMenu, MenuRowsAndQuestion) {
  const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design());
  const std::string& s = run.at(7);
  const char* const expected[] = {
      "   CHOOSE TYPE OF MATCHING SECTION",
      "",
      "",
      " 1 SERIES C",
      " 2 SERIES L",
      " 3 SERIES TUNED (SERIES L-C)",
      " 4 SERIES TUNED (PARALLEL L-C)",
      " 5 SERIES TRANSMISSION LINE",
      " 6 SHUNT  C",
      " 7 SHUNT  L",
      " 8 SHUNT  TUNED (SERIES L-C)",
      " 9 SHUNT  TUNED (PARALLEL L-C)",
      "10 SHUNT  TRANSMISSION LINE",
      "11 TRANSFORMER",
      "12 SERIES R",
      "13 SHUNT  R",
      "",
      "14 STOP ADDING SECTIONS",
      "",
      "15 CALCULATE MODE (L-C-LINE VALUES)",
      "",
      "WHAT IS YOUR CHOICE (1-15)?",
      "",
  };
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(row(s, r), expected[r - 1]) << "row " << r;
}

TEST(SectionMenu, ChoicesOutsideOneToFifteenAreAskedAgainOnTheNextLine) {
  const dialog::Run run =
      dialog::run_with_stand_ins(dialog::text_only_design({"0.5", "15.5", "1"}));
  EXPECT_EQ(row(run.at(8), 22), "WHAT IS YOUR CHOICE (1-15)? 0.5");
  EXPECT_EQ(row(run.at(8), 23), "WHAT IS YOUR CHOICE (1-15)?");
  EXPECT_EQ(row(run.at(9), 24), "WHAT IS YOUR CHOICE (1-15)?");
  EXPECT_EQ(row(run.at(9), 4), " 1 SERIES C");  // the menu is not printed again
  EXPECT_EQ(run.calls.sections, std::vector<int>{1});
}

TEST(SectionMenu, ChoiceIsTakenToTheNearestWholeNumberHalvesToEven) {
  struct Case {
    const char* answer;
    int section;
  };
  for (const Case c : {Case{"1", 1},
                       Case{"1.5", 2},
                       Case{"2.5", 2},
                       Case{"2.6", 3},
                       Case{"12.5", 12},
                       Case{"13.4", 13},
                       Case{"13", 13}}) {
    const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({c.answer}));
    EXPECT_EQ(run.calls.sections, std::vector<int>{c.section}) << c.answer;
    EXPECT_EQ(row(run.at(8), 1), "FAKE SECTION " + std::to_string(c.section)) << c.answer;
  }
}

TEST(SectionMenu, FourteenAndFifteenLeadToRunAgainAndCalculateMode) {
  struct Case {
    const char* answer;
    const char* first_row;
  };
  for (const Case c : {Case{"13.5", "WANT TO RUN ANOTHER ONE?"},
                       Case{"14", "WANT TO RUN ANOTHER ONE?"},
                       Case{"14.5", "WANT TO RUN ANOTHER ONE?"},
                       Case{"14.6", "DO YOU WISH TO CALCULATE  (1) L-C VALUES"},
                       Case{"15", "DO YOU WISH TO CALCULATE  (1) L-C VALUES"}}) {
    const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({c.answer}));
    EXPECT_EQ(row(run.at(8), 1), c.first_row) << c.answer;
    EXPECT_TRUE(run.calls.sections.empty()) << c.answer;
  }
}

TEST(SectionMenu, DispatchReachesTheProgramsOwnSections) {
  struct Case {
    const char* answer;
    const char* title;
  };
  for (const Case c : {Case{"1", "ADD SERIES CAPACITOR"},
                       Case{"1.5", "ADD SERIES INDUCTOR"},
                       Case{"2.5", "ADD SERIES INDUCTOR"},
                       Case{"12.5", "ADD SERIES RESISTOR"},
                       Case{"13", "ADD SHUNT RESISTOR"}}) {
    const dialog::Run run = dialog::run_program(dialog::text_only_design({c.answer}));
    EXPECT_EQ(row(run.at(8), 1), c.title) << c.answer;
  }
}

TEST(SectionMenu, CalculateModeReturnsToTheMenuWithTheDesignUntouched) {
  const dialog::Run run =
      dialog::run_with_stand_ins(dialog::text_only_design({"14.6", "1", "14", "100", "", "1"}));
  EXPECT_EQ(row(run.at(12), 22), "WHAT IS YOUR CHOICE (1-15)?");
  EXPECT_EQ(row(run.at(12), 1), "   CHOOSE TYPE OF MATCHING SECTION");
  ASSERT_EQ(run.calls.seen.size(), 1u);
  EXPECT_EQ(run.calls.seen[0][0], 50);
  EXPECT_EQ(run.calls.seen[0][1], -25);
}

// --- iteration table and menu ------------------------------------------------------------------

TEST(IterationMenu, TableUnderTheSectionAndTextOnlyMenuOnRows18To20) {
  const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({"1", "10"}));
  const std::string& s = run.at(9);
  EXPECT_EQ(row(s, 1), "FAKE SECTION 1");
  EXPECT_EQ(row(s, 2), "HOW MUCH? 10");
  EXPECT_EQ(row(s, 6), kHeading);
  EXPECT_EQ(row(s, 7), "");
  EXPECT_EQ(row(s, 8), "       14.000          60.000         -35.000");
  EXPECT_EQ(row(s, 9), "");
  EXPECT_EQ(row(s, 18), "1 --> GOOD VALUE:  KEEP & PROCEED");
  EXPECT_EQ(row(s, 19), "2 --> PRINT LATEST ITERATION & VALUES ON PRINTER");
  EXPECT_EQ(row(s, 20), "3 --> BAD VALUE:  DISCARD & TRY A NEW CIRCUIT");
  EXPECT_EQ(row(s, 21), "?");
  EXPECT_EQ(row(s, 22), "");
}

TEST(IterationMenu, ProgramsOwnSectionIsListedInTheTable) {
  // A series inductor of 1 uH at 10 MHz adds 2 pi 10 = 62.832 ohms.
  const dialog::Run run = dialog::run_program({"1", "50", "1", "10", "50,0", "Y", "N", "1.5", "1"});
  const std::string& s = run.at(9);
  EXPECT_EQ(row(s, 1), "ADD SERIES INDUCTOR");
  EXPECT_EQ(row(s, 2), "WHAT IS VALUE (IN UH)? 1");
  EXPECT_EQ(row(s, 6), kHeading);
  EXPECT_EQ(row(s, 8), "       10.000          50.000          62.832");
  EXPECT_EQ(row(s, 21), "?");
}

TEST(IterationMenu, TextOnlyAsksChartChoicesAndFractionsAgainOnTheNextLine) {
  const dialog::Run run = dialog::run_with_stand_ins(
      dialog::text_only_design({"1", "10", "4", "5", "6", "1.5", "0", "7", "3", "14", "N"}));
  EXPECT_EQ(row(run.at(10), 22), "?");
  EXPECT_EQ(row(run.at(11), 23), "?");
  EXPECT_EQ(row(run.at(12), 23), "? 6");
  EXPECT_EQ(row(run.at(12), 24), "?");
  EXPECT_EQ(row(run.at(13), 23), "? 1.5");  // the screen scrolls from here on
  EXPECT_EQ(row(run.at(13), 24), "?");
  EXPECT_TRUE(run.calls.plots.empty());
  EXPECT_EQ(run.calls.vswr_circles, 0);
  EXPECT_EQ(row(run.at(16), 1), "   CHOOSE TYPE OF MATCHING SECTION");  // 3 discards
  EXPECT_EQ(run.result.status, 0);
}

TEST(IterationMenu, KeepThenDiscardLeavesTheKeptImpedances) {
  const dialog::Run run = dialog::run_with_stand_ins(
      dialog::text_only_design({"1", "10", "1", "2", "5", "3", "3", "1", "3", "14", "N"}));
  // Section 2 starts from the kept trial; after its discard, section 3 starts from it again.
  ASSERT_EQ(run.calls.seen.size(), 3u);
  EXPECT_EQ(run.calls.seen[0], (std::array<float, 2>{50, -25}));
  EXPECT_EQ(run.calls.seen[1], (std::array<float, 2>{60, -35}));
  EXPECT_EQ(run.calls.seen[2], (std::array<float, 2>{60, -35}));
  EXPECT_EQ(run.design.r_cur[1], 60);
  EXPECT_EQ(run.design.x_cur[1], -35);
  EXPECT_EQ(run.design.r_new[1], 61);  // the discarded trial stays in r_new only
  // The keep shows its notice for 2 seconds before the section menu.
  EXPECT_EQ(run.result.waits[10].machine.clock_us - run.result.waits[9].machine.clock_us, 2000000u);
  EXPECT_EQ(row(run.at(10), 1), "   CHOOSE TYPE OF MATCHING SECTION");
}

TEST(IterationMenu, KeepCopiesEveryFrequencyOfAFractionalCount) {
  const dialog::Run run = dialog::run_with_stand_ins(
      {"1", "50", "2.5", "1", "10,1", "2", "20,2", "Y", "N", "1", "5", "1", "14", "N"});
  EXPECT_EQ(run.design.r_cur[1], 15);
  EXPECT_EQ(run.design.r_cur[2], 25);
  EXPECT_EQ(run.design.x_cur[2], -3);
  EXPECT_EQ(run.design.r_cur[3], 0);  // never part of the design
}

TEST(IterationMenu, PrintSendsTitleAnswersAndTableAndAsksAgain) {
  const dialog::Run run =
      dialog::run_with_stand_ins(dialog::text_only_design({"1", "10", "2", "2", "3", "14", "N"}));
  const std::string copy = screen_copy_bytes({"FAKE SECTION 1",
                                              "HOW MUCH? 10",
                                              "",
                                              "",
                                              "",
                                              kHeading,
                                              "",
                                              "       14.000          60.000         -35.000"});
  EXPECT_EQ(run.result.printer, copy + copy);
  // The menu is printed again over the old one and the question returns to row 21.
  const session::Wait& again = run.result.waits[11];
  EXPECT_EQ(row(again.text, 18), "1 --> GOOD VALUE:  KEEP & PROCEED");
  EXPECT_EQ(again.machine.cursor.row, 21);
  EXPECT_EQ(again.machine.cursor.col, 3);
  EXPECT_EQ(run.design.r_cur[1], 50);  // printing decides nothing
}

TEST(IterationMenu, TenFrequenciesFillRows8To17AndPrintSeventeenRows) {
  Script script{"1", "50", "10"};
  for (int i = 1; i <= 10; ++i) {
    script.push_back(std::to_string(i));
    script.push_back("50,0");
  }
  const dialog::Run run =
      dialog::run_with_stand_ins(dialog::joined(script, {"Y", "Y", "1", "0", "2", "3", "14", "N"}));
  const std::string& s = run.at(23);
  EXPECT_EQ(row(s, 15), "       10.000          50.000           0.000");  // review ends on 15
  const std::string& table = run.at(27);
  EXPECT_EQ(row(table, 8), "        1.000          50.000           0.000");
  EXPECT_EQ(row(table, 17), "       10.000          50.000           0.000");
  EXPECT_EQ(row(table, 18), "1 --> GOOD VALUE:  KEEP & PROCEED");
  const std::vector<std::string> lines = session::printer_lines(run.result.printer);
  ASSERT_EQ(lines.size(), 2u * (1 + 17 + 2));
  EXPECT_EQ(lines[20], "\x1B@");
  EXPECT_EQ(lines[20 + 17], padded("       10.000          50.000           0.000"));
  EXPECT_EQ(lines[20 + 18], "");
}

TEST(IterationMenu, GraphicsMenuAndChartChoices) {
  const dialog::Run run = dialog::run_with_stand_ins({"2",
                                                      "50",
                                                      "1",
                                                      "14",
                                                      "50,-25",
                                                      "Y",
                                                      "N",
                                                      "N",
                                                      "1",
                                                      "10",
                                                      "4",
                                                      "4.5",
                                                      "5",
                                                      "6",
                                                      "1",
                                                      "14",
                                                      "N"});
  const std::string& s = run.at(10);
  EXPECT_EQ(row(s, 20), "3 --> BAD VALUE:  DISCARD & TRY A NEW CIRCUIT");
  EXPECT_EQ(row(s, 21), "4 --> PLOT ON CLEAN CHART");
  EXPECT_EQ(row(s, 22), "5 --> PLOT ON LAST CHART");
  EXPECT_EQ(row(s, 23), "6 --> PLOT CONSTANT VSWR CIRCLES" + std::string(18, ' ') + "?");
  EXPECT_EQ(row(run.at(12), 24), "?");  // 4.5 is asked again on the next line
  // Each chart choice shows the table and the menu again.
  EXPECT_EQ(row(run.at(11), 8), "       14.000          60.000         -35.000");
  EXPECT_EQ(run.calls.plots, (std::vector<float>{4, 5}));
  EXPECT_EQ(run.calls.plotted[0], (std::array<float, 2>{60, -35}));
  EXPECT_EQ(run.calls.vswr_circles, 1);
  EXPECT_EQ(run.design.r_cur[1], 60);
  EXPECT_EQ(run.result.status, 0);
}

TEST(IterationMenu, TableNeverReadsPastTheTenFrequenciesTheArraysHold) {
  // The dialog keeps the count within 1..10; a larger one must still stop at the arrays' end.
  const session::Result r = session::run(
      [](basrt::Console& con) {
        zdesign::Design d(con);
        d.cursor_down_text = "\x1F";
        d.freq_count = 12;
        for (int i = 1; i <= 10; ++i) d.freq_mhz[static_cast<size_t>(i)] = static_cast<float>(i);
        zdesign::show_iteration_table(d);
      },
      "");
  EXPECT_EQ(row(r.final_text, 17), "       10.000           0.000           0.000");
  EXPECT_EQ(row(r.final_text, 18), "");
  EXPECT_EQ(r.final_machine.cursor.row, 18);
}

// --- plot of the load --------------------------------------------------------------------------

TEST(PlotLoad, GraphicsAsksAndPlotsTheLoadOnTheLastChart) {
  const dialog::Run run =
      dialog::run_with_stand_ins({"2", "50", "1", "14", "50,-25", "Y", "N", "Y", "14", "N"});
  EXPECT_EQ(row(run.at(7), 20), "PLOT LOAD IMPEDANCE (Y=YES)?");
  EXPECT_EQ(run.calls.plots, std::vector<float>{0});  // iteration_choice is not yet 4
  EXPECT_EQ(run.calls.plotted[0], (std::array<float, 2>{50, -25}));
}

TEST(PlotLoad, TextOnlyNeverAsks) {
  const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design());
  EXPECT_EQ(row(run.at(7), 22), "WHAT IS YOUR CHOICE (1-15)?");
  EXPECT_TRUE(run.calls.plots.empty());
}

// --- run another and good-bye ------------------------------------------------------------------

TEST(RunAgain, FirstCharacterYStartsANewDesignOnRow1WithoutTheStartUp) {
  for (const char* yes : {"Y", "YES", "y", "yes please"}) {
    const dialog::Run run = dialog::run_with_stand_ins(
        dialog::text_only_design({"14", yes, "75", "1", "7", "10,0", "Y", "N", "14", "N"}));
    EXPECT_EQ(row(run.at(8), 1), "WANT TO RUN ANOTHER ONE?") << yes;
    const std::string& s = run.at(9);
    EXPECT_EQ(row(s, 1), "WHAT IS THE CHARACTERISTIC IMPEDANCE (IN OHMS)?") << yes;
    EXPECT_EQ(row(s, 2), "") << yes;
    EXPECT_EQ(run.design.z0, 75) << yes;
    EXPECT_EQ(run.design.freq_mhz[1], 7) << yes;
    EXPECT_EQ(run.result.status, 0) << yes;
  }
}

TEST(RunAgain, AnythingElseSaysGoodByOnRow12Column34) {
  for (const char* no : {"N", "", "NO", "X,Y"}) {
    const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({"14", no}));
    const std::string& last = run.result.final_text;
    EXPECT_EQ(row(last, 12), std::string(33, ' ') + "GOOD-BY") << no;
    EXPECT_EQ(row(last, 1), trimmed(std::string("WANT TO RUN ANOTHER ONE? ") + no)) << no;
    EXPECT_EQ(run.result.final_machine.cursor.row, 18) << no;
    EXPECT_EQ(run.result.status, 0) << no;
  }
}

// --- failures --------------------------------------------------------------------------------

TEST(SectionFailure, AbandonsTheSectionAndReturnsToTheMenuAfterAKey) {
  const dialog::Run run = dialog::run_with_stand_ins(
      dialog::text_only_design({"1", "10", "1", "2", "999", "", "3", "0", "3", "14", "N"}));
  const session::Wait& failure = run.result.waits[12];
  EXPECT_EQ(failure.kind, basrt::WaitKind::kKey);
  EXPECT_EQ(row(failure.text, 1), "FAKE SECTION 2");
  EXPECT_EQ(row(failure.text, 2), "HOW MUCH? 999");
  EXPECT_EQ(row(failure.text, 3), "OVERFLOW");
  EXPECT_EQ(row(failure.text, 4), "PRESS ANY KEY TO RETURN TO MATCHING NETWORK MENU");
  for (int r = 5; r <= 24; ++r) EXPECT_EQ(row(failure.text, r), "") << "row " << r;  // no table
  EXPECT_EQ(row(run.at(13), 22), "WHAT IS YOUR CHOICE (1-15)?");
  // The next section starts from the impedances kept before the failure.
  ASSERT_EQ(run.calls.seen.size(), 3u);
  EXPECT_EQ(run.calls.seen[2], (std::array<float, 2>{60, -35}));
  EXPECT_EQ(run.result.status, 0);
}

TEST(SectionFailure, ProgramsOwnSectionDividingByZeroIsNamed) {
  const dialog::Run run = dialog::run_program(dialog::text_only_design({"1", "0", "", "14", "N"}));
  const session::Wait& failure = run.result.waits[9];
  EXPECT_EQ(failure.kind, basrt::WaitKind::kKey);
  EXPECT_EQ(row(failure.text, 1), "ADD SERIES CAPACITOR");
  EXPECT_EQ(row(failure.text, 2), "WHAT IS VALUE (IN PF)? 0");
  EXPECT_EQ(row(failure.text, 3), "DIVISION BY ZERO");
  EXPECT_EQ(row(failure.text, 4), "PRESS ANY KEY TO RETURN TO MATCHING NETWORK MENU");
  EXPECT_EQ(row(failure.text, 6), "");
  EXPECT_EQ(row(run.at(10), 1), "   CHOOSE TYPE OF MATCHING SECTION");
  EXPECT_EQ(run.result.status, 0);
}

TEST(Ending, KeyboardRunningOutEndsWithStatus3) {
  const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design());
  EXPECT_EQ(run.result.status, 3);
}

}  // namespace
