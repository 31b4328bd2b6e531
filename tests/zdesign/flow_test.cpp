// The zdesign dialog's rules over tables of short answers: counts and choices asked again or
// rounded, the answers that go back or go on, run another and good-bye, and what only the
// machine shows (the pause after a keep, the cursor at the end). Most run the dialog with
// stand-in sections (dialog_fixture.h) so that the flow is seen alone. Whole sessions, with the
// screens that show their point, are the cases of tests/zdesign/cases/.
#include <gtest/gtest.h>

#include <string>

#include "tests/zdesign/dialog_fixture.h"
#include "zdesign/iteration.h"

namespace {

using dialog::Script;
using session::cells;
using session::row;

std::string right(const std::string& text, size_t width) {
  // The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
  // count.
  return std::string(width - text.size(), ' ') + text;
}

// A screen row as session::row gives it: trailing blanks dropped.
std::string trimmed(std::string text) {
  // For an all-blank text find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const char* const kHeading = "     FREQ (MHZ)        RS (OHMS)       XS (OHMS)";

// --- load entry --------------------------------------------------------------------------------

TEST(LoadEntry, CountsOutsideOneToTenAreAskedAgainBelowABlankLine) {
  // The range applies to the number as typed, before its fraction is dropped: 10.1 is refused
  // although its whole part is 10.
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
    // Answers 0 to 2 are hardware, z0 and count, then come two per frequency, so the review is
    // wait 5 for one frequency and 23 for ten.
    const std::string& review = run.at(3 + 2 * c.frequencies);
    EXPECT_EQ(row(review, 18), "ARE YOU SATISFIED (Y=YES)?") << c.count;
    for (int i = 1; i <= c.frequencies; ++i) {
      EXPECT_EQ(cells(review, 5 + i, 5, 9), right(std::to_string(i) + ".000", 9)) << c.count;
    }
    // A blank row ends the table, which shows that no extra load was taken: for 1.9 the one load
    // is on row 6 and row 7 is empty.
    EXPECT_EQ(row(review, 6 + c.frequencies), "") << c.count;
    EXPECT_EQ(run.design.r_new[1], 50) << c.count;
    // Load i has reactance i, so the last reactance equals the count and shows that the final load
    // reached x_new.
    EXPECT_EQ(run.design.x_new[c.frequencies], static_cast<float>(c.frequencies)) << c.count;
  }
}

// --- load review -------------------------------------------------------------------------------

TEST(LoadReview, AnythingButYAsksTheCountAndEveryLoadAgainWithZ0Kept) {
  for (const char* no : {"N", "YES", "", "n"}) {
    // The refusal is answer 5. Answer 6 is the count again, with no z0 in between, and answer 9
    // accepts the second review.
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

TEST(LoadReview, NotPrintingSendsNothing) {
  const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({"14", "N"}));
  EXPECT_EQ(run.result.printer, "");
}

// --- section menu ------------------------------------------------------------------------------

TEST(SectionMenu, ChoiceIsTakenToTheNearestWholeNumberHalvesToEven) {
  struct Case {
    const char* answer;
    int section;
  };
  // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 12.5 gives 12 where rounding up
  // would give 13.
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
  // Both 13.5 and 14.5 round to the even 14, so 14.6 is the first answer here that reaches 15.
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

// --- iteration table and menu ------------------------------------------------------------------

TEST(IterationMenu, KeepShowsItsNoticeForTwoSecondsAndADiscardedTrialStaysInRNewOnly) {
  // Answers 7 to 9 run section 1 with 10 and keep it, taking r_cur from 50 to 60. Answers 10 to 12
  // run section 2 with 1 and discard it, so r_new holds 61 while r_cur stays 60.
  const dialog::Run run = dialog::run_with_stand_ins(
      dialog::text_only_design({"1", "10", "1", "2", "1", "3", "14", "N"}));
  // The keep is typed at wait 9 and wait 10 is the next section question, so the difference is the
  // pause in microseconds.
  EXPECT_EQ(run.result.waits[10].machine.clock_us - run.result.waits[9].machine.clock_us, 2000000u);
  EXPECT_EQ(row(run.at(10), 1), "   CHOOSE TYPE OF MATCHING SECTION");
  EXPECT_EQ(run.design.r_cur[1], 60);
  EXPECT_EQ(run.design.r_new[1], 61);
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
  // Frequency i stands on row 7 + i, so the tenth is on row 17 and an eleventh would show on row
  // 18.
  EXPECT_EQ(row(r.final_text, 17), "       10.000           0.000           0.000");
  EXPECT_EQ(row(r.final_text, 18), "");
  EXPECT_EQ(r.final_machine.cursor.row, 18);
}

// --- run another and good-bye ------------------------------------------------------------------

TEST(RunAgain, FirstCharacterYStartsANewDesignOnRow1WithoutTheStartUp) {
  for (const char* yes : {"Y", "YES", "y", "yes please"}) {
    // Answer 9 is already the new z0, as the hardware is not asked again. The values 75 and 7
    // differ from the first design's 50 and 14, so the final snapshot can only match if the second
    // design was entered.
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
  // Only the first character counts: X,Y contains a Y but still ends the run.
  for (const char* no : {"N", "", "NO", "X,Y"}) {
    const dialog::Run run = dialog::run_with_stand_ins(dialog::text_only_design({"14", no}));
    const std::string& last = run.result.final_text;
    EXPECT_EQ(row(last, 12), std::string(33, ' ') + "GOOD-BY") << no;
    EXPECT_EQ(row(last, 1), trimmed(std::string("WANT TO RUN ANOTHER ONE? ") + no)) << no;
    EXPECT_EQ(run.result.final_machine.cursor.row, 18) << no;
    EXPECT_EQ(run.result.status, 0) << no;
  }
}

}  // namespace
