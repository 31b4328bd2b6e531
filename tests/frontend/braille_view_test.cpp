// Braille that uses the window: the same chart shown at 80 x 25 and at 160 x 50 on the strict
// terminal model, every braille cell's dots checked against the bitmap (each dot lit when any
// machine pixel of its block is), the labels kept as characters; where the cells' shape is
// known, laid out 4:3 so that the chart's circles come out round, the cursor where typing goes.
#include "common/frontend/terminal/braille_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/frontend/terminal/terminal_view.h"
#include "common/graphics.h"
#include "common/model/machine.h"
#include "tests/support/braille_layout.h"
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
  EXPECT_FALSE(term.cursor_visible());  // a key wait: the machine shows no cursor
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
  term.feed(view.leave(m));
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 49);  // below the view's last used row, the circle's bottom
  EXPECT_EQ(basrt::braille_scale({49, 159}), 1);
  EXPECT_EQ(basrt::braille_scale({50, 160}), 2);
  EXPECT_EQ(basrt::braille_scale({80, 300}), 3);
}

// --- to the cells' shape ------------------------------------------------------------------------

struct Shape {
  int k;
  int cell_width;
  int cell_height;
  int columns;  // 100k h / 3w, rounded: the 640 pixels 4:3
};

class BrailleToScale : public ::testing::TestWithParam<Shape> {};

// Every cell of the window as the layout to scale has it (tests/support/braille_layout.h), and
// the chart's outer circle, measured in the dots it lit, as wide as high within 3 %; the same
// circle in the grid's own shape is 18 % (cells of 10 x 20) to 48 % (8 x 13) too wide.
TEST_P(BrailleToScale, TheChartIsRoundAndEveryCellShowsItsDotsOrItsCharacter) {
  const Shape shape = GetParam();
  const int k = shape.k;
  EXPECT_EQ(basrt::braille_columns(k, shape.cell_width, shape.cell_height), shape.columns);
  const Machine m = chart();
  basrt::TerminalView view;
  const basrt::TermSize size{25 * k, 80 * k, 80 * k * shape.cell_width, 25 * k * shape.cell_height};
  vt::Model term(25 * k, 80 * k);
  term.feed(view.frame(m, size));
  ASSERT_EQ(term.errors(), std::vector<std::string>{});
  const auto rows =
      braille_layout::expected_rows([&m](int x, int y) { return m.bitmap.at(x, y) != 0; },
                                    [&m](int row, int col) { return basrt::char_at(m, row, col); },
                                    k,
                                    shape.columns);
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  for (int row = 1; row <= 25 * k; ++row) {
    for (int col = 1; col <= 80 * k; ++col) {
      const char32_t shown = term.at(row, col).glyph;
      ASSERT_EQ(
          static_cast<uint32_t>(shown),
          static_cast<uint32_t>(rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]))
          << "row " << row << " col " << col;
      if (shown < 0x2800 || shown > 0x28ff) continue;
      static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 2; ++c) {
          if (((shown - 0x2800) & kBit[r][c]) == 0) continue;
          left = std::min(left, 2 * (col - 1) + c);
          right = std::max(right, 2 * (col - 1) + c);
          top = std::min(top, 4 * (row - 1) + r);
          bottom = std::max(bottom, 4 * (row - 1) + r);
        }
      }
    }
  }
  // A dot is half a cell wide and a quarter of one high. The circle, 435 x 181 pixels, is
  // 1.0013 times as wide as high on the 4:3 screen.
  const double aspect =
      (right - left + 1) * shape.cell_width / 2.0 / ((bottom - top + 1) * shape.cell_height / 4.0);
  EXPECT_NEAR(aspect, 1.0013, 0.03);
  // The labels, each word whole, under the chart's scale.
  EXPECT_NE(term.row_text(14 * k - k + 1).find(".5"), std::string::npos);
  EXPECT_EQ(term.row_text(1).substr(0, 4), "PLOT");  // a row of characters alone keeps its columns
}

