// The text screen and keyboard services: cursor rules, scrolling, zones, line input and keys.
#include "common/console.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "common/frontend/scripted.h"
#include "common/graphics.h"
#include "common/printer.h"
#include "tests/support/console_seam.h"
#include "tests/support/session.h"

namespace {

using basrt::Console;
using session::cells;
using session::row;

// Runs `body` with `keys` and returns the screen at the end.
template <class Body>
session::Result run(Body body, std::string keys = "") {
  // The whole input is fixed before the body starts. With the default empty string, a body that
  // waits for a key or a line meets the end of input at once, which ends the session with status
  // 3.
  return session::run([&](Console& con) { body(con); }, std::move(keys));
}

// The wrap is put off until the next character. After 80 characters the cursor still stands on row
// 1, column 80, with a flag set, and it is the "B" that moves to row 2.
TEST(Cursor, WritingColumn80LeavesAPendingWrap) {
  basrt::Cursor after_80;
  auto r = run([&](Console& con) {
    con.print(std::string(80, 'A'));
    // The cursor is copied between the two prints because the final machine shows it only after
    // the "B", when the flag has been used up.
    after_80 = con.machine().cursor;
    con.print("B");
  });
  EXPECT_EQ(after_80.row, 1);
  EXPECT_EQ(after_80.col, 80);
  EXPECT_TRUE(after_80.pending_wrap);
  EXPECT_EQ(row(r.final_text, 1), std::string(80, 'A'));
  EXPECT_EQ(row(r.final_text, 2), "B");
}

// The line end takes the place of the pending wrap instead of adding to it. If both counted, "B"
// would land on row 3, which is why that row is checked to be empty.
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
    // The key line must go first: while it is on, locate holds row 25 back to row 24 and "BOTTOM"
    // would scroll away with the rest.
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

// Code 31 keeps the column. After "AB" the cursor is on column 3, so "C" lands on row 2, column 3.
// On row 24 both codes do nothing, not even scroll: "AB" is still on row 1 at the end.
TEST(Cursor, CodeThirtyOneMovesDownButNotBelowRow24) {
  auto r = run([](Console& con) {
    // The literal is split after the escape because a hex escape takes in all hex digits that
    // follow, and "C" is one: joined, it would be read as a single number. The "D" below is split
    // off for the same reason.
    con.print(
        "AB\x1F"
        "C");
    con.locate(24, 5);
    con.print(
        "\x1F\x1F"
        "D");
  });
  EXPECT_EQ(row(r.final_text, 1), "AB");
  EXPECT_EQ(row(r.final_text, 2), "  C");
  EXPECT_EQ(cells(r.final_text, 24, 5, 1), "D");
}

TEST(Cursor, CodeTwelveClearsAndHomes) {
  auto r = run([](Console& con) {
    con.print("GONE");
    con.end_line();
    con.print(
        "\x0C"
        "NEW");
  });
  EXPECT_EQ(row(r.final_text, 1), "NEW");
  EXPECT_EQ(row(r.final_text, 2), "");
}

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. A cursor already on a start goes to
// the next one, so 14 gives 15 but 15 gives 29. The zone at 57 is the last: from 57 or 70 the
// cursor goes to column 1 of the next row, not to column 71.
TEST(Zones, NextZoneStopsAt15_29_43_57AndEndsTheLineFrom57On) {
  struct Case {
    int start_col;
    int row;
    int col;
  };
  const Case cases[] = {{1, 1, 15},
                        {14, 1, 15},
                        {15, 1, 29},
                        {28, 1, 29},
                        {29, 1, 43},
                        {43, 1, 57},
                        {56, 1, 57},
                        {57, 2, 1},
                        {70, 2, 1}};
  for (const Case& c : cases) {
    basrt::Cursor at;
    // Each case gets a console of its own, so a line end in one case cannot shift the rows of the
    // next.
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
    // From column 11 this writes nine blanks, columns 11 to 19, and the "A" stands on column 20
    // itself.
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
  // The last cell of the screen stands for the fill: clearing reaches row 25 even though the key
  // line was not turned off.
  const basrt::Cell& blank = r.final_machine.cell(25, 80);
  EXPECT_EQ(written.fg, 14);
  EXPECT_EQ(written.bg, 1);
  EXPECT_EQ(blank.code, ' ');
  EXPECT_EQ(blank.bg, 1);
}

TEST(Cursor, CodeThirtyOneWithAPendingWrapMovesDownOnColumn80AndDropsTheWrap) {
  // Like locate, a cursor move cancels the pending wrap: the cursor stands on column 80 of the
  // next row, and the next character is written there rather than on the row below it.
  basrt::Cursor after_31;
  auto r = run([&](Console& con) {
    con.print(std::string(80, 'A'));
    con.print("\x1F");
    after_31 = con.machine().cursor;
    con.print("B");
  });
  EXPECT_EQ(after_31.row, 2);
  EXPECT_EQ(after_31.col, 80);
  EXPECT_FALSE(after_31.pending_wrap);
  EXPECT_EQ(row(r.final_text, 2), std::string(79, ' ') + "B");
  EXPECT_EQ(row(r.final_text, 3), "");
}

// A line end from row 25 goes on at row 24, but code 31 has no row to go down to, so it leaves
// both row and column as they are.
TEST(Cursor, CodeThirtyOneOnRow25StaysThere) {
  basrt::Cursor at;
  run([&](Console& con) {
    con.key_line_off();
    con.locate(25, 7);
    con.print("\x1F");
    at = con.machine().cursor;
  });
  EXPECT_EQ(at.row, 25);
  EXPECT_EQ(at.col, 7);
}

TEST(Cursor, CodeTwelveClearsInTheCurrentBackgroundColour) {
  auto r = run([](Console& con) {
    con.print("OLD TEXT");
    // The colour changes after the text is written, so a clear that reused the old background of
    // the cells would fail on the sampled corners and middle rows.
    con.colour(2, 4);
    con.print("\x0C");
  });
  for (int row_number : {1, 13, 25}) {
    for (int col : {1, 80}) {
      const basrt::Cell& c = r.final_machine.cell(row_number, col);
      EXPECT_EQ(c.code, ' ');
      EXPECT_EQ(c.bg, 4) << row_number << "," << col;
    }
  }
  EXPECT_EQ(r.final_machine.cursor.row, 1);
  EXPECT_EQ(r.final_machine.cursor.col, 1);
}

TEST(Cursor, ScrollingBringsInABlankRowInTheCurrentColours) {
  auto r = run([](Console& con) {
    con.locate(24, 1);
    con.print("LAST");
    // Set between the text and the scroll: the row brought in takes the colours in force when the
    // scroll happens. Both of its ends are checked, so the fill must span the full width.
    con.colour(3, 5);
    con.end_line();
  });
  EXPECT_EQ(row(r.final_text, 23), "LAST");
  EXPECT_EQ(row(r.final_text, 24), "");
  EXPECT_EQ(r.final_machine.cell(24, 1).bg, 5);
  EXPECT_EQ(r.final_machine.cell(24, 80).bg, 5);
}

// Row 25 lies outside the scrolling region: text written there stays, and a line end or a
// wrap from there scrolls rows 1..24 and goes on at column 1 of row 24.
TEST(Cursor, PrintingOnRow25WrapsIntoTheScrolledRegion) {
  auto r = run([](Console& con) {
    con.key_line_off();
    con.print("TOP");
    con.locate(24, 1);
    con.print("ROW 24");
    con.locate(25, 1);
    // Filling the row leaves just a pending wrap. Nothing scrolls until the "X" comes, so there is
    // one scroll in all and "ROW 24" ends on row 23, not 22.
    con.print(std::string(80, 'Z'));
    con.print("X");
  });
  EXPECT_EQ(row(r.final_text, 1), "");  // "TOP" scrolled away
  EXPECT_EQ(row(r.final_text, 23), "ROW 24");
  EXPECT_EQ(row(r.final_text, 24), "X");
  EXPECT_EQ(row(r.final_text, 25), std::string(80, 'Z'));
  EXPECT_EQ(r.final_machine.cursor.row, 24);
  EXPECT_EQ(r.final_machine.cursor.col, 2);
}

TEST(Cursor, EndLineOnRow25ScrollsRowsOneTo24Only) {
  auto r = run([](Console& con) {
    con.key_line_off();
    // Text on row 2 makes the scroll visible: after one line end it stands on row 1, while "KEEP"
    // has not moved.
    con.locate(2, 1);
    con.print("SECOND");
    con.locate(25, 1);
    con.print("KEEP");
    con.end_line();
  });
  EXPECT_EQ(row(r.final_text, 1), "SECOND");
  EXPECT_EQ(row(r.final_text, 25), "KEEP");
  EXPECT_EQ(r.final_machine.cursor.row, 24);
  EXPECT_EQ(r.final_machine.cursor.col, 1);
}

// Text row r covers pixel rows 8(r-1) to 8r-1, so rows 1 to 24 are y 0 to 191 and row 25 starts at
// y 192. One text scroll moves a point from y to y-8: 191 becomes 183, and 192 lies outside the
// moving part.
TEST(Cursor, GraphicsModeScrollsTheBitmapBy8PixelRowsWithinRows1To24) {
  auto r = run([](Console& con) {
    basrt::Graphics& g = con.graphics();
    g.enter_mode();
    g.point(5, 0);    // row 1: scrolled away
    g.point(6, 8);    // top of row 2: goes to y 0
    g.point(7, 191);  // bottom of row 24: goes to y 183
    g.point(8, 192);  // row 25: stays
    con.locate(3, 1);
    con.print("A");
    con.locate(24, 1);
    // This one line end on row 24 has to move the text and the bitmap together: the "A" goes from
    // row 3 to row 2 by the same step as the points.
    con.end_line();
  });
  const basrt::Bitmap& b = r.final_machine.bitmap;
  EXPECT_EQ(b.at(5, 0), 0);
  EXPECT_EQ(b.at(6, 0), 1);
  // The places the points came from must be blank again, so a scroll that copied pixels without
  // clearing what it left would fail here and at y 191.
  EXPECT_EQ(b.at(6, 8), 0);
  EXPECT_EQ(b.at(7, 183), 1);
  EXPECT_EQ(b.at(7, 191), 0);
  EXPECT_EQ(b.at(8, 192), 1);
  EXPECT_EQ(row(r.final_text, 2), "A");
  EXPECT_EQ(row(r.final_text, 3), "");
  EXPECT_EQ(r.final_machine.cursor.row, 24);
}

TEST(Cursor, LocateClampsToTheScreenAndCancelsAPendingWrap) {
  struct Case {
    bool key_line_off;
    int row, col;
    int want_row, want_col;
  };
  // Rows are held to 1..24 with the key line on and 1..25 with it off, columns to 1..80. The last
  // case lands on column 80 by locate, which must not count as having written there: no wrap is
  // pending afterwards.
  const Case cases[] = {{false, 0, 0, 1, 1},
                        {false, -5, 200, 1, 80},
                        {false, 30, 40, 24, 40},
                        {true, 30, 81, 25, 80},
                        {true, 25, 1, 25, 1},
                        {false, 12, 80, 12, 80}};
  for (const Case& c : cases) {
    basrt::Cursor at;
    run([&](Console& con) {
      if (c.key_line_off) con.key_line_off();
      con.print(std::string(80, 'w'));  // pending wrap on row 1
      con.locate(c.row, c.col);
      at = con.machine().cursor;
    });
    EXPECT_EQ(at.row, c.want_row) << c.row << "," << c.col;
    EXPECT_EQ(at.col, c.want_col) << c.row << "," << c.col;
    EXPECT_FALSE(at.pending_wrap);
  }
}

// Column 80 is past the last zone, so the zone step ends the line, and a wrap is pending as well.
// Together they must move one row, putting "B" on row 2 and not on row 3.
TEST(Zones, NextZoneWithAPendingWrapEndsTheLineOnce) {
  auto r = run([](Console& con) {
    con.print(std::string(80, 'N'));
    con.next_zone();
    con.print("B");
  });
  EXPECT_EQ(row(r.final_text, 2), "B");
}

TEST(Zones, TabOnItsColumnWritesNothingAndAfterAPendingWrapEndsTheLineOnce) {
  auto r = run([](Console& con) {
    con.print("ABCD");
    con.tab(5);  // exactly on column 5: no blank, no line end
    con.print("E");
    con.locate(3, 1);
    con.print(std::string(80, 'T'));
    con.tab(10);  // past every column: the wrap's line end, then blanks up to column 10
    con.print("X");
    con.locate(6, 1);
    con.print(std::string(80, 'T'));
    // The cursor already stands on column 80, yet with the wrap pending that column counts as
    // passed. The tab ends the line and writes 79 blanks on row 7, and the "Y" takes its column
    // 80.
    con.tab(80);
    con.print("Y");
  });
  EXPECT_EQ(row(r.final_text, 1), "ABCDE");
  EXPECT_EQ(row(r.final_text, 4), std::string(9, ' ') + "X");
  EXPECT_EQ(row(r.final_text, 5), "");
  EXPECT_EQ(row(r.final_text, 7), std::string(79, ' ') + "Y");
}

// The foreground is held to 0..31 and the background to 0..15: 99 and 99 become 31 and 15, and -1
// becomes 0 in both.
TEST(Colours, SixteenAndAboveAreKeptForBlinkingAndOutOfRangeValuesAreClamped) {
  auto r = run([](Console& con) {
    con.colour(20, 3);
    con.print("B");
    con.colour(99, 99);
    con.print("C");
    con.colour(-1, -1);
    con.print("D");
  });
  EXPECT_EQ(r.final_machine.cell(1, 1).fg, 20);  // 16 + red: blinking red
  EXPECT_EQ(r.final_machine.cell(1, 1).bg, 3);
  EXPECT_EQ(r.final_machine.cell(1, 2).fg, 31);
  EXPECT_EQ(r.final_machine.cell(1, 2).bg, 15);
  EXPECT_EQ(r.final_machine.cell(1, 3).fg, 0);
  EXPECT_EQ(r.final_machine.cell(1, 3).bg, 0);
}

// Random runs of every screen service: the cursor never leaves the screen, a pending wrap only
// stands on column 80, row 25 changes only while the cursor is on it (or by a clear), and every
// cell keeps a colour in range.
TEST(Cursor, RandomServiceRunsKeepTheCursorRules) {
  // A fixed seed makes a failing run repeat exactly. The lambda below gives 0 to n-1.
  std::mt19937 random(20261220);
  auto pick = [&](uint32_t n) { return static_cast<int>(random() % n); };
  for (int run_number = 0; run_number < 40; ++run_number) {
    basrt::ScriptedOptions none;
    auto source = basrt::make_string_source("");
    basrt::ScriptedFrontend frontend(*source, none);
    basrt::MemoryPrinterSink sink;
    Console con(frontend, sink);
    // This reference follows the live machine through all steps, so whatever is to be compared
    // across a step must be copied first, as row 25 is.
    const basrt::Machine& m = con.machine();
    // About half the runs keep the key line, so both bottom rows, 24 and 25, are tried.
    if (pick(2) == 0) con.key_line_off();
    for (int step = 0; step < 400; ++step) {
      std::array<basrt::Cell, basrt::kCols> row_25{};
      for (int c = 1; c <= basrt::kCols; ++c) row_25[static_cast<size_t>(c - 1)] = m.cell(25, c);
      // Taken before the step: a print that starts on row 25 may write there and then wrap to row
      // 24, so the cursor's place afterwards would not excuse the change.
      const bool on_row_25 = m.cursor.row == 25;
      bool cleared = false;  // code 12 clears the whole screen, row 25 included
      switch (pick(7)) {
        case 0: {
          // Up to 119 characters, enough to wrap past a full row. About one in eight is a control
          // code, 31 or 12 with equal chance; the others are visible characters from 33 to 122.
          std::string text(static_cast<size_t>(pick(120)), ' ');
          for (char& ch : text) {
            ch = static_cast<char>(pick(8) == 0 ? (pick(2) ? 31 : 12) : 33 + pick(90));
          }
          cleared = text.find('\x0C') != std::string::npos;
          con.print(text);
          break;
        }
        case 1:
          con.end_line();
          break;
        case 2:
          con.next_zone();
          break;
        case 3:
          // The ranges here and in the cases below run past both limits on purpose, here -10 to
          // 89, so that clamping is tried along with ordinary values. The column of locate is left
          // out about one time in three.
          con.tab(pick(100) - 10);
          break;
        case 4:
          con.locate(pick(30) - 2, pick(3) ? std::optional<int>(pick(90) - 5) : std::nullopt);
          break;
        case 5:
          con.colour(pick(40) - 4, pick(20) - 2);
          break;
        case 6:
          con.print_number(static_cast<float>(pick(100000)) / 7.0f);
          break;
      }
      ASSERT_GE(m.cursor.row, 1);
      // The lowest row allowed depends on the key line, so it is asked of the machine instead of
      // being fixed at 25.
      ASSERT_LE(m.cursor.row, basrt::bottom_row(m));
      ASSERT_GE(m.cursor.col, 1);
      ASSERT_LE(m.cursor.col, basrt::kCols);
      ASSERT_TRUE(!m.cursor.pending_wrap || m.cursor.col == basrt::kCols);
      // A step is let off if it began on row 25, ended there or cleared the screen. After any
      // other step the row must be equal cell by cell, which catches a scroll that takes it along.
      if (!on_row_25 && !cleared && m.cursor.row != 25) {
        for (int c = 1; c <= basrt::kCols; ++c) {
          ASSERT_EQ(m.cell(25, c), row_25[static_cast<size_t>(c - 1)]) << "run " << run_number;
        }
      }
    }
    for (const basrt::Cell& cell : m.cells) {
      ASSERT_LE(cell.fg, 31);
      ASSERT_LE(cell.bg, 15);
    }
  }
}

// --- line input ---------------------------------------------------------------------------------

TEST(LineInput, PromptThenQuestionMarkAndBlankAndTheTypedTextStays) {
  std::string line;
  auto r = run([&](Console& con) { line = con.input_line("WHAT IS YOUR CHOICE"); }, "42\n");
  ASSERT_EQ(r.waits.size(), 1u);
  EXPECT_EQ(r.waits[0].kind, basrt::WaitKind::kLine);
  EXPECT_EQ(row(r.waits[0].text, 1), "WHAT IS YOUR CHOICE?");  // trailing blank dropped
  // The prompt has 19 characters and "? " adds two, so typing starts on column 22.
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
      {"delete key",
       "ABC\x7F\x7F"
       "Z\n",
       "AZ",
       "? AZ"},
      {"backspace on empty line", "\b\bA\n", "A", "? A"},
      {"escape empties the line",
       "HELLO\x1B"
       "BYE\n",
       "BYE",
       "? BYE"},
      {"other control bytes ignored", "A\x01\x07\tB\n", "AB", "? AB"},
      {"crlf ends the line", "XY\r\n", "XY", "? XY"},
      {"bytes above 126 ignored",
       "A\xC3\xA9"
       "B\n",
       "AB",
       "? AB"},
  };
  // The returned line and the screen are both compared, because a rub has to shorten the line and
  // blank its echo: right text with a leftover character on the screen would still fail.
  for (const Case& c : cases) {
    std::string line;
    auto r = run([&](Console& con) { line = con.input_line(""); }, c.keys);
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(row(r.final_text, 1), c.shown) << c.name;
  }
}

TEST(LineInput, At255CharactersFurtherOnesAreIgnored) {
  std::string line;
  // The 45 characters past the limit are neither kept nor echoed, and the Enter after them still
  // ends the line.
  auto r = run([&](Console& con) { line = con.input_line(""); }, std::string(300, 'x') + "\n");
  EXPECT_EQ(line, std::string(255, 'x'));
  // "? " and 255 characters fill rows 1 to 3 and 17 columns of row 4.
  EXPECT_EQ(row(r.final_text, 1), "? " + std::string(78, 'x'));
  EXPECT_EQ(row(r.final_text, 4), std::string(17, 'x'));
  EXPECT_EQ(r.final_machine.cursor.row, 5);
}

// "? " and 78 characters fill row 1, and two more stand on row 2. Three rubs take those two and
// the one on column 80 of row 1, where the "Z" then goes.
TEST(LineInput, BackspaceFollowsTheEchoAcrossAWrap) {
  std::string line;
  auto r =
      run([&](Console& con) { line = con.input_line(""); }, std::string(80, 'y') + "\b\b\bZ\n");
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
  // After the rubs the cursor is on row 23, so Enter moves it to row 24 without another scroll and
  // the line stays where it was.
  EXPECT_EQ(row(r.final_text, 24), "");
}

// Random typing with every editing key, from a random row: the line returned is the one the keys
// make, and the screen shows exactly the prompt and that line, wherever the echo wrapped and
// scrolled, with every rubbed-out character blank again.
TEST(LineInput, RandomTypingShowsExactlyTheLineItReturns) {
  std::mt19937 random(5);
  auto pick = [&](uint32_t n) { return static_cast<int>(random() % n); };
  for (int run_number = 0; run_number < 60; ++run_number) {
    std::string keys;
    std::string want;
    // About a third of the runs type 600 keys, usually enough to reach the 255-character limit;
    // the others stay below 200.
    const int count = pick(3) == 0 ? 600 : pick(200);
    for (int i = 0; i < count; ++i) {
      // Out of 40: one escape, three rubs, one ignored byte and 35 printable characters. With so
      // few escapes, lines grow long enough to wrap and scroll.
      const int kind = pick(40);
      if (kind == 0) {
        keys.push_back('\x1B');
        want.clear();
      } else if (kind <= 3) {
        keys.push_back(kind == 1 ? '\b' : '\x7F');
        if (!want.empty()) want.pop_back();
      } else if (kind == 4) {
        keys.push_back(static_cast<char>(pick(2) ? 1 : 200));  // ignored
      } else {
        const char ch = static_cast<char>(32 + pick(95));
        keys.push_back(ch);
        // A character past the limit is dropped for good, so a later rub takes the 255th kept
        // character and not one of those dropped.
        if (want.size() < 255) want.push_back(ch);
      }
    }
    const int start_row = 1 + pick(24);
    std::string line;
    auto r = run(
        [&](Console& con) {
          con.locate(start_row, 1);
          line = con.input_line("");
        },
        keys + "\n");
    ASSERT_EQ(line, want) << "run " << run_number;
    // Where the prompt stands now: its row moved up by every scroll.
    const int prompt_row = start_row - static_cast<int>(r.final_machine.scrolls);
    ASSERT_GE(prompt_row, 1);
    std::string shown = "? " + want;
    std::string expected;
    // Builds the whole expected screen: empty rows above the prompt, then the prompt and line cut
    // into pieces of 80, then empty rows. Comparing all 25 rows also finds rubbed-out characters
    // left behind elsewhere.
    for (int row_number = 1; row_number <= 25; ++row_number) {
      std::string text;
      if (row_number >= prompt_row && !shown.empty()) {
        text = shown.substr(0, std::min<size_t>(80, shown.size()));
        shown.erase(0, text.size());
      }
      // For a row of blanks the search finds nothing and gives npos; adding one wraps to 0, so the
      // row is emptied without a special case.
      text.erase(text.find_last_not_of(' ') + 1);
      expected += text + "\n";
    }
    EXPECT_EQ(r.final_text, expected) << "run " << run_number;
  }
}

TEST(LineInput, ItemsOfTheLine) {
  std::vector<float> numbers;
  std::string text;
  run(
      [&](Console& con) {
        // Items are split at commas: "-25 ohms" gives -25, its trailing words ignored, and the
        // fourth item, 8, is dropped because three were asked for.
        numbers = con.input_numbers("", 3);
        // Reads a new line, not the leftover 8. Leading blanks are skipped, the quotes keep the
        // comma inside the item, and what follows the closing quote is discarded.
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
  // Without an Enter the typed characters are echoed but no line is returned: the end of input
  // stops the program inside the call.
  auto r = run([](Console& con) { con.input_line("NAME"); }, "PARTIAL");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.errors, "program: input ended\n");
  EXPECT_EQ(row(r.final_text, 1), "NAME? PARTIAL");
}

TEST(LineInput, EchoOnRow25StaysThereWhenTheWrapScrollsAndBackspaceFindsIt) {
  std::string line;
  auto r = run(
      [&](Console& con) {
        con.key_line_off();
        con.locate(25, 1);
        line = con.input_line("");
      },
      std::string(85, 'q') + std::string(10, '\b') + "\n");
  // "? " and 78 characters fill row 25; the 79th wraps, which scrolls rows 1..24 and goes on at
  // row 24. Ten rubs take the 7 characters of row 24 and then 3 of row 25, which did not move.
  EXPECT_EQ(line, std::string(75, 'q'));
  EXPECT_EQ(row(r.final_text, 25), "? " + std::string(75, 'q'));
  EXPECT_EQ(row(r.final_text, 24), "");
  // The rubs bring the cursor back to row 25, so Enter scrolls rows 1 to 24 once more. This row
  // would show the seven wrapped characters if they had not been blanked first.
  EXPECT_EQ(row(r.final_text, 23), "");
}

// Five rubs meet two typed characters; the other three find the line empty and leave the "? " and
// the prompt alone. The prompt's last 20 characters are on row 2, where the typing goes on.
TEST(LineInput, APromptLongerThanARowWrapsAndBackspaceNeverTakesIt) {
  std::string line;
  auto r =
      run([&](Console& con) { line = con.input_line(std::string(100, 'P')); }, "AB\b\b\b\b\bZ\n");
  EXPECT_EQ(line, "Z");
  EXPECT_EQ(row(r.final_text, 1), std::string(80, 'P'));
  EXPECT_EQ(row(r.final_text, 2), std::string(20, 'P') + "? Z");
  EXPECT_EQ(r.final_machine.cursor.row, 3);
  EXPECT_EQ(r.final_machine.cursor.col, 1);
}

// "? " and 78 characters end on column 80 with a wrap pending. Enter uses it up, so "NEXT" stands
// on row 2 with no empty row between.
TEST(LineInput, EnterAfterAnEchoEndingOnColumn80MovesOneRow) {
  auto r = run(
      [&](Console& con) {
        con.input_line("");
        con.print("NEXT");
      },
      std::string(78, 'e') + "\n");
  EXPECT_EQ(row(r.final_text, 1), "? " + std::string(78, 'e'));
  EXPECT_EQ(row(r.final_text, 2), "NEXT");
}

TEST(LineInput, EnterOnRow24ScrollsAndTheTypedTextStays) {
  auto r = run(
      [&](Console& con) {
        con.locate(24, 1);
        con.input_line("LAST");
      },
      "9\n");
  EXPECT_EQ(row(r.final_text, 23), "LAST? 9");
  EXPECT_EQ(row(r.final_text, 24), "");
  EXPECT_EQ(r.final_machine.cursor.row, 24);
  EXPECT_EQ(r.final_machine.cursor.col, 1);
}

TEST(LineInput, KeysWithoutACharacterAreIgnored) {
  std::string line;
  auto r = run(
      [&](Console& con) {
        for (int key : {int{basrt::kKeyLeft}, int{basrt::kKeyF1}, 0, 9, 200}) {
          // These are key numbers, not text, so they go straight into the machine's queue. They
          // lie in front of the "OK" and the line input has to pass over all five before it reads
          // it.
          basrt::ConsoleSeam::machine(con).keys.push_back(key);
        }
        line = con.input_line("");
      },
      "OK\n");
  EXPECT_EQ(line, "OK");
  EXPECT_EQ(row(r.final_text, 1), "? OK");
}

// "? " and 170 characters take rows 1 and 2 and twelve columns of row 3. Escape goes back over
// both wraps to just after the prompt, and Enter then leads to row 2, not row 4.
TEST(LineInput, EscapeAfterAWrapRubsOutEveryRowOfTheLine) {
  std::string line;
  auto r =
      run([&](Console& con) { line = con.input_line(""); }, std::string(170, 'm') + "\x1B" + "R\n");
  EXPECT_EQ(line, "R");
  EXPECT_EQ(row(r.final_text, 1), "? R");
  EXPECT_EQ(row(r.final_text, 2), "");
  EXPECT_EQ(row(r.final_text, 3), "");
  EXPECT_EQ(r.final_machine.cursor.row, 2);
}

// --- keys and time -------------------------------------------------------------------------------

TEST(Keys, WaitKeyTakesOneKeyAndCrLfCountsAsOne) {
  std::vector<std::string> keys;
  auto r = run(
      [&](Console& con) {
        // Three waits for four bytes: if the LF counted as a key of its own, the third wait would
        // return it instead of the "b".
        for (int i = 0; i < 3; ++i) keys.push_back(con.wait_key());
      },
      "a\r\nb");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "\r", "b"}));
  ASSERT_EQ(r.waits.size(), 3u);
  EXPECT_EQ(r.waits[0].kind, basrt::WaitKind::kKey);
}

