// The renderer against the strict terminal model: what the model shows after the frames must be
// the machine's screen cell for cell, with its colours and its cursor; frames must be small when
// little changed; no byte of what a program prints may reach the terminal as a control.
#include "common/frontend/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/frontend/terminal/terminal_view.h"
#include "common/model/font.h"
#include "common/model/machine.h"
#include "tests/support/screen_fixtures.h"
#include "tests/support/vt_model.h"

namespace {

using screen_fixtures::write_text;

using basrt::Machine;
using basrt::TerminalScreen;
using basrt::TermSize;

// What a machine code must look like on the terminal, written out independently of the renderer.
char32_t expected_glyph(int code) {
  if (code == 0) return U' ';
  if (code >= 32 && code <= 126) return static_cast<char32_t>(code);
  if (code < 32) return static_cast<char32_t>(0x2400 + code);
  if (code == 127) return U'\u2421';
  return U'\u00b7';
}

// The model shows the machine's text screen in rows 1..rows, with its colours and cursor.
void expect_shows(const vt::Model& t, const Machine& m, int rows) {
  ASSERT_EQ(t.errors(), std::vector<std::string>{});
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= basrt::kCols; ++c) {
      const basrt::Cell& cell = m.cell(r, c);
      const vt::Cell& shown = t.at(r, c);
      const char32_t glyph = expected_glyph(cell.code);
      ASSERT_EQ(shown.glyph, glyph) << "row " << r << " col " << c;
      ASSERT_EQ(shown.bg, vt::ansi_colour(cell.bg)) << "row " << r << " col " << c;
      if (glyph != U' ') {
        ASSERT_EQ(shown.fg, vt::ansi_colour(cell.fg & 15)) << "row " << r << " col " << c;
        ASSERT_EQ(shown.blink, cell.fg >= 16) << "row " << r << " col " << c;
      }
    }
  }
  EXPECT_EQ(t.cursor_row(), std::min(m.cursor.row, rows));
  EXPECT_EQ(t.cursor_col(), m.cursor.col);
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_FALSE(t.in_synchronized_update());
}

// A machine at a line input: the cursor shows where typing goes.
Machine typing() {
  Machine m;
  m.cursor_shown = true;
  return m;
}

struct Fixture {
  Machine m = typing();
  TerminalScreen screen;
  vt::Model term{25, 80};
  std::string last;  // the last frame's bytes
  void draw(TermSize size = {}) {
    last = screen.frame(m, size);
    term.feed(last);
  }
};

TEST(TerminalScreen, FirstFrameDrawsTheWholeScreen) {
  Fixture f;
  f.term.feed("$ previous shell line");
  basrt::clear_screen(f.m);
  write_text(f.m, 1, 1, "WHAT IS YOUR NAME? ");
  f.m.cursor = {1, 20, false};
  f.draw();
  expect_shows(f.term, f.m, 25);
  EXPECT_EQ(f.screen.frame(f.m, {}), "");  // nothing changed: nothing sent
}

TEST(TerminalScreen, TypingAtTheCursorSendsJustTheCharacters) {
  Fixture f;
  write_text(f.m, 1, 1, "NAME? ");
  f.m.cursor = {1, 7, false};
  f.draw();
  write_text(f.m, 1, 7, "A");
  f.m.cursor = {1, 8, false};
  f.draw();
  EXPECT_EQ(f.last, "A");
  // Backspace: the cell blanked, the cursor one back.
  write_text(f.m, 1, 7, " ");
  f.m.cursor = {1, 7, false};
  f.draw();
  EXPECT_LE(f.last.size(), 12u);
  expect_shows(f.term, f.m, 25);
}

