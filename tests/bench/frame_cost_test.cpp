// The cost of a frame as the harness counts it (changed cells, their runs, and the least bytes to
// draw them), worked by hand.
#include "bench/frame_cost.h"

#include <gtest/gtest.h>

#include <string>

#include "bench/summary.h"

namespace {

using bench::frame_cost;
using bench::FrameCost;

TEST(FrameCost, CountsChangedCellsRunsAndTheLeastBytes) {
  vt::Model before;
  before.feed("\x1b[3;1HXYZ");
  vt::Model after = before;
  // Row 3: Y stays, X and Z change (two runs); row 12: three cells (one run, a braille glyph).
  after.feed(
      "\x1b[3;1HaYb\x1b[12;10Hc\xe2\xa0\x81"
      "d");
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
  vt::Model before;
  before.feed("AB");
  vt::Model after = before;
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