// At the end of input a poll gives an empty string and the program goes on, whereas a wait there
// ends it.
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

TEST(Keys, EachPollAndEachWaitTakesOneKey) {
  std::vector<std::string> keys;
  auto r = run(
      [&](Console& con) {
        keys.push_back(con.key_poll());
        keys.push_back(con.wait_key());
        keys.push_back(con.key_poll());
        keys.push_back(con.wait_key());
        keys.push_back(con.key_poll());
      },
      "ab\r\rc\n");
  // A lone CR is Enter as well; CR LF and LF are one Enter each.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "\r", "\r", "c"}));
  ASSERT_EQ(r.waits.size(), 2u) << "a poll is not a wait and is not recorded";
  EXPECT_EQ(r.status, 0);
}

TEST(Keys, AKeyWithoutACharacterIsNulAndItsCode) {
  std::string key;
  run([&](Console& con) {
    basrt::ConsoleSeam::machine(con).keys.push_back(basrt::kKeyUp);
    key = con.key_poll();
  });
  // The length is given because a string built from the literal alone would stop at the leading
  // NUL and be empty.
  EXPECT_EQ(key, std::string("\0\x01", 2));
}

// The first wait takes the "x" and the second finds nothing left. The body is abandoned there, so
// the flag stays false, while the text printed before remains on the screen.
TEST(Keys, AWaitAtTheEndOfInputEndsTheProgramWithStatus3) {
  bool after = false;
  auto r = run(
      [&](Console& con) {
        con.wait_key();
        con.print("FIRST");
        con.wait_key();
        after = true;
      },
      "x");
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(after);
  EXPECT_EQ(r.errors, "program: input ended\n");
  EXPECT_EQ(row(r.final_text, 1), "FIRST");
}

