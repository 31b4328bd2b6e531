// The dialog of rangecalc as a user meets it: the title screen and its colour menu, the
// introduction and units question, the band question and the option menu with every letter.
#include <gtest/gtest.h>

#include <string>

#include "rangecalc/program.h"
#include "tests/rangecalc/script.h"

namespace {

using rangecalc_test::blanks;
using rangecalc_test::Calculation;
using rangecalc_test::calculation_keys;
using rangecalc_test::result_screens;
using rangecalc_test::screens_asking;
using rangecalc_test::start_keys;

// The colours in force at each wait at the colour prompt.
std::vector<std::pair<int, int>> colours_at_colour_prompt(const session::Result& r) {
  std::vector<std::pair<int, int>> colours;
  for (const session::Wait& w : r.waits) {
    // Only waits with the cursor on the prompt's own row count, and the row must match exactly, so
    // an answer already typed there or a prompt left higher up adds no entry. The result has one
    // foreground and background pair per visit, in order.
    if (session::row(w.text, w.machine.cursor.row) == "WHAT IS YOUR CHOICE?") {
      colours.emplace_back(w.machine.fg, w.machine.bg);
    }
  }
  return colours;
}

TEST(TitleScreen, LayoutOfTitleAndColourInstructions) {
  // With no input at all the program stops at its first prompt, so screen 0 and waits[0] show the
  // title before any answer; status 3 reports the end of input.
  const session::Result r = session::run(rangecalc::run_program, "");
  EXPECT_EQ(r.status, 3);
  const std::string& s = r.screen(0);
  for (int row : {1, 2, 3, 5, 7, 9, 11, 19, 23}) EXPECT_EQ(session::row(s, row), "") << row;
  for (int row : {4, 8}) EXPECT_EQ(session::cells(s, row, 1, 19), blanks(19)) << row;
  // The checks on rows 4, 8 and 10 pin the first mark of each line to its column: two blanks from
  // column 20 put the R of row 4 in column 22.
  EXPECT_EQ(session::cells(s, 4, 20, 3), "  R");
  EXPECT_EQ(session::row(s, 6), blanks(31) + "FOR THE IBM PC");
  EXPECT_EQ(session::cells(s, 8, 20, 7), "      V");
  EXPECT_EQ(session::cells(s, 10, 20, 14), blanks(13) + "R");
  EXPECT_EQ(session::row(s, 20), "TO CHANGE LETTER COLORS, INPUT L.");
  EXPECT_EQ(session::row(s, 21), "TO CHANGE BACKGROUND COLOR, INPUT B.");
  EXPECT_EQ(session::row(s, 22), "ANY OTHER INPUT WILL JUMP TO PROGRAM WITH THESE COLORS.");
  EXPECT_EQ(session::row(s, 24), "WHAT IS YOUR CHOICE?");
  EXPECT_EQ(r.waits[0].machine.fg, 7);
  EXPECT_EQ(r.waits[0].machine.bg, 0);
  EXPECT_FALSE(r.waits[0].machine.key_line);
}

// Nine prompts are expected: the first one and one after each of the eight letters. The empty
// answer at the end leaves the title screen, so it adds none. The lower-case l second in the list
// must step the colour just as L does.
TEST(TitleScreen, LetterColourWrapsFromSevenToZeroAndBackToSeven) {
  const session::Result r = session::run(rangecalc::run_program, "L\nl\nL\nL\nL\nL\nL\nL\n\n");
  const auto colours = colours_at_colour_prompt(r);
  // An ASSERT, because the loop below indexes expected_fg by the number of colours found and must
  // not run past its nine entries.
  ASSERT_EQ(colours.size(), 9u);
  const int expected_fg[] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(colours[i].first, expected_fg[i]) << i;
    EXPECT_EQ(colours[i].second, 0) << i;
  }
  // The redrawn title screen is in the new colours.
  EXPECT_EQ(r.waits[1].machine.cell(4, 22).fg, 0);
}