// The terminal, like the machine, waits to wrap after writing its last column: the character
// typed there and the one after it cost their own byte each, and the cursor shows where it is.
TEST(TerminalScreen, TypingThroughColumnEightyCostsOneByteACharacter) {
  Fixture f;
  write_text(f.m, 5, 1, std::string(78, 'A'));
  f.m.cursor = {5, 79, false};
  f.draw();
  const struct {
    int row, col;
    basrt::Cursor cursor;
  } typed[] = {{5, 79, {5, 80, false}},
               {5, 80, {5, 80, true}},
               {6, 1, {6, 2, false}},
               {6, 2, {6, 3, false}}};
  for (const auto& t : typed) {
    write_text(f.m, t.row, t.col, "B");
    f.m.cursor = t.cursor;
    f.draw();
    EXPECT_EQ(f.last, "B") << "typed at row " << t.row << " column " << t.col;
    expect_shows(f.term, f.m, 25);
  }
  // Rubbed out again at column 80: the cursor comes back from the wrap by itself.
  write_text(f.m, 6, 1, "  ");
  write_text(f.m, 5, 80, " ");
  f.m.cursor = {5, 80, false};
  f.draw();
  expect_shows(f.term, f.m, 25);
}

// Blanks where text was go as one erase when that is shorter than writing them: to the end of the
// row (EL), n characters (ECH), or everything below (ED), in the blanks' own background.
TEST(TerminalScreen, OldTextGoesByTheCheapestErase) {
  Fixture f;
  for (int row = 1; row <= 20; ++row) write_text(f.m, row, 1, std::string(60, 'X'));
  f.draw();
  // Row 3 shortened to ten characters: one EL.
  write_text(f.m, 3, 11, std::string(50, ' '));
  // Row 4: a gap of 30 in the middle, the rest kept: one ECH.
  write_text(f.m, 4, 11, std::string(30, ' '));
  f.m.cursor = {1, 1, false};
  f.draw();
  EXPECT_NE(f.last.find("\x1b[K"), std::string::npos) << f.last;
  EXPECT_NE(f.last.find("\x1b[30X"), std::string::npos) << f.last;
  EXPECT_LE(f.last.size(), 24u) << f.last;
  expect_shows(f.term, f.m, 25);
  // Everything from row 10 down cleared in blue: one ED in blue.
  f.m.bg = 1;
  for (int row = 10; row <= 25; ++row) write_text(f.m, row, 1, std::string(80, ' '));
  f.draw();
  EXPECT_NE(f.last.find("\x1b[44m\x1b[J"), std::string::npos) << f.last;
  EXPECT_LE(f.last.size(), 16u) << f.last;
  expect_shows(f.term, f.m, 25);
  // A clear of the whole screen costs a move and an erase.
  f.m.bg = 0;
  basrt::clear_screen(f.m);
  f.draw();
  EXPECT_LE(f.last.size(), 16u) << f.last;
  expect_shows(f.term, f.m, 25);
}

TEST(TerminalScreen, OneChangedCellFarAwayCostsOneMoveAndNoColours) {
  Fixture f;
  f.draw();
  write_text(f.m, 17, 42, "X");
  f.draw();
  EXPECT_EQ(f.last.find("m"), std::string::npos) << "no colour change needed: " << f.last;
  EXPECT_NE(f.last.find("\x1b[17;42HX"), std::string::npos) << f.last;
  EXPECT_LE(f.last.size(), 40u);
  expect_shows(f.term, f.m, 25);
  // Neighbouring changes on one row need no move between them.
  write_text(f.m, 17, 43, "YZ");
  f.draw();
  EXPECT_NE(f.last.find("YZ"), std::string::npos);
  expect_shows(f.term, f.m, 25);
}

// A menu's lines, indented by one under each other: the next line is reached by CR LF with its
// blank written again, and a cell straight above the cursor by VPA, cheaper than CUP or CUU.
TEST(TerminalScreen, MovesTakeTheCheapestWayIncludingUnchangedCells) {
  Fixture f;
  f.draw();
  write_text(f.m, 4, 2, "1 SERIES C");
  write_text(f.m, 5, 2, "2 SERIES L");
  write_text(f.m, 6, 2, "3 SHUNT C");
  f.m.cursor = {6, 11, false};
  f.draw();
  EXPECT_NE(f.last.find("1 SERIES C\r\n 2 SERIES L\r\n 3 SHUNT C"), std::string::npos) << f.last;
  expect_shows(f.term, f.m, 25);
  f.m.cursor = {20, 11, false};
  f.draw();
  write_text(f.m, 3, 11, "Y");
  f.m.cursor = {3, 12, false};
  f.draw();
  EXPECT_EQ(f.last, "\x1b[3dY");
  expect_shows(f.term, f.m, 25);
}