// Pauses of zero or less add nothing, so the half second alone counts: 500000 microseconds. A
// negative time taken as unsigned would throw the clock far ahead.
TEST(Keys, APauseOfNoTimeOrLessLeavesTheClock) {
  uint64_t clock = 1;
  run([&](Console& con) {
    con.pause(-3);
    con.pause(0);
    con.pause(0.5);
    clock = con.machine().clock_us;
  });
  EXPECT_EQ(clock, 500000u);
}

TEST(Determinism, AProgramRunsTheSameManyTimesInOneProcess) {
  auto body = [](Console& con) {
    con.key_line_off();
    const std::string name = con.input_text("NAME");
    con.print("HI " + name);
    con.lprint("FOR " + name);
    con.lprint_end_line();
    con.locate(25, 1);
    con.print("KEY");
    con.wait_key();
  };
  // The first session is the yardstick for the repeats. State left in the process by one session
  // would show as a difference, and the fixed texts checked at the end rule out runs that agree on
  // a wrong result.
  const auto first = session::run(body, "ADA\nk");
  for (int i = 0; i < 3; ++i) {
    const auto again = session::run(body, "ADA\nk");
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.printer, first.printer);
    EXPECT_EQ(again.final_text, first.final_text);
    // This must stop the test on a mismatch, since the loop below indexes both lists by the first
    // one's size.
    ASSERT_EQ(again.waits.size(), first.waits.size());
    for (size_t w = 0; w < first.waits.size(); ++w) {
      EXPECT_EQ(again.waits[w].text, first.waits[w].text);
    }
  }
  EXPECT_EQ(first.printer, "FOR ADA\r\n");
  EXPECT_EQ(row(first.final_text, 25), "KEY");
}