TEST(TitleScreen, BackgroundColourWrapsAndTheScreenIsClearedInIt) {
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += (i % 2 ? "b\n" : "B\n");
  // B and L come first to show that each letter changes its own colour only. The eight further B
  // answers then take the background from 1 up to 7, on to 0 and back to 1, so index 8 has 7,
  // index 9 has 0 and index 10 has 1. Eleven prompts are the first plus one for each of the ten
  // letters.
  const session::Result r = session::run(rangecalc::run_program, "B\nL\n" + keys + "\n");
  const auto colours = colours_at_colour_prompt(r);
  ASSERT_EQ(colours.size(), 11u);
  EXPECT_EQ(colours[1], std::make_pair(7, 1));
  EXPECT_EQ(colours[2], std::make_pair(0, 1));
  EXPECT_EQ(colours[8], std::make_pair(0, 7));
  EXPECT_EQ(colours[9], std::make_pair(0, 0));
  EXPECT_EQ(colours[10], std::make_pair(0, 1));
  // The two opposite corners hold no title text, so their background shows that the whole screen
  // was cleared in the new colour.
  EXPECT_EQ(r.waits[1].machine.cell(1, 1).bg, 1);
  EXPECT_EQ(r.waits[1].machine.cell(25, 80).bg, 1);
}

TEST(TitleScreen, OtherAnswersGoOnWithTheCurrentColours) {
  // LL and BL contain valid letters but are not single ones, so they must count as any other
  // input. The L sent before each answer accounts for the second prompt; a third would mean the
  // answer had changed a colour or been refused.
  for (const char* answer : {"", "LL", "X", "BL"}) {
    const session::Result r =
        session::run(rangecalc::run_program, std::string("L\n") + answer + "\n");
    EXPECT_EQ(colours_at_colour_prompt(r).size(), 2u) << answer;
    ASSERT_FALSE(r.waits.empty());
    const session::Wait& last = r.waits.back();
    EXPECT_EQ(session::row(last.text, 2),
              "THIS PROGRAM CALCULATES EXPECTED RANGES FOR VHF (100-175 MHZ),")
        << answer;
    EXPECT_EQ(last.machine.fg, 0) << answer;
  }
}

TEST(Introduction, TextAndUnitsQuestion) {
  const session::Result r = session::run(rangecalc::run_program, "\n");
  const std::string& s = r.waits.back().text;
  const char* expected[] = {
      "",
      "THIS PROGRAM CALCULATES EXPECTED RANGES FOR VHF (100-175 MHZ),",
      "UHF (225-400 MHZ), AND L-BAND (1-3.5 GHZ) FREQUENCIES.  APPROXIMATE",
      "DYNAMIC RANGE IS FOR PATH LOSSES OF 125 TO 200 DB, COVERING MOST",
      "APPLICATIONS FOR RECEIVER SENSITIVITY .5 TO 10 MICRO-VOLTS AND",
      "TRANSMITTER POWER OF 1 TO 1000 WATTS.  THE PROGRAM COVERS ANTENNA",
      "HEIGHTS FROM 25 FT TO 100,000 FT.",
      "",
      "PROGRAM DEFAULTS TO RCVR SENS AND XMTR PWR IN DBM.",
      "WOULD YOU RATHER WORK WITH MICROVOLTS AND WATTS (Y=YES)?",
  };
  for (int i = 0; i < 10; ++i) EXPECT_EQ(session::row(s, i + 1), expected[i]) << i + 1;
}

// The units show only in the wording of the power prompt, so each run goes on past the title T,
// band V and frequency 125 to reach it. YES fails to select watts because the whole answer must be
// the one letter.
TEST(Introduction, OnlyTheSingleLetterYSelectsWattsAndMicrovolts) {
  const struct {
    const char* answer;
    const char* power_prompt;
  } cases[] = {
      {"Y", "INPUT XMTR POWER (IN WATTS)?"},
      {"y", "INPUT XMTR POWER (IN WATTS)?"},
      {"YES", "INPUT XMTR POWER (IN DBM)?"},
      {"yes", "INPUT XMTR POWER (IN DBM)?"},
      {"", "INPUT XMTR POWER (IN DBM)?"},
      {"N", "INPUT XMTR POWER (IN DBM)?"},
  };
  for (const auto& c : cases) {
    const session::Result r =
        session::run(rangecalc::run_program, std::string("\n") + c.answer + "\nT\nV\n125\n");
    EXPECT_EQ(screens_asking(r, c.power_prompt).size(), 1u) << c.answer;
  }
}