TEST(TerminalScreen, ColoursMapToTheTerminalsSixteen) {
  struct Case {
    int fg, bg;
    const char* sgr;
  };
  // Machine order: black, blue, green, cyan, red, magenta, brown, white, then bright forms;
  // 16 and above blink. The screen is first cleared in white on black, so only what differs from
  // that is sent before the character.
  const Case cases[] = {{1, 0, "34"},
                        {4, 1, "31;44"},
                        {6, 3, "33;46"},
                        {14, 9, "93;104"},
                        {15, 12, "97;101"},
                        {8, 5, "90;45"},
                        {23, 0, "5"},
                        {28, 7, "91;47;5"}};
  for (const Case& c : cases) {
    Fixture f;
    f.m.fg = c.fg;
    f.m.bg = c.bg;
    write_text(f.m, 1, 1, "Q");
    f.draw();
    EXPECT_NE(f.last.find("\x1b[0;37;40m\x1b[H\x1b[2J"), std::string::npos) << f.last;
    EXPECT_NE(f.last.find(std::string("\x1b[") + c.sgr + "mQ"), std::string::npos)
        << c.fg << "/" << c.bg << ": " << f.last;
    expect_shows(f.term, f.m, 25);
  }
}

TEST(TerminalScreen, WithoutColourOnlyBlinkIsSent) {
  basrt::RenderOptions o;
  o.colour = false;
  Machine m;
  m.fg = 20;
  m.bg = 1;
  basrt::clear_screen(m);
  write_text(m, 1, 1, "BLINK");
  TerminalScreen screen(o);
  const std::string bytes = screen.frame(m, {});
  for (const char* code : {"34", "44", "37", "40"}) {
    EXPECT_EQ(bytes.find(std::string(";") + code), std::string::npos) << code;
  }
  EXPECT_NE(bytes.find("\x1b[0m\x1b[H\x1b[2J\x1b[5mBLINK"), std::string::npos) << bytes;
}

