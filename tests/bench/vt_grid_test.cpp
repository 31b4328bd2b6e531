// The terminal model the harness counts with: what lands in which cell, and the cost of a frame
// (changed cells, their runs, and the least bytes to draw them), worked by hand.
#include "bench/vt_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "bench/summary.h"

namespace {

using bench::frame_cost;
using bench::FrameCost;
using bench::VtGrid;

TEST(VtGrid, PlacesTextByCursorMovesAndLineEnds) {
  VtGrid g;
  g.feed("\x1b[3;5HAB\x1b[2CC\r\nD\x1b[HE\x1b[1;3H\x1b[DF");
  EXPECT_EQ(g.row_text(1), "EF");
  EXPECT_EQ(g.row_text(3), "    AB  C");
  EXPECT_EQ(g.row_text(4), "D");
  EXPECT_EQ(g.cursor_row(), 1);
  EXPECT_EQ(g.cursor_col(), 3);
}

TEST(VtGrid, SkipsPrivateModesAndUnknownSequencesWhole) {
  VtGrid g;
  g.feed("\x1b[?2026h\x1b[?25lA\x1b[5nB\x1b(BC\x1b[?25h\x1b[?2026l");
  EXPECT_EQ(g.row_text(1), "ABC");
}

TEST(VtGrid, DecodesUtf8AcrossFeeds) {
  VtGrid g;
  const std::string braille = "\xe2\xa0\xbf";  // U+283F
  g.feed(braille.substr(0, 1));
  g.feed(braille.substr(1) + "x");
  EXPECT_EQ(g.at(1, 1).glyph, U'\u283f');
  EXPECT_EQ(g.at(1, 2).glyph, U'x');
}

TEST(VtGrid, WrapsAfterTheLastColumnAndScrollsAtTheBottom) {
  VtGrid g(3, 4);
  g.feed("ABCDEFGHIJKLM");
  // ABCD, EFGH, IJKL fill the three rows; M wraps and scrolls them up by one.
  EXPECT_EQ(g.row_text(1), "EFGH");
  EXPECT_EQ(g.row_text(2), "IJKL");
  EXPECT_EQ(g.row_text(3), "M");
}

TEST(VtGrid, ErasesDisplayAndLineInTheBackground) {
  VtGrid g(2, 4);
  g.feed("ABCDEFGH\x1b[1;3H\x1b[K\x1b[44m\x1b[2;2H\x1b[1K");
  EXPECT_EQ(g.row_text(1), "AB");
  EXPECT_EQ(g.row_text(2), "  GH");
  EXPECT_EQ(g.at(2, 1).bg, 44);
  EXPECT_EQ(g.at(2, 3).bg, 49);
  g.feed("\x1b[2J");
  EXPECT_EQ(g.row_text(1), "");
  EXPECT_EQ(g.at(1, 4).bg, 44);
}

TEST(VtGrid, KeepsColoursAndBlinkPerCell) {
  VtGrid g;
  g.feed("\x1b[0;31;44mA\x1b[5mB\x1b[25;39mC\x1b[0mD");
  EXPECT_EQ(g.at(1, 1).fg, 31);
  EXPECT_EQ(g.at(1, 1).bg, 44);
  EXPECT_TRUE(g.at(1, 2).blink);
  EXPECT_FALSE(g.at(1, 3).blink);
  EXPECT_EQ(g.at(1, 3).fg, 39);
  EXPECT_EQ(g.at(1, 4), (bench::VtCell{U'D', 39, 49, false}));
}

TEST(FrameCost, CountsChangedCellsRunsAndTheLeastBytes) {
  VtGrid before;
  before.feed("\x1b[3;1HXYZ");
  VtGrid after = before;
  // Row 3: Y stays, X and Z change (two runs); row 12: three cells (one run, a braille glyph).
  after.feed("\x1b[3;1HaYb\x1b[12;10Hc\xe2\xa0\x81" "d");
  const FrameCost c = frame_cost(before, after);
  EXPECT_EQ(c.changed_cells, 5);
  EXPECT_EQ(c.changed_runs, 3);
  EXPECT_EQ(c.changed_rows, 2);
  EXPECT_EQ(c.text_bytes, 1u + 1u + 1u + 3u + 1u);
  // ESC[3;1H, ESC[3;3H (6 bytes each) and ESC[12;10H (8 bytes).
  EXPECT_EQ(c.move_bytes, 6u + 6u + 8u);
  EXPECT_EQ(c.ideal_bytes(), 27u);
}

TEST(FrameCost, AColourChangeAloneChangesTheCell) {
  VtGrid before;
  before.feed("AB");
  VtGrid after = before;
  after.feed("\x1b[H\x1b[32mA");
  const FrameCost c = frame_cost(before, after);
  EXPECT_EQ(c.changed_cells, 1);
  EXPECT_EQ(c.text_bytes, 1u);
  EXPECT_FALSE(bench::is_full_screen(c));
}

TEST(Percentile, TakesTheNearestRank) {
  std::vector<double> v;
  for (int i = 100; i >= 1; --i) v.push_back(i);
  EXPECT_EQ(bench::percentile(v, 0.5), 50);
  EXPECT_EQ(bench::percentile(v, 0.99), 99);
  EXPECT_EQ(bench::percentile(v, 1.0), 100);
  EXPECT_EQ(bench::percentile({7}, 0.99), 7);
  EXPECT_EQ(bench::percentile({}, 0.5), 0);
}

}  // namespace