TEST(NewCalculation, TitleBandAndFrequencyPrompts) {
  // The answers are: leave the title screen, N for units, the title, two wrong bands (X and an
  // empty line), then u. That makes three band prompts, and input ends at the frequency prompt.
  const session::Result r = session::run(rangecalc::run_program, "\nN\nMY TITLE\nX\n\nu\n");
  ASSERT_EQ(screens_asking(r, "WHAT IS DESIRED TITLE FOR HARDCOPY?").size(), 1u);
  // A wrong band answer brings an empty line and the same prompt again, without a message.
  const auto band = screens_asking(r, "PRESS <V> FOR VHF, <U> FOR UHF, OR <L> FOR L-BAND?");
  ASSERT_EQ(band.size(), 3u);
  const std::string& s = r.waits.back().text;
  // Rows are counted upwards from the cursor, so the checks depend on the spacing between prompts
  // and not on where the dialog stands on the screen.
  const int row = r.waits.back().machine.cursor.row;
  EXPECT_EQ(session::row(s, row), "FREQUENCY IN MHZ ( 225 - 500 )?");
  EXPECT_EQ(session::row(s, row - 1), "");
  EXPECT_EQ(session::row(s, row - 2), "PRESS <V> FOR VHF, <U> FOR UHF, OR <L> FOR L-BAND? u");
  EXPECT_EQ(session::row(s, row - 3), "");
  EXPECT_EQ(session::row(s, row - 4), "PRESS <V> FOR VHF, <U> FOR UHF, OR <L> FOR L-BAND?");
  EXPECT_EQ(session::row(s, row - 5), "");
  EXPECT_EQ(session::row(s, row - 6), "PRESS <V> FOR VHF, <U> FOR UHF, OR <L> FOR L-BAND? X");
  EXPECT_EQ(session::row(s, row - 8), "WHAT IS DESIRED TITLE FOR HARDCOPY? MY TITLE");
}

TEST(NewCalculation, PromptsInOrderWithEmptyLinesBetweenTheGroups) {
  const session::Result r =
      session::run(rangecalc::run_program, "\nN\nT\nl\n1600\n30\n-90\n1\n2\n");
  const std::string& s = r.waits.back().text;
  const int row = r.waits.back().machine.cursor.row;
  EXPECT_EQ(session::row(s, row), "COAXIAL LINE LOSSES (IN DB)?");
  EXPECT_EQ(session::row(s, row - 1), "GAIN OF UPPER ANTENNA (IN DBI)? 2");
  EXPECT_EQ(session::row(s, row - 2), "GAIN OF LOWER ANTENNA (IN DBI)? 1");
  EXPECT_EQ(session::row(s, row - 3), "");
  EXPECT_EQ(session::row(s, row - 4), "RCVR SENSITIVITY (IN DBM)? -90");
  EXPECT_EQ(session::row(s, row - 5), "INPUT XMTR POWER (IN DBM)? 30");
  EXPECT_EQ(session::row(s, row - 6), "");
  EXPECT_EQ(session::row(s, row - 7), "FREQUENCY IN MHZ ( 1000 - 3500 )? 1600");
}

// A first calculation in watts and microvolts.
Calculation in_watts() {
  Calculation k;
  k.power = "10";
  k.sens = "1";
  return k;
}

// --- option menu
// ----------------------------------------------------------------------------------