TEST(Keys, PauseAdvancesTheMachineClockWithoutRealTime) {
  uint64_t clock = 0;
  run([&](Console& con) {
    con.pause(2);
    clock = con.machine().clock_us;
  });
  EXPECT_EQ(clock, 2000000u);
}

// A keyboard that types 'p' during each pause and notes each pause it is asked for and the clock
// of the machine it is shown meanwhile.
class PauseTypist : public basrt::Frontend {
 public:
  // Reports the end of input at once, so a console that waited where it should pause or poll would
  // not get a key from here.
  basrt::Input await_keys(const basrt::Machine&) override { return {{}, true}; }
  basrt::Input poll_keys(const basrt::Machine&) override { return {}; }
  basrt::Input pause(const basrt::Machine& m, uint64_t us) override {
    asked.push_back(us);
    shown_clock.push_back(m.clock_us);
    return {{'p'}};
  }
  void finish(const basrt::Machine&, int) override {}
  std::vector<uint64_t> asked;
  std::vector<uint64_t> shown_clock;
};

TEST(Keys, TheConsoleClampsEachPauseOnceAndQueuesTheKeysTypedMeanwhile) {
  // Unsigned 64-bit numbers end near 1.8447e19. Converting a larger double, or infinity, to one is
  // undefined in C++, so the time has to be limited before the conversion. NaN must be caught as
  // well, and counts as no pause.
  constexpr uint64_t kLongest = 18'000'000'000'000'000'000u;  // 1.8e19 us, within the clock
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, uint64_t>> cases = {
      {-3, 0}, {0, 0}, {nan, 0}, {0.25, 250'000}, {1e300, kLongest}, {inf, kLongest}};
  for (const auto& [seconds, us] : cases) {
    PauseTypist keyboard;
    basrt::MemoryPrinterSink printer;
    // A new console for each case starts the clock at 0, so its reading afterwards is the clamped
    // pause itself.
    Console con(keyboard, printer);
    basrt::ConsoleSeam::machine(con).keys.push_back('a');  // typed ahead: stays in front
    con.pause(seconds);
    // A list of exactly one entry: the keyboard is asked once even for a pause of zero, which
    // still lets it hand over a key.
    EXPECT_EQ(keyboard.asked, std::vector<uint64_t>{us}) << seconds;
    EXPECT_EQ(keyboard.shown_clock, std::vector<uint64_t>{us}) << "the clock moves first";
    EXPECT_EQ(con.machine().clock_us, us) << seconds;
    EXPECT_EQ(con.key_poll(), "a");
    // The key typed during the pause comes after the one already queued, so typing order is kept.
    EXPECT_EQ(con.key_poll(), "p");
    EXPECT_EQ(con.key_poll(), "");
  }
}

// A keyboard that types the next of its keys at each wait and notes whether the machine it is
// shown at each wait, poll and pause shows its cursor: L where it does, else k (a wait), p (a
// poll) or s (a pause).
class CursorWatcher : public basrt::Frontend {
 public:
  explicit CursorWatcher(std::vector<int> keys) : keys_(std::move(keys)) {}
  basrt::Input await_keys(const basrt::Machine& m) override {
    // Noted before the test for the end, so a wait that finds no key left also adds its letter.
    seen.push_back(m.cursor_shown ? 'L' : 'k');
    if (next_ == keys_.size()) return {{}, true};
    return {{keys_[next_++]}};
  }
  basrt::Input poll_keys(const basrt::Machine& m) override {
    seen.push_back(m.cursor_shown ? 'L' : 'p');
    return {};
  }
  basrt::Input pause(const basrt::Machine& m, uint64_t) override {
    seen.push_back(m.cursor_shown ? 'L' : 's');
    return {};
  }
  void finish(const basrt::Machine&, int) override {}
  std::string seen;

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
};

// The cursor shows while a line is typed, at every key of it, and at no other wait: a key wait,
// a poll, a pause.
TEST(Keys, TheCursorShowsOnlyWhileALineIsTyped) {
  // Three keys make the first line, "x" answers the key wait, and the last two make the second
  // line. With the poll and the pause between, the record is LLL, k, p, s, LL.
  CursorWatcher keyboard({'4', '2', basrt::kKeyEnter, 'x', '7', basrt::kKeyEnter});
  basrt::MemoryPrinterSink printer;
  Console con(keyboard, printer);
  EXPECT_FALSE(con.machine().cursor_shown);
  EXPECT_EQ(con.input_line("N"), "42");
  EXPECT_FALSE(con.machine().cursor_shown);
  EXPECT_EQ(con.wait_key(), "x");
  EXPECT_EQ(con.key_poll(), "");
  con.pause(1);
  EXPECT_EQ(con.input_line("M"), "7");
  EXPECT_EQ(keyboard.seen, "LLLkpsLL");
  // All keys are used by now, so this line input throws. It comes after the record is compared
  // because its own wait would add one more L.
  EXPECT_THROW(con.input_line("END"), basrt::InputEnded);
}

}  // namespace