// A title or answer with ESC, BEL, CSI and the other codes outside 32..126: every one drawn as a
// visible glyph, none sent as itself.
TEST(TerminalScreen, ControlCodesInTextNeverReachTheTerminal) {
  Fixture f;
  std::string nasty =
      "T\x1b[2J\x07\x9b"
      "31m\x1b]0;owned\x07\x00\x7f\x0d\x0a\x08\x90\xff";
  nasty.push_back('\x00');
  write_text(f.m, 2, 1, nasty);
  for (int code = 0; code < 256; ++code)
    basrt::write_cell(f.m, 5 + code / 80, 1 + code % 80, static_cast<uint8_t>(code));
  f.draw();
  expect_shows(f.term, f.m, 25);
  EXPECT_EQ(f.last.find('\x07'), std::string::npos);
  EXPECT_EQ(f.last.find("\x1b]"), std::string::npos);
  EXPECT_EQ(f.term.row_text(2).substr(0, 1 + 3 + 3), "T\u241b[2J");
  // Without Unicode, nothing from 128 on is sent at all.
  basrt::RenderOptions ascii;
  ascii.unicode = false;
  TerminalScreen plain(ascii);
  const std::string bytes = plain.frame(f.m, {});
  for (const char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  vt::Model t(25, 80);
  t.feed(bytes);
  EXPECT_EQ(t.errors(), std::vector<std::string>{});
  EXPECT_EQ(t.row_text(2).substr(0, 5), "T.[2J");
}

// Random edits, scrolls, clears and cursor moves; after every frame the model must show the
// machine exactly. Covers the 80 x 25 terminal, a larger one, and 80 x 24 with row 25 blank.
TEST(TerminalScreen, RandomEditsAlwaysEndInTheMachinesScreen) {
  struct Size {
    int rows, cols;
  };
  // With a terminal that erases in the pen's colour (xterm) and one that erases in its own
  // background (tmux): the renderer told which, the cells show the machine's colours either way.
  for (const bool bce : {true, false}) {
    for (const Size s : {Size{25, 80}, Size{31, 100}, Size{24, 80}}) {
      SCOPED_TRACE(bce ? "bce" : "no bce");
      std::mt19937 rng(static_cast<unsigned>(s.rows * 1000 + s.cols));
      auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      Fixture f;
      basrt::RenderOptions options;
      options.erase_in_pen = bce;
      f.screen = TerminalScreen(options);
      f.term = vt::Model(s.rows, s.cols);
      f.term.set_bce(bce);
      const int rows = std::min(s.rows, 25);
      for (int step = 0; step < 300; ++step) {
        const int what = pick(10);
        if (what < 6) {
          f.m.fg = pick(32);
          f.m.bg = pick(16);
          const int row = 1 + pick(rows);
          const int col = 1 + pick(80);
          const int n = 1 + pick(12);
          for (int i = 0; i < n && col + i <= 80; ++i) {
            const int code = pick(8) == 0 ? pick(256) : 32 + pick(95);
            basrt::write_cell(f.m, row, col + i, static_cast<uint8_t>(code));
          }
        } else if (what == 6) {
          basrt::scroll_up(f.m);
        } else if (what == 7 && pick(8) == 0) {
          f.m.bg = pick(16);
          basrt::clear_screen(f.m);
        } else if (what >= 8) {
          // A run of blanks, as when old text is rubbed out: the erases' ground.
          f.m.bg = pick(3) == 0 ? pick(16) : f.m.bg;
          const int row = 1 + pick(rows);
          const int col = 1 + pick(80);
          for (int c = col; c <= std::min(80, col + pick(70)); ++c)
            basrt::write_cell(f.m, row, c, ' ');
        }
        const int cursor_col = 1 + pick(80);
        f.m.cursor = {1 + pick(24), cursor_col, cursor_col == 80 && pick(2) == 0};
        f.draw({s.rows, s.cols});
        ASSERT_NO_FATAL_FAILURE(expect_shows(f.term, f.m, rows)) << "step " << step;
      }
    }
  }
}

// Without bce no erase is sent inside the machine's screen: a redraw writes its blanks, and only
// what lies beyond the 80 x 25 cells is erased (to the terminal's own background, which is what
// it shows there anyway). What it costs against the erases: the bench's figures.
TEST(TerminalScreen, WithoutBceTheBlanksAreWrittenInTheMachinesBlack) {
  Fixture f;
  basrt::RenderOptions options;
  options.erase_in_pen = false;
  f.screen = TerminalScreen(options);
  f.term = vt::Model(30, 100);
  f.term.set_bce(false);
  f.term.feed("\x1b[47mOLD SHELL TEXT\x1b[0m");
  write_text(f.m, 1, 1, "HELLO");
  f.m.cursor = {2, 1, false};
  f.draw({30, 100});
  expect_shows(f.term, f.m, 25);
  EXPECT_EQ(f.last.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(f.term.at(1, 81).bg, -1);  // beyond the screen: the terminal's own
  EXPECT_EQ(f.term.at(26, 1).bg, -1);
  EXPECT_EQ(f.term.row_text(26), "");
  // Rubbing out a word writes blanks; no erase.
  write_text(f.m, 1, 1, "     ");
  f.draw({30, 100});
  expect_shows(f.term, f.m, 25);
  EXPECT_EQ(f.last.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(f.last.find("X"), std::string::npos);
}

// A window smaller than the screen (tmux's pane under its status line, kitty's and qterminal's
// first windows) shows the rows and columns around the cursor, its last row telling in black on
// white which are out of sight; it follows the cursor and redraws whole once large enough.
TEST(TerminalScreen, ASmallWindowShowsTheRowsAroundTheCursor) {
  struct Case {
    int rows, cols;
    int top;  // the machine row on the window's first
    std::string mark;
  };
  const std::vector<Case> cases = {
      {23, 80, 3, " ^ rows 1-2 above  v row 25 below  of the 80 x 25 screen"},
      {20, 71, 6, " ^ rows 1-5 above  v row 25 below  > columns 72-80  of the 80 x 25 screen"},
      {15, 58, 11, " ^ rows 1-10 above  v row 25 below  > columns 59-80  of the 80 x 25 screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    Fixture f;
    for (int row = 1; row <= 25; ++row) write_text(f.m, row, 1, "ROW " + std::to_string(row));
    write_text(f.m, 24, 74, "RIGHT");
    f.m.cursor = {24, 30, true};
    f.term = vt::Model(c.rows, c.cols);
    f.draw({c.rows, c.cols});
    ASSERT_EQ(f.term.errors(), std::vector<std::string>{});
    const int shown = c.rows - 1;
    for (int row = 1; row <= shown; ++row) {
      EXPECT_EQ(f.term.row_text(row),
                "ROW " + std::to_string(c.top + row - 1) +
                    (c.top + row - 1 == 24 && c.cols == 80 ? std::string(67, ' ') + "RIGHT" : ""));
    }
    EXPECT_EQ(f.term.row_text(c.rows), c.mark.substr(0, static_cast<size_t>(c.cols)));
    EXPECT_EQ(f.term.at(c.rows, 2).fg, 0);
    EXPECT_EQ(f.term.at(c.rows, c.cols).bg, 7);
    EXPECT_EQ(f.term.cursor_row(), 24 - c.top + 1);
    EXPECT_EQ(f.term.cursor_col(), 30);
    EXPECT_TRUE(f.term.cursor_visible());
    // Typing on row 25 near its end brings them into sight, the rows one further down.
    f.m.cursor = {25, 78, true};
    f.draw({c.rows, c.cols});
    EXPECT_EQ(f.term.row_text(shown), c.cols == 80 ? "ROW 25" : "");
    const int left = std::max(1, 78 - c.cols + 1);  // the columns up to the cursor's
    EXPECT_EQ(f.term.row_text(shown - 1).find("RIGHT"), static_cast<size_t>(74 - left));
    EXPECT_EQ(f.term.cursor_row(), shown);
    EXPECT_EQ(f.term.cursor_col(), std::min(78, c.cols));
    EXPECT_EQ(f.term.row_text(1).substr(0, 4), c.cols == 80 ? "ROW " : "");
    // A screen that starts again at its top is shown from its top.
    f.m = typing();
    write_text(f.m, 1, 1, "AGAIN");
    f.m.cursor = {1, 6, true};
    f.draw({c.rows, c.cols});
    EXPECT_EQ(f.term.row_text(1), "AGAIN");
    EXPECT_EQ(f.term.row_text(c.rows).substr(0, 11), " v rows " + std::to_string(c.rows) + "-");
    EXPECT_EQ(f.term.errors(), std::vector<std::string>{});
    // Large enough, the whole screen.
    f.term.resize(25, 80);
    f.draw({25, 80});
    expect_shows(f.term, f.m, 24);
  }
}

TEST(TerminalScreen, ATinyWindowShowsANoticeAndRedrawsWhenLarger) {
  Fixture f;
  write_text(f.m, 1, 1, "HELLO");
  f.term = vt::Model(3, 60);
  f.draw({3, 60});
  EXPECT_EQ(f.term.row_text(1), "Please enlarge the terminal to 80 x 24 (it is 60 x 3)");
  EXPECT_EQ(f.term.row_text(2), "Typing goes on: what you type is kept.");
  EXPECT_FALSE(f.term.cursor_visible());
  EXPECT_EQ(f.screen.frame(f.m, {3, 60}), "");  // the notice is not sent again
  f.term.resize(24, 80);
  f.draw({24, 80});
  expect_shows(f.term, f.m, 24);
  // The notice fits even a tiny terminal.
  f.term.resize(3, 10);
  f.draw({3, 10});
  EXPECT_EQ(f.term.row_text(1), "Please enl");
  EXPECT_EQ(f.term.row_text(2), "Typing goe");
  EXPECT_EQ(f.term.errors(), std::vector<std::string>{});
}

// The program runs on the alternate screen, its cursor in the machine's white; leaving brings
// the shell's lines back as they were and the last screen below them, in the terminal's own
// colours where the machine's are white on black (a light terminal keeps its background), the
// prompt on the row below its last used row, and the terminal's own cursor colour.
TEST(TerminalView, LeavingLeavesTheLastScreenBelowTheShellsLines) {
  Machine m = typing();
  write_text(m, 1, 1, "ONE");
  write_text(m, 4, 1, "FOUR");
  m.cell(4, 6) = basrt::Cell{'!', 14, 1};  // yellow on blue
  m.cell(4, 8) = basrt::Cell{'G', 2, 0};   // green on black
  m.cursor = {10, 5, true};
  basrt::TerminalView view;
  vt::Model term(25, 80);
  term.feed("$ zdesign\r\n");
  term.feed(view.frame(m, {}));
  EXPECT_TRUE(term.on_alternate_screen());
  EXPECT_EQ(term.cursor_colour(), "#c0c0c0");
  EXPECT_EQ(term.row_text(1), "ONE");
  EXPECT_EQ(term.at(2, 1).bg, 0);
  const std::string kept = view.leave_bytes(m);  // what the last resort would send
  const std::string bytes = view.leave(m);
  EXPECT_EQ(bytes, kept);
  term.feed(bytes);
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_FALSE(term.on_alternate_screen());
  EXPECT_EQ(term.cursor_colour(), "");
  EXPECT_EQ(term.row_text(1), "$ zdesign");
  EXPECT_EQ(term.row_text(2), "ONE");
  EXPECT_EQ(term.row_text(5), "FOUR ! G");
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const vt::Cell& c = term.at(row, col);
      const bool coloured = row == 5 && (col == 6 || col == 8);
      if (!coloured) {
        ASSERT_EQ(std::make_pair(c.fg, c.bg), std::make_pair(-1, -1)) << row << " " << col;
      }
    }
  }
  EXPECT_EQ(std::make_pair(term.at(5, 6).fg, term.at(5, 6).bg), std::make_pair(11, 4));
  EXPECT_EQ(std::make_pair(term.at(5, 8).fg, term.at(5, 8).bg), std::make_pair(2, -1));
  EXPECT_EQ(term.cursor_row(), 6);
  EXPECT_EQ(term.cursor_col(), 1);
  EXPECT_TRUE(term.cursor_visible());
  // A full screen: the shell's lines move up into the history; the prompt comes below row 25.
  Machine full = typing();
  for (int row = 1; row <= 25; ++row) write_text(full, row, 1, "ROW " + std::to_string(row));
  basrt::TerminalView again;
  vt::Model t(25, 80);
  t.feed("$ zdesign\r\n");
  t.feed(again.frame(full, {}));
  t.feed(again.leave(full));
  EXPECT_EQ(t.row_text(23), "ROW 24");
  EXPECT_EQ(t.row_text(24), "ROW 25");
  EXPECT_EQ(t.cursor_row(), 25);
  EXPECT_EQ(t.row_text(25), "");
  // GNU screen keeps its alternate screen off: the shell's lines go up into the history at the
  // start, and the last screen is drawn over the program's from the top, the rest erased.
  basrt::RenderOptions gnu_screen;
  gnu_screen.alternate_screen = false;
  basrt::TerminalView plain(gnu_screen);
  vt::Model p(25, 80);
  p.feed("$ zdesign\r\n");
  const std::string first = plain.frame(m, {});
  EXPECT_EQ(first.find("1049"), std::string::npos);
  p.feed(first);
  EXPECT_EQ(p.scrolled(), 25);
  const std::string out = plain.leave(m);
  EXPECT_EQ(out.find("1049"), std::string::npos);
  p.feed(out);
  EXPECT_EQ(p.errors(), std::vector<std::string>{});
  EXPECT_EQ(p.row_text(1), "ONE");
  EXPECT_EQ(p.row_text(4), "FOUR ! G");
  EXPECT_EQ(p.at(2, 1).bg, -1);
  EXPECT_EQ(p.at(25, 80).bg, -1);
  EXPECT_EQ(p.cursor_row(), 5);
  EXPECT_EQ(p.cursor_colour(), "");
  // Leaving before anything was drawn leaves the shell's screen alone.
  basrt::TerminalView unused;
  EXPECT_EQ(unused.leave(full), "\x1b[?2026l\x1b[0m\x1b[?25h");
}

TEST(TerminalScreen, GraphicsCellsShowTheirCharacterABlankOrBraille) {
  Fixture f;
  f.m.graphics = true;
  basrt::draw_glyph(f.m.bitmap, 1, 1, 'A');
  basrt::draw_glyph(f.m.bitmap, 1, 2, '7');
  // Cell (2, 1): a diagonal from the top-left to the bottom-right pixel. Pixel (i, i) lies in
  // dot row i / 2 and dot column i / 4: dots 1, 2 (left, rows 0 and 1), 6 and 8 (right, rows 2
  // and 3): bits 0x01 | 0x02 | 0x20 | 0x80.
  for (int i = 0; i < 8; ++i) f.m.bitmap.set(i, 8 + i, 1);
  // Cell (3, 80): one pixel, the bottom-left dot (dot 7).
  f.m.bitmap.set(632, 23, 1);
  f.draw();
  EXPECT_EQ(f.term.errors(), std::vector<std::string>{});
  EXPECT_EQ(f.term.at(1, 1).glyph, U'A');
  EXPECT_EQ(f.term.at(1, 2).glyph, U'7');
  EXPECT_EQ(f.term.at(1, 3).glyph, U' ');
  EXPECT_EQ(f.term.at(2, 1).glyph, char32_t{0x2800 + 0xa3});
  EXPECT_EQ(f.term.at(3, 80).glyph, char32_t{0x2800 + 0x40});
  // Without Unicode the dots become ASCII shading.
  basrt::RenderOptions ascii;
  ascii.unicode = false;
  TerminalScreen plain(ascii);
  vt::Model t(25, 80);
  t.feed(plain.frame(f.m, {}));
  EXPECT_EQ(t.row_text(1), "A7");
  EXPECT_EQ(t.at(2, 1).glyph, U':');
  EXPECT_EQ(t.at(3, 80).glyph, U'.');
}

// A figure of the chart's scale with a circle running through it still shows as the figure;
// the machine's character at still finds none there. Lines crossing like an L stay braille.
TEST(TerminalScreen, AFigureALineRunsThroughStaysAFigure) {
  Fixture f;
  f.m.graphics = true;
  basrt::draw_glyph(f.m.bitmap, 14, 50, '2');
  for (int x = 380; x < 420; ++x) f.m.bitmap.set(x, 13 * 8 + 3, 1);  // across rows 14's cells
  for (int y = 0; y < 8; ++y) f.m.bitmap.set(8 * 20, 8 * 4 + y, 1);  // cell (5, 21): an L
  for (int x = 0; x < 8; ++x) f.m.bitmap.set(8 * 20 + x, 8 * 4 + 7, 1);
  f.draw();
  EXPECT_EQ(basrt::recognise_cell(f.m.bitmap, 14, 50), 0);
  EXPECT_EQ(f.term.at(14, 50).glyph, U'2');
  EXPECT_GE(f.term.at(14, 49).glyph, char32_t{0x2800});  // the line alone: braille
  EXPECT_GE(f.term.at(5, 21).glyph, char32_t{0x2800});
}

// The chart's infinity, "oo" on row 13, as zdesign draws it: the two letters joined by a bar of
// two pixels through the first one's right side, which the machine then no longer recognises.
TEST(TerminalScreen, TheChartsInfinityShowsBothLetters) {
  Fixture f;
  f.m.graphics = true;
  basrt::draw_glyph(f.m.bitmap, 13, 69, 'o');
  basrt::draw_glyph(f.m.bitmap, 13, 70, 'o');
  f.m.bitmap.set(68 * 8 + 6, 12 * 8 + 4, 1);
  f.m.bitmap.set(68 * 8 + 7, 12 * 8 + 4, 1);
  f.draw();
  EXPECT_EQ(basrt::recognise_cell(f.m.bitmap, 13, 69), 0);
  EXPECT_EQ(f.term.row_text(13), std::string(68, ' ') + "oo");
}

// A blank typed onto a blank moves the cursor on by writing the blank again (one byte), never
// with a blank of the wrong background.
TEST(TerminalScreen, ABlankTypedOntoABlankCostsOneByte) {
  Fixture f;
  write_text(f.m, 1, 1, "NAME? ");
  f.m.cursor = {1, 7, false};
  f.draw();
  f.m.cursor = {1, 8, false};  // the blank at column 7 stays a blank
  f.draw();
  EXPECT_EQ(f.last, " ");
  expect_shows(f.term, f.m, 25);
  // A blank of another background is moved over, not written with the pen's.
  f.m.bg = 4;
  basrt::write_cell(f.m, 1, 8, ' ');
  f.m.bg = 0;
  write_text(f.m, 1, 10, "X");
  f.m.cursor = {1, 9, false};
  f.draw();
  expect_shows(f.term, f.m, 25);
  f.m.cursor = {1, 7, false};
  f.draw();
  f.m.cursor = {1, 9, false};
  f.draw();
  expect_shows(f.term, f.m, 25);
}

// The shown graphics cells are worked out again only where pixels changed: after every change of
// a few pixels, a glyph drawn or wiped, or a switch to text and back, the terminal must show what a
// renderer drawing the whole screen afresh shows.
TEST(TerminalScreen, GraphicsFramesAfterSmallChangesEqualAFullRedraw) {
  std::mt19937 rng(2026);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Fixture f;
  const auto expect_as_fresh = [&f](int step) {
    TerminalScreen fresh;
    vt::Model whole(25, 80);
    whole.feed(fresh.frame(f.m, {}));
    ASSERT_EQ(f.term.errors(), std::vector<std::string>{});
    for (int r = 1; r <= basrt::kRows; ++r) {
      for (int c = 1; c <= basrt::kCols; ++c) {
        ASSERT_EQ(f.term.at(r, c).glyph, whole.at(r, c).glyph)
            << "step " << step << " row " << r << " col " << c;
        ASSERT_EQ(f.term.at(r, c).glyph, basrt::shown_cell(f.m, r, c, true).glyph);
      }
    }
    EXPECT_EQ(f.term.cursor_col(), f.m.cursor.col);
  };
  const auto flip = [&f](int x, int y) {
    f.m.bitmap.set(x, y, static_cast<uint8_t>(f.m.bitmap.at(x, y) ^ 1));
  };
  f.m.graphics = true;
  for (int i = 0; i < 400; ++i) f.m.bitmap.set(pick(basrt::kWidth), pick(basrt::kHeight), 1);
  basrt::draw_glyph(f.m.bitmap, 3, 5, 'Z');
  f.draw();
  for (int step = 0; step < 150; ++step) {
    const int row = 1 + pick(basrt::kRows);
    const int col = 1 + pick(basrt::kCols);
    const int what = pick(10);
    std::vector<std::pair<int, int>> flipped;
    if (what < 6) {
      for (int i = 1 + pick(3); i > 0; --i) {
        flipped.emplace_back((col - 1) * 8 + pick(8), (row - 1) * 8 + pick(8));
        flip(flipped.back().first, flipped.back().second);
      }
    } else if (what < 8) {
      basrt::draw_glyph(f.m.bitmap, row, col, pick(2) == 0 ? 0 : 'A' + pick(26));
    } else if (what == 8) {
      f.m.graphics = false;  // the text screen for a frame, then the chart again
      write_text(f.m, row, col, "T");
      f.draw();
      f.m.graphics = true;
    } else {
      f.screen.invalidate();
    }
    f.m.cursor = {1 + pick(24), 1 + pick(80), false};
    f.draw();
    ASSERT_NO_FATAL_FAILURE(expect_as_fresh(step));
    if (!flipped.empty() && pick(2) == 0) {
      // The change undone at the next frame: the cell must show again what it showed before.
      for (const auto& [x, y] : flipped) flip(x, y);
      f.draw();
      ASSERT_NO_FATAL_FAILURE(expect_as_fresh(step));
    }
  }
  // Nothing changed: nothing sent.
  EXPECT_EQ(f.screen.frame(f.m, {}), "");
}

TEST(TerminalScreen, AGraphicsRowTwentyFiveWithPixelsNeedsTwentyFiveRows) {
  Machine m;
  m.graphics = true;
  EXPECT_EQ(basrt::rows_needed(m), 24);
  m.bitmap.set(5, 199, 1);
  EXPECT_EQ(basrt::rows_needed(m), 25);
  Machine t;
  t.cell(25, 80).code = 0;
  t.cell(25, 1).bg = 4;  // colour alone is no content
  EXPECT_EQ(basrt::rows_needed(t), 24);
  t.cell(25, 80).code = '.';
  EXPECT_EQ(basrt::rows_needed(t), 25);
}

}  // namespace