INSTANTIATE_TEST_SUITE_P(Cells, BrailleToScale,
                         ::testing::Values(Shape{1, 10, 20, 67}, Shape{1, 8, 13, 54},
                                           Shape{1, 6, 13, 72}, Shape{2, 10, 20, 133}));

TEST(BrailleToScale, ColumnsNeedTheCellsShape) {
  EXPECT_EQ(basrt::braille_columns(1, 0, 20), 0);
  EXPECT_EQ(basrt::braille_columns(1, 10, 0), 0);
  EXPECT_EQ(basrt::braille_columns(1, 2, 20), 80);  // cells taller than 1 x 2.4: the 80 columns
  EXPECT_EQ(basrt::braille_columns(1, 20, 20), 33);
}

// The cursor while a line is typed stands where the next character goes: on a row of the chart
// right after the typed word, wherever the layout put it; on a row of characters alone at its own
// column. A key wait shows none.
TEST(BrailleToScale, TheCursorShowsWhereTypingGoesOnlyWhileALineIsTyped) {
  Machine m = chart();
  write_text(m, 13, 1, "VSWR? 2");  // over the chart's real axis
  m.cursor = basrt::Cursor{13, 8, false};
  m.cursor_shown = true;
  basrt::TerminalView view;
  const basrt::TermSize size{25, 80, 800, 500};
  vt::Model term(25, 80);
  term.feed(view.frame(m, size));
  const std::string row = term.row_text(13);
  const size_t typed = row.find("VSWR? 2");
  ASSERT_NE(typed, std::string::npos) << row;
  EXPECT_GT(typed, 0u);  // to scale, not at column 1
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 13);
  EXPECT_EQ(term.cursor_col(), static_cast<int>(typed) + 8);
  // Typing goes on: the word stays, the cursor moves with it.
  write_text(m, 13, 8, "5");
  m.cursor = basrt::Cursor{13, 9, false};
  const std::string key = view.frame(m, size);
  EXPECT_LT(key.size(), 40u) << key;
  term.feed(key);
  EXPECT_EQ(term.row_text(13).find("VSWR? 25"), typed);
  EXPECT_EQ(term.cursor_col(), static_cast<int>(typed) + 9);
  // On a row of characters alone.
  write_text(m, 25, 1, "R? ");
  m.cursor = basrt::Cursor{25, 4, false};
  term.feed(view.frame(m, size));
  EXPECT_EQ(term.row_text(25), "R?");
  EXPECT_EQ(term.cursor_row(), 25);
  EXPECT_EQ(term.cursor_col(), 4);
  EXPECT_TRUE(term.cursor_visible());
  // A key wait.
  m.cursor_shown = false;
  const std::string wait = view.frame(m, size);
  EXPECT_EQ(wait, "\x1b[?25l");
  term.feed(wait);
  EXPECT_FALSE(term.cursor_visible());
  EXPECT_EQ(view.frame(m, size), "");
  term.feed(view.leave(m));
  EXPECT_TRUE(term.cursor_visible());  // for the shell
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
}

// On a window of 24 rows (the 25th is blank) without bce, where every blank is written: the
// chart's rows as on 25 rows, and nothing written over its last one.
TEST(BrailleToScale, AWindowOfTwentyFourRowsKeepsTheChartsLastRow) {
  const Machine m = chart();
  basrt::RenderOptions no_bce;
  no_bce.erase_in_pen = false;
  basrt::TerminalView view(no_bce);
  vt::Model term(24, 80);
  term.set_bce(false);
  term.feed(view.frame(m, basrt::TermSize{24, 80, 800, 480}));
  const auto rows =
      braille_layout::expected_rows([&m](int x, int y) { return m.bitmap.at(x, y) != 0; },
                                    [&m](int row, int col) { return basrt::char_at(m, row, col); },
                                    1,
                                    67);
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(
          static_cast<uint32_t>(term.at(row, col).glyph),
          static_cast<uint32_t>(rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]))
          << "row " << row << " col " << col;
      ASSERT_EQ(term.at(row, col).bg, 0) << "row " << row << " col " << col;  // the machine's black
    }
  }
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
}

