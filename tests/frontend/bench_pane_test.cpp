// The pane a program publishes beside the screen (zdesign --bench) as the terminal model shows
// it: from column 82 where the window has 36 columns beside the 80, only its changed lines sent
// again, the screen and its cursor as without it; at 80 columns (or 115) nothing of it, the
// frames byte for byte those of the machine without a pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/frontend/terminal/terminal_screen.h"
#include "common/model/machine.h"
#include "tests/support/screen_fixtures.h"
#include "tests/support/vt_model.h"

namespace {

using basrt::Machine;
using basrt::TerminalScreen;
using basrt::TermSize;

Machine asking() {
  Machine m;
  basrt::clear_screen(m);
  screen_fixtures::write_text(m, 18, 1, "WHAT IS YOUR CHOICE (1-15)? ");
  m.cursor = {18, 29, false};
  m.cursor_shown = true;
  return m;
}

const std::vector<std::string> kPane = {
    "1 SECTION KEPT, Z0 50 OHMS",
    "FROM THE LOAD",
    "  6 SHUNT  C: 16.76 PF",
    "   MHZ   |G|   VSWR  RL DB  ML DB",
    " 146.000 0.342  2.040   9.32   0.54",
    "\u2801\u2808\u2840",
};

// Rows 1..25, columns 1..80 of the model as text.
std::vector<std::string> screen_part(const vt::Model& t) {
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) {
    std::string row = t.row_text(r);
    // Columns past 80 hold the pane; the screen's rows are ASCII here.
    if (row.size() > 80) row.resize(80);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

// The pane's part of row `r`: from column 82.
std::string pane_part(const vt::Model& t, int r) {
  std::string text;
  for (int c = 82; c <= t.cols(); ++c) {
    const char32_t g = t.at(r, c).glyph;
    std::string one;
    if (g < 0x80) {
      one = static_cast<char>(g);
    } else {
      one += static_cast<char>(0xE0 | (g >> 12));
      one += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
      one += static_cast<char>(0x80 | (g & 0x3F));
    }
    text += one;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(BenchPane, BesideTheScreenInAWideWindowOnlyItsChangesSentAgain) {
  const TermSize wide{25, 120};
  Machine plain = asking();
  Machine with = asking();
  with.pane = kPane;
  vt::Model alone{25, 120}, beside{25, 120};
  TerminalScreen a, b;
  alone.feed(a.frame(plain, wide));
  beside.feed(b.frame(with, wide));
  EXPECT_EQ(beside.errors(), std::vector<std::string>{});
  EXPECT_EQ(screen_part(beside), screen_part(alone));
  for (size_t i = 0; i < kPane.size(); ++i) EXPECT_EQ(pane_part(beside, int(i) + 1), kPane[i]);
  EXPECT_EQ(pane_part(beside, 7), "");
  // Column 81 stays blank between the two.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(beside.at(r, 81).glyph, U' ') << r;
  EXPECT_EQ(beside.cursor_row(), 18);
  EXPECT_EQ(beside.cursor_col(), 29);
  // One line changed: that line alone is sent, the cursor back where typing goes.
  with.pane[4] = " 146.000 0.010  1.020  40.00   0.00";
  const std::string again = b.frame(with, wide);
  beside.feed(again);
  EXPECT_EQ(pane_part(beside, 5), with.pane[4]);
  EXPECT_EQ(again.find("6 SHUNT"), std::string::npos);
  EXPECT_LT(again.size(), 80u);
  EXPECT_EQ(beside.cursor_row(), 18);
  EXPECT_EQ(beside.cursor_col(), 29);
  // A shorter pane blanks the lines it no longer has.
  with.pane.resize(2);
  beside.feed(b.frame(with, wide));
  EXPECT_EQ(pane_part(beside, 3), "");
  EXPECT_EQ(pane_part(beside, 6), "");
  EXPECT_EQ(pane_part(beside, 1), kPane[0]);
}

TEST(BenchPane, WithoutRoomNothingOfItTheFramesAsWithoutAPane) {
  for (const int cols : {80, 115}) {
    SCOPED_TRACE(cols);
    const TermSize size{25, cols};
    Machine plain = asking();
    Machine with = asking();
    with.pane = kPane;
    TerminalScreen a, b;
    EXPECT_EQ(b.frame(with, size), a.frame(plain, size));
    screen_fixtures::write_text(plain, 18, 29, "6");
    screen_fixtures::write_text(with, 18, 29, "6");
    plain.cursor.col = with.cursor.col = 30;
    with.pane[0] = "2 SECTIONS KEPT, Z0 50 OHMS";
    EXPECT_EQ(b.frame(with, size), a.frame(plain, size));
  }
}

// A window made narrow drops the pane with the resize's erase; widened again it comes back whole.
TEST(BenchPane, AResizeDropsItAndWideningBringsItBack) {
  Machine with = asking();
  with.pane = kPane;
  vt::Model term{25, 120};
  TerminalScreen s;
  term.feed(s.frame(with, {25, 120}));
  term.resize(25, 100);
  term.feed(s.frame(with, {25, 100}));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(term.row_text(r).size() <= 80, true) << r;
  term.resize(25, 120);
  term.feed(s.frame(with, {25, 120}));
  for (size_t i = 0; i < kPane.size(); ++i) EXPECT_EQ(pane_part(term, int(i) + 1), kPane[i]);
}

}  // namespace
