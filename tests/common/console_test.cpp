// The text screen and keyboard services: cursor rules, scrolling, zones, line input and keys.
#include "console.h"

#include <gtest/gtest.h>

#include <string>

#include "session.h"

namespace {

using basrt::Console;
using session::cells;
using session::row;

// Runs `body` with `keys` and returns the screen at the end.
template <class Body>
session::Result run(Body body, std::string keys = "") {
  return session::run([&](Console& con) { body(con); }, std::move(keys));
}

TEST(Cursor, WritingColumn80LeavesAPendingWrap) {
  basrt::Cursor after_80;
  auto r = run([&](Console& con) {
    con.print(std::string(80, 'A'));
    after_80 = con.machine().cursor;
    con.print("B");
  });
  EXPECT_EQ(after_80.row, 1);
  EXPECT_EQ(after_80.col, 80);
  EXPECT_TRUE(after_80.pending_wrap);
  EXPECT_EQ(row(r.final_text, 1), std::string(80, 'A'));
  EXPECT_EQ(row(r.final_text, 2), "B");
}

TEST(Cursor, EndLineRightAfterColumn80MovesOneRow) {
  auto r = run([](Console& con) {
    con.print(std::string(80, 'A'));
    con.end_line();
    con.print("B");
  });
  EXPECT_EQ(row(r.final_text, 2), "B");
  EXPECT_EQ(row(r.final_text, 3), "");
}

TEST(Cursor, RowsOneTo24ScrollAndRow25StaysPut) {
  auto r = run([](Console& con) {
    con.key_line_off();
    con.locate(25, 1);
    con.print("BOTTOM");
    con.locate(1, 1);
    for (int i = 1; i <= 30; ++i) {
      con.print("LINE " + std::to_string(i));
      con.end_line();
    }
  });
  // 30 lines printed from row 1 with a line end after each: the last stands on row 23 and the
  // cursor on row 24, so rows 1..23 show lines 8..30.
  EXPECT_EQ(row(r.final_text, 1), "LINE 8");
  EXPECT_EQ(row(r.final_text, 23), "LINE 30");
  EXPECT_EQ(row(r.final_text, 24), "");
  EXPECT_EQ(row(r.final_text, 25), "BOTTOM");
  EXPECT_EQ(r.final_machine.cursor.row, 24);
}

TEST(Cursor, LocateReachesRow25OnlyWithTheKeyLineOff) {
  int row_with_key_line = 0;
  int row_without = 0;
  run([&](Console& con) {
    con.locate(25, 3);
    row_with_key_line = con.machine().cursor.row;
    con.key_line_off();
    con.locate(25);
    row_without = con.machine().cursor.row;
    EXPECT_EQ(con.machine().cursor.col, 3);  // the column stays when not given
  });
  EXPECT_EQ(row_with_key_line, 24);
  EXPECT_EQ(row_without, 25);
}

TEST(Cursor, CodeThirtyOneMovesDownButNotBelowRow24) {
  auto r = run([](Console& con) {
    con.print("AB\x1F" "C");
    con.locate(24, 5);
    con.print("\x1F\x1F" "D");
  });
  EXPECT_EQ(row(r.final_text, 1), "AB");
  EXPECT_EQ(row(r.final_text, 2), "  C");
  EXPECT_EQ(cells(r.final_text, 24, 5, 1), "D");
}

TEST(Cursor, CodeTwelveClearsAndHomes) {
  auto r = run([](Console& con) {
    con.print("GONE");
    con.end_line();
    con.print("\x0C" "NEW");
  });
  EXPECT_EQ(row(r.final_text, 1), "NEW");
  EXPECT_EQ(row(r.final_text, 2), "");
}

TEST(Zones, NextZoneStopsAt15_29_43_57AndEndsTheLineFrom57On) {
  struct Case {
    int start_col;
    int row;
    int col;
  };
  const Case cases[] = {{1, 1, 15}, {14, 1, 15}, {15, 1, 29}, {28, 1, 29}, {29, 1, 43},
                        {43, 1, 57}, {56, 1, 57}, {57, 2, 1}, {70, 2, 1}};
  for (const Case& c : cases) {
    basrt::Cursor at;
    run([&](Console& con) {
      con.locate(1, c.start_col);
      con.next_zone();
      at = con.machine().cursor;
    });
    EXPECT_EQ(at.row, c.row) << "from column " << c.start_col;
    EXPECT_EQ(at.col, c.col) << "from column " << c.start_col;
  }
}

TEST(Zones, TabWritesBlanksAndEndsTheLineWhenPastTheColumn) {
  auto r = run([](Console& con) {
    con.print("XXXXXXXXXX");  // cursor on column 11
    con.tab(20);
    con.print("A");
    con.tab(5);  // past it: next row first
    con.print("B");
    con.tab(5);  // at column 6, still past: another row
    con.print("C");
  });
  EXPECT_EQ(row(r.final_text, 1), "XXXXXXXXXX         A");
  EXPECT_EQ(row(r.final_text, 2), "    B");
  EXPECT_EQ(row(r.final_text, 3), "    C");
}

TEST(Colours, ClearFillsWithTheBackgroundColour) {
  auto r = run([](Console& con) {
    con.colour(14, 1);
    con.clear();
    con.print("X");
  });
  const basrt::Cell& written = r.final_machine.cell(1, 1);
  const basrt::Cell& blank = r.final_machine.cell(25, 80);
  EXPECT_EQ(written.fg, 14);
  EXPECT_EQ(written.bg, 1);
  EXPECT_EQ(blank.code, ' ');
  EXPECT_EQ(blank.bg, 1);
}

// --- line input ---------------------------------------------------------------------------------

TEST(LineInput, PromptThenQuestionMarkAndBlankAndTheTypedTextStays) {
  std::string line;
  auto r = run([&](Console& con) { line = con.input_line("WHAT IS YOUR CHOICE"); }, "42\n");
  ASSERT_EQ(r.waits.size(), 1u);
  EXPECT_EQ(r.waits[0].kind, basrt::WaitKind::kLine);
  EXPECT_EQ(row(r.waits[0].text, 1), "WHAT IS YOUR CHOICE?");  // trailing blank dropped
  EXPECT_EQ(r.waits[0].machine.cursor.col, 22);
  EXPECT_EQ(line, "42");
  EXPECT_EQ(row(r.final_text, 1), "WHAT IS YOUR CHOICE? 42");
  EXPECT_EQ(r.final_machine.cursor.row, 2);
  EXPECT_EQ(r.final_machine.cursor.col, 1);
}

TEST(LineInput, EditingKeys) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {"backspace", "ABC\bD\n", "ABD", "? ABD"},
      {"delete key", "ABC\x7F\x7F" "Z\n", "AZ", "? AZ"},
      {"backspace on empty line", "\b\bA\n", "A", "? A"},
      {"escape empties the line", "HELLO\x1B" "BYE\n", "BYE", "? BYE"},
      {"other control bytes ignored", "A\x01\x07\tB\n", "AB", "? AB"},
      {"crlf ends the line", "XY\r\n", "XY", "? XY"},
      {"bytes above 126 ignored", "A\xC3\xA9" "B\n", "AB", "? AB"},
  };
  for (const Case& c : cases) {
    std::string line;
    auto r = run([&](Console& con) { line = con.input_line(""); }, c.keys);
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(row(r.final_text, 1), c.shown) << c.name;
  }
}

