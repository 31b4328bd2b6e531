// The character set of the graphics screen: every glyph distinct and recognised in every cell,
// nothing recognised in an empty or a mixed cell, and the chart's infinity sign.
#include "common/model/font.h"

#include <gtest/gtest.h>

#include <string>

#include "common/graphics.h"
#include "tests/support/printers.h"

namespace {

using basrt::Glyph;

constexpr int kFirst = 32;
constexpr int kLast = 126;

bool empty(const Glyph& g) {
  for (uint8_t row : g)
    if (row != 0) return false;
  return true;
}

bool is_some_glyph(const Glyph& g) {
  for (int code = kFirst; code <= kLast; ++code)
    if (basrt::glyph_for(code) == g) return true;
  return false;
}

void put_pixels(basrt::Bitmap& b, int row, int col, const Glyph& g) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b.set(8 * (col - 1) + x,
            8 * (row - 1) + y,
            static_cast<uint8_t>(g[static_cast<size_t>(y)] >> (7 - x) & 1));
}

TEST(Font, GlyphsAreDistinctAndOnlyTheBlankIsEmpty) {
  EXPECT_TRUE(empty(basrt::glyph_for(' ')));
  for (int a = kFirst; a <= kLast; ++a) {
    if (a != ' ') {
      EXPECT_FALSE(empty(basrt::glyph_for(a))) << static_cast<char>(a);
    }
    for (int b = a + 1; b <= kLast; ++b)
      EXPECT_NE(basrt::glyph_for(a), basrt::glyph_for(b))
          << static_cast<char>(a) << " and " << static_cast<char>(b);
  }
}

TEST(Font, NeighbouringCharactersNeverTouch) {
  // The rightmost pixel column stays blank, so two characters side by side keep a gap.
  for (int code = kFirst; code <= kLast; ++code)
    for (uint8_t row : basrt::glyph_for(code)) EXPECT_EQ(row & 1, 0) << static_cast<char>(code);
}

TEST(Font, CodesOutsideTheSetDrawAnEmptyCell) {
  for (int code : {0, 12, 31, 127, 200, 255}) EXPECT_TRUE(empty(basrt::glyph_for(code))) << code;
  basrt::Bitmap b;
  basrt::draw_glyph(b, 3, 5, 'W');
  basrt::draw_glyph(b, 3, 5, 200);
  EXPECT_EQ(b, basrt::Bitmap{});
}

TEST(Font, EveryGlyphIsRecognisedInEveryCell) {
  basrt::Bitmap b;
  for (int code = kFirst; code <= kLast; ++code) {
    for (int row = 1; row <= basrt::kRows; ++row)
      for (int col = 1; col <= basrt::kCols; ++col) basrt::draw_glyph(b, row, col, code);
    const int expected = code == ' ' ? 0 : code;  // the blank is an empty cell: nothing to read
    for (int row = 1; row <= basrt::kRows; ++row)
      for (int col = 1; col <= basrt::kCols; ++col)
        ASSERT_EQ(basrt::recognise_cell(b, row, col), expected)
            << static_cast<char>(code) << " at " << row << "," << col;
  }
}

TEST(Font, EmptyAndMixedCellsGiveZero) {
  basrt::Bitmap b;
  EXPECT_EQ(basrt::recognise_cell(b, 1, 1), 0);
  EXPECT_EQ(basrt::recognise_cell(b, 25, 80), 0);

  put_pixels(b, 2, 2, Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(basrt::recognise_cell(b, 2, 2), 0);

  // Every glyph with one stray pixel, as a line passing by would leave it.
  for (int code = kFirst + 1; code <= kLast; ++code) {
    Glyph g = basrt::glyph_for(code);
    g[3] = static_cast<uint8_t>(g[3] | 0x01);
    put_pixels(b, 10, 40, g);
    EXPECT_EQ(basrt::recognise_cell(b, 10, 40), 0) << static_cast<char>(code);
  }

  // The top half of one glyph over the bottom half of another, where that is no glyph itself.
  int mixes = 0;
  for (int top = kFirst; top <= kLast; ++top)
    for (int bottom = kFirst; bottom <= kLast; ++bottom) {
      Glyph g = basrt::glyph_for(bottom);
      for (size_t y = 0; y < 4; ++y) g[y] = basrt::glyph_for(top)[y];
      if (is_some_glyph(g)) continue;
      put_pixels(b, 24, 1, g);
      ASSERT_EQ(basrt::recognise_cell(b, 24, 1), 0)
          << static_cast<char>(top) << " over " << static_cast<char>(bottom);
      ++mixes;
    }
  EXPECT_GT(mixes, 8000);
}

TEST(Font, TwoJoinedLettersOReadAsTheInfinitySign) {
  // The chart prints "oo" at row 13, column 69 and joins the letters with points (550,100) and
  // (551,100): the middle pixel row must then run unbroken from one o into the other.
  basrt::Machine m;
  basrt::enter_graphics_mode(m);
  basrt::write_cell(m, 13, 69, 'o');
  basrt::write_cell(m, 13, 70, 'o');
  EXPECT_EQ(basrt::char_at(m, 13, 69), 'o');
  basrt::draw_point(m, 550, 100);
  basrt::draw_point(m, 551, 100);
  for (int x = 549; x <= 552; ++x) EXPECT_EQ(m.bitmap.at(x, 100), 1) << x;
  EXPECT_EQ(m.bitmap.at(544, 100), 1);  // the outer sides of the two loops
  EXPECT_EQ(m.bitmap.at(557, 100), 1);
  EXPECT_EQ(basrt::char_at(m, 13, 69), 0);  // the joined cell is no character any more
  EXPECT_EQ(basrt::char_at(m, 13, 70), 'o');
}

TEST(Font, ChartLabelsAndDialogTextReadBack) {
  basrt::Machine m;
  basrt::enter_graphics_mode(m);
  const std::string texts[] = {"0",
                               "oo",
                               ".4",
                               "-.4",
                               ".2",
                               ".5",
                               "1",
                               "2",
                               "5",
                               "THANKS FOR WAITING WHILE I DRAW THE CHART.",
                               "<PRT SCN> FOR SCREEN DUMP TO PRINTER OR ANY KEY TO CONTINUE",
                               "DO YOU WISH TO PLOT DISCRETE FREQUENCIES?      ( +   +     +)",
                               "OR DO YOU DESIRE A SMOOTH GRAPHICS PLOT?       ( +---+-----+)",
                               "1 --> TEXT ONLY (SUCH AS MONOCHROME TEXT CARD)",
                               "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT? 2.5E-3"};
  int row = 1;
  for (const std::string& text : texts) {
    for (size_t i = 0; i < text.size(); ++i)
      basrt::write_cell(m, row, static_cast<int>(i) + 1, static_cast<uint8_t>(text[i]));
    std::string read;
    for (size_t i = 0; i < text.size(); ++i) {
      const int code = basrt::char_at(m, row, static_cast<int>(i) + 1);
      read.push_back(code == 0 ? ' ' : static_cast<char>(code));
    }
    EXPECT_EQ(read, text);
    ++row;
  }
}

}  // namespace
