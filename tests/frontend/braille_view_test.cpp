// Braille that uses the window: the same chart shown at 80 x 25 and at 160 x 50 on the strict
// terminal model, every braille cell's dots checked against the bitmap (each dot lit when any
// machine pixel of its block is), the labels kept as characters.
#include "common/frontend/terminal/braille_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/frontend/terminal/terminal_view.h"
#include "common/graphics.h"
#include "common/model/machine.h"
#include "tests/support/screen_fixtures.h"
#include "tests/support/vt_model.h"

namespace {

using screen_fixtures::write_text;

using basrt::Machine;

Machine chart() {
  Machine m;
  basrt::enter_graphics_mode(m);
  basrt::draw_circle(m, 320, 100, 217);
  basrt::draw_line(m, 103, 100, 537, 100);
  basrt::draw_circle(m, 429, 100, 109);
  basrt::draw_arc(m, 537, 10, 217, 3.141593L, 3.141593L * 1.45L);
  write_text(m, 14, 31, ".5");
  write_text(m, 14, 41, "1");
  basrt::draw_point(m, 363, 64);
  basrt::draw_commands(m, "U2D4U2R4L8R4E1G2E1H1F2H1");
  write_text(m, 1, 1, "PLOT");
  return m;
}

// The dots of terminal cell (row, col) when each machine cell takes k x k terminal cells, worked
// out here on their own: a terminal cell covers 8/k x 8/k machine pixels, a dot 4/k x 2/k of them
// (k = 1 or 2).
int expected_dots(const Machine& m, int k, int row, int col) {
  static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const int w = 4 / k;
  const int h = 2 / k;
  int dots = 0;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 2; ++c) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (m.bitmap.at((col - 1) * 8 / k + c * w + x, (row - 1) * 8 / k + r * h + y)) {
            dots |= kBit[r][c];
          }
        }
      }
    }
  }
  return dots;
}

class ScaledBraille : public ::testing::TestWithParam<int> {};

TEST_P(ScaledBraille, EveryCellShowsTheDotsOfItsPixelsOrItsCharacter) {
  const int k = GetParam();
  const Machine m = chart();
  basrt::TerminalView view;
  vt::Model term(25 * k, 80 * k);
  term.feed(view.frame(m, basrt::TermSize{25 * k, 80 * k}));
  ASSERT_EQ(term.errors(), std::vector<std::string>{});
  int braille = 0;
  int labels = 0;
  for (int row = 1; row <= 25 * k; ++row) {
    for (int col = 1; col <= 80 * k; ++col) {
      const char32_t shown = term.at(row, col).glyph;
      const int mrow = (row - 1) / k + 1;
      const int mcol = (col - 1) / k + 1;
      // A cell that reads as a character (the labels, and any piece of a curve that happens to
      // be exactly a glyph) shows it in the top-left cell of its block, the rest blank.
      if (const int code = basrt::char_at(m, mrow, mcol); code != 0) {
        const bool corner = (row - 1) % k == 0 && (col - 1) % k == 0;
        ASSERT_EQ(static_cast<uint32_t>(shown),
                  corner ? static_cast<uint32_t>(code) : uint32_t{' '})
            << "row " << row << " col " << col;
        labels += corner;
        continue;
      }
      const int dots = expected_dots(m, k, row, col);
      ASSERT_EQ(static_cast<uint32_t>(shown),
                dots == 0 ? uint32_t{' '} : static_cast<uint32_t>(0x2800 + dots))
          << "row " << row << " col " << col;
      braille += dots != 0;
    }
  }
  EXPECT_GT(braille, 150 * k);
  EXPECT_GE(labels, 7);  // PLOT, .5 and 1
  EXPECT_EQ(term.at((14 - 1) * k + 1, (31 - 1) * k + 1).glyph, U'.');
  EXPECT_EQ(term.at((14 - 1) * k + 1, (32 - 1) * k + 1).glyph, U'5');
  EXPECT_EQ(term.cursor_row(), (m.cursor.row - 1) * k + 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaledBraille, ::testing::Values(1, 2));

// Only what changed is sent again: a character typed on the chart's window of 160 x 50 costs its
// block, and the view hands the terminal back below its last row.
TEST(ScaledBraille, AKeyCostsItsBlockAndLeavingEndsBelowTheView) {
  Machine m = chart();
  basrt::TerminalView view;
  const basrt::TermSize size{50, 160};
  vt::Model term(50, 160);
  term.feed(view.frame(m, size));
  write_text(m, 21, 10, "7");
  const std::string key = view.frame(m, size);
  EXPECT_LT(key.size(), 80u) << key;
  term.feed(key);
  EXPECT_EQ(term.at(41, 19).glyph, U'7');
  EXPECT_EQ(view.frame(m, size), "");
  term.feed(view.leave(size));
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 49);  // below the view's last used row, the circle's bottom
  EXPECT_EQ(basrt::braille_scale({49, 159}), 1);
  EXPECT_EQ(basrt::braille_scale({50, 160}), 2);
  EXPECT_EQ(basrt::braille_scale({80, 300}), 3);
}

}  // namespace