TEST(LineInput, At255CharactersFurtherOnesAreIgnored) {
  std::string line;
  auto r = run([&](Console& con) { line = con.input_line(""); }, std::string(300, 'x') + "\n");
  EXPECT_EQ(line, std::string(255, 'x'));
  // "? " and 255 characters fill rows 1 to 3 and 17 columns of row 4.
  EXPECT_EQ(row(r.final_text, 1), "? " + std::string(78, 'x'));
  EXPECT_EQ(row(r.final_text, 4), std::string(17, 'x'));
  EXPECT_EQ(r.final_machine.cursor.row, 5);
}

TEST(LineInput, BackspaceFollowsTheEchoAcrossAWrap) {
  std::string line;
  auto r = run([&](Console& con) { line = con.input_line(""); },
               std::string(80, 'y') + "\b\b\bZ\n");
  EXPECT_EQ(line, std::string(77, 'y') + "Z");
  EXPECT_EQ(row(r.final_text, 1), "? " + std::string(77, 'y') + "Z");
  EXPECT_EQ(row(r.final_text, 2), "");
}

TEST(LineInput, BackspaceFollowsTheEchoWhenItScrolled) {
  auto r = run(
      [&](Console& con) {
        con.locate(24, 1);
        con.input_line("");
      },
      std::string(90, 'q') + std::string(15, '\b') + "\n");
  // The echo wrapped from row 24 and scrolled the prompt up to row 23; rubbing out 15
  // characters takes the line back onto row 23.
  EXPECT_EQ(row(r.final_text, 23), "? " + std::string(75, 'q'));
  EXPECT_EQ(row(r.final_text, 24), "");
}

TEST(LineInput, ItemsOfTheLine) {
  std::vector<float> numbers;
  std::string text;
  run(
      [&](Console& con) {
        numbers = con.input_numbers("", 3);
        text = con.input_text("");
      },
      "50, -25 ohms, 7,8\n  \"A, B\" rest, next\n");
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[0], 50.0f);
  EXPECT_EQ(numbers[1], -25.0f);
  EXPECT_EQ(numbers[2], 7.0f);
  EXPECT_EQ(text, "A, B");
}

TEST(LineInput, EndOfInputEndsTheProgramWithStatus3) {
  auto r = run([](Console& con) { con.input_line("NAME"); }, "PARTIAL");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.errors, "program: input ended\n");
  EXPECT_EQ(row(r.final_text, 1), "NAME? PARTIAL");
}

// --- keys and time -------------------------------------------------------------------------------

TEST(Keys, WaitKeyTakesOneKeyAndCrLfCountsAsOne) {
  std::vector<std::string> keys;
  auto r = run(
      [&](Console& con) {
        for (int i = 0; i < 3; ++i) keys.push_back(con.wait_key());
      },
      "a\r\nb");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "\r", "b"}));
  ASSERT_EQ(r.waits.size(), 3u);
  EXPECT_EQ(r.waits[0].kind, basrt::WaitKind::kKey);
}

TEST(Keys, PollGivesTheNextKeyOrEmptyAtTheEnd) {
  std::string first, second;
  run(
      [&](Console& con) {
        first = con.key_poll();
        second = con.key_poll();
      },
      "k");
  EXPECT_EQ(first, "k");
  EXPECT_EQ(second, "");
}

TEST(Keys, PauseAdvancesTheMachineClockWithoutRealTime) {
  uint64_t clock = 0;
  run([&](Console& con) {
    con.pause(2);
    clock = con.machine().clock_us;
  });
  EXPECT_EQ(clock, 2000000u);
}

}  // namespace