TEST(OptionMenu, QuitInEitherCaseLeavesTheScreenAsItIs) {
  for (const char* q : {"Q", "q"}) {
    // Q ends the program with status 0, unlike the 3 given when input runs out. Because of the
    // three-row scroll, the watts line of row 4 is expected in row 1 here.
    const session::Result r =
        session::run(rangecalc::run_program, start_keys(Calculation{}) + q + "\n");
    EXPECT_EQ(r.status, 0) << q;
    EXPECT_EQ(result_screens(r).size(), 1u) << q;
    // The answer and the two empty lines after it have scrolled the result up by three rows.
    EXPECT_EQ(session::row(r.final_text, 1), blanks(19) + "     10.00 WATTS") << q;
    EXPECT_EQ(session::row(r.final_text, 21), std::string("YOUR CHOICE? ") + q) << q;
    EXPECT_EQ(r.printer, "") << q;
  }
}

TEST(OptionMenu, EndOfInputAtTheOptionPromptEndsWithStatusThree) {
  const session::Result r = session::run(rangecalc::run_program, start_keys(Calculation{}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(result_screens(r).size(), 1u);
}

TEST(OptionMenu, UnknownAnswersRedrawTheResultScreen) {
  const session::Result r =
      session::run(rangecalc::run_program, start_keys(Calculation{}) + "RUN\n\nQ \nZ\nQ\n");
  const auto screens = result_screens(r);
  ASSERT_EQ(screens.size(), 5u);
  for (const std::string& s : screens) EXPECT_EQ(s, screens[0]);
  EXPECT_EQ(screens_asking(r, "WHAT IS DESIRED TITLE FOR HARDCOPY?").size(), 1u);
}

TEST(OptionMenu, GainsInEitherCaseAskTheThreeFiguresAgain) {
  for (const char* g : {"G", "g"}) {
    const session::Result r =
        session::run(rangecalc::run_program, start_keys(Calculation{}) + g + "\n3\n4\n1.5\nQ\n");
    const auto screens = result_screens(r);
    ASSERT_EQ(screens.size(), 2u) << g;
    EXPECT_EQ(session::row(screens[1], 9), "LOWER ANTENNA :   3.00 DBI @ 25 FT");
    EXPECT_EQ(session::row(screens[1], 10), "UPPER ANTENNA :   4.00 DBI @ 25 FT");
    EXPECT_EQ(session::row(screens[1], 12), "COAXIAL LINE LOSSES :   1.50 DB");
    EXPECT_EQ(session::row(screens[1], 14), " 145.50 DB PATH");
    // The power line must stay as it was, since G asks only for the two gains and the line loss.
    EXPECT_EQ(session::row(screens[1], 3), session::row(screens[0], 3));
  }
}

TEST(OptionMenu, HeightsInEitherCaseShowTheMenuAndSelectANewRecord) {
  for (const char* h : {"H", "h"}) {
    const session::Result r =
        session::run(rangecalc::run_program, start_keys(Calculation{}) + h + "\n3\n8\nQ\n");
    const auto screens = result_screens(r);
    ASSERT_EQ(screens.size(), 2u) << h;
    EXPECT_EQ(session::row(screens[1], 9), "LOWER ANTENNA :   0.00 DBI @ 100 FT");
    EXPECT_EQ(session::row(screens[1], 10), "UPPER ANTENNA :   0.00 DBI @ 10000 FT");
    // One of the two screens belongs to the first calculation and the other to the H option.
    EXPECT_EQ(screens_asking(r, "SELECT HEIGHT OF LOWER ANTENNA?").size(), 2u);
  }
}

TEST(OptionMenu, PowerAndSensitivityInEitherCaseKeepTheFirstUnits) {
  for (const char* x : {"X", "x"}) {
    const session::Result r =
        session::run(rangecalc::run_program, start_keys(in_watts(), "Y") + x + "\n100\n1\nQ\n");
    // Watts and microvolts were chosen at the start; "X" asks in them again.
    EXPECT_EQ(screens_asking(r, "INPUT XMTR POWER (IN WATTS)?").size(), 2u) << x;
    EXPECT_EQ(screens_asking(r, "RCVR SENSITIVITY (IN MICRO-VOLTS)?").size(), 2u) << x;
    const auto screens = result_screens(r);
    ASSERT_EQ(screens.size(), 2u);
    // 100 watts are 100,000 milliwatts, and ten times the base-10 logarithm of that is 50 DBM.
    EXPECT_EQ(session::row(screens[1], 3), "TRANSMITTER POWER OUT:  50.0 DBM");
    EXPECT_EQ(session::row(screens[1], 4), blanks(19) + "    100.00 WATTS");
    EXPECT_EQ(session::row(screens[1], 6), "RECEIVER SENSITIVITY: -107.00 DBM");
    EXPECT_EQ(session::row(screens[1], 7), blanks(23) + "  1.00 UV");
  }
}

TEST(OptionMenu, NewFrequencyOffersTheLimitsOfTheBandAlreadyChosen) {
  Calculation k;
  k.band = "U";
  k.freq = "300";
  for (const char* f : {"F", "f"}) {
    // 501 and 224 lie just outside the limits and are asked again, while 500 is accepted, so the
    // upper limit is inclusive. With the prompt of the first calculation that makes four.
    const session::Result r =
        session::run(rangecalc::run_program, start_keys(k) + f + "\n501\n224\n500\nQ\n");
    const auto asked = screens_asking(r, "FREQUENCY IN MHZ ( 225 - 500 )?");
    EXPECT_EQ(asked.size(), 4u) << f;
    EXPECT_TRUE(screens_asking(r, "PRESS <V> FOR VHF, <U> FOR UHF, OR <L> FOR L-BAND?").size() ==
                1u);
    const auto screens = result_screens(r);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(session::row(screens[1], 1), "UHF PROPAGATION:  FREQ = 500.000 MHZ");
  }
}

TEST(OptionMenu, PrintInEitherCaseWritesOneReportPerAnswer) {
  const session::Result r =
      session::run(rangecalc::run_program, start_keys(Calculation{}) + "P\np\nQ\n");
  // Two reports of 28 lines each. The result screen comes up again after each one, which gives
  // three with the first.
  EXPECT_EQ(session::printer_lines(r.printer).size(), 56u);
  EXPECT_EQ(result_screens(r).size(), 3u);
}

TEST(OptionMenu, RunAgainKeepsUnitsAndColoursAndAsksTheTitleAndBand) {
  Calculation second;
  second.title = "SECOND";
  second.band = "L";
  second.freq = "1600";
  second.power = "10";
  second.sens = "1";
  for (const char* again : {"R", "r"}) {
    const session::Result r = session::run(rangecalc::run_program,
                                           "L\n\nY\n" + calculation_keys(in_watts()) + again +
                                               "\n" + calculation_keys(second) + "P\nQ\n");
    ASSERT_EQ(r.status, 0) << again;
    EXPECT_EQ(screens_asking(r, "WOULD YOU RATHER WORK WITH MICROVOLTS AND WATTS (Y=YES)?").size(),
              1u);
    EXPECT_EQ(screens_asking(r, "WHAT IS DESIRED TITLE FOR HARDCOPY?").size(), 2u);
    EXPECT_EQ(screens_asking(r, "INPUT XMTR POWER (IN WATTS)?").size(), 2u);
    const auto screens = result_screens(r);
    ASSERT_EQ(screens.size(), 3u);  // the first, the second, after "P"
    EXPECT_EQ(session::row(screens[1], 1), "L-BAND PROPAGATION:  FREQ = 1,600.000 MHZ");
    EXPECT_EQ(session::row(screens[1], 3), "TRANSMITTER POWER OUT:  40.0 DBM");
    EXPECT_EQ(session::row(screens[1], 6), "RECEIVER SENSITIVITY: -107.00 DBM");
    EXPECT_EQ(r.waits.back().machine.fg, 0);
    const auto lines = session::printer_lines(r.printer);
    ASSERT_GE(lines.size(), 4u);
    // The report is printed after the second calculation, so it must carry the new title and not
    // the first one.
    EXPECT_EQ(lines[3], blanks(7) + "TITLE:  SECOND");
  }
}

}  // namespace