// With the cells' shape known, a graphics screen of characters alone is drawn as a text screen,
// at 160 x 50 too: the menu's words stay whole at the top left.
TEST(BrailleToScale, AScreenOfCharactersAloneIsDrawnAsText) {
  Machine m;
  basrt::enter_graphics_mode(m);
  write_text(m, 2, 1, " 1 SERIES C");
  vt::Model term(50, 160);
  basrt::TerminalView view;
  term.feed(view.frame(m, basrt::TermSize{50, 160, 1600, 1000}));
  EXPECT_EQ(term.row_text(2), " 1 SERIES C");
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
}

}  // namespace

namespace {

// A window smaller than the grid (kitty's first window of 71 x 20, cells of 10 x 20): the whole
// chart in its 20 rows, 4:3 in the middle 53 columns (20 rows of 20 pixels are 400, and 4/3 of
// that is 533 pixels, 53 columns of 10), each dot lit where any pixel under it is, the labels as
// characters on the row nearest them, the typing row and its cursor on the last row.
TEST(FittedBraille, ASmallWindowShowsTheWholeChart) {
  Machine m = chart();
  write_text(m, 25, 1, "X?");
  m.cursor = {25, 4, false};
  m.cursor_shown = true;  // a line input
  basrt::TerminalView view;
  const basrt::TermSize size{20, 71, 710, 400};
  vt::Model term(20, 71);
  term.feed(view.frame(m, size));
  ASSERT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_EQ(basrt::fitted_layout(20, 71, 10, 20), (basrt::FittedLayout{20, 53, 9}));
  const int labels = 13 * 8 + 4;  // the pixel row through the labels of text row 14
  for (int t = 1; t <= 20; ++t) {
    for (int c = 10; c <= 62; ++c) {
      const char32_t g = term.at(t, c).glyph;
      if (g < 0x2800 || g > 0x28ff) continue;
      static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
      int want = 0;
      for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 2; ++k) {
          // Dot row d of the 80 covers pixel rows [200 d / 80, 200 (d + 1) / 80); dot column e of
          // the 106 pixel columns [640 e / 106, 640 (e + 1) / 106).
          const int d = (t - 1) * 4 + r;
          const int e = (c - 10) * 2 + k;
          for (int y = 200 * d / 80; y < 200 * (d + 1) / 80; ++y) {
            for (int x = 640 * e / 106; x < 640 * (e + 1) / 106; ++x) {
              const bool in_label = y / 8 == 13 && (x / 8 == 30 || x / 8 == 31 || x / 8 == 40);
              if (m.bitmap.at(x, y) && !in_label && y / 8 != 0 && y / 8 != 24) want |= kBit[r][k];
            }
          }
        }
      }
      ASSERT_EQ(static_cast<int>(g - 0x2800), want) << "row " << t << " col " << c;
    }
  }
  const int label_row = labels * 20 / 200 + 1;
  EXPECT_NE(term.row_text(label_row).find(".5"), std::string::npos);
  EXPECT_NE(term.row_text(label_row).find("1"), std::string::npos);
  EXPECT_NE(term.row_text(1).find("PLOT"), std::string::npos);
  EXPECT_NE(term.row_text(20).find("X?"), std::string::npos);
  EXPECT_EQ(term.cursor_row(), 20);
  EXPECT_TRUE(term.cursor_visible());
  // The outer circle as wide as high on the window: its cells across row 10 and down its middle
  // column, in pixels of 10 x 20.
  int left = 0, right = 0, top = 0, bottom = 0;
  for (int c = 1; c <= 71; ++c) {
    if (term.at(10, c).glyph >= 0x2800 && term.at(10, c).glyph <= 0x28ff) (left ? right : left) = c;
  }
  for (int t = 1; t <= 20; ++t) {
    if (term.at(t, 36).glyph >= 0x2800 && term.at(t, 36).glyph <= 0x28ff) (top ? bottom : top) = t;
  }
  EXPECT_NEAR((right - left + 1) * 10.0 / ((bottom - top + 1) * 20.0), 1.0, 0.1);
  EXPECT_EQ(view.frame(m, size), "");  // nothing changed: nothing sent
}

}  // namespace
