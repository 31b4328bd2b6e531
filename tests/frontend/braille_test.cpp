// Braille for graphics cells: each of the 2 x 4 dots stands for a block of 4 x 2 pixels and is lit
// when any of them is set; the character is U+2800 plus the dot bits.
#include "common/frontend/terminal/braille.h"

#include <gtest/gtest.h>

namespace {

using basrt::CellPixels;

TEST(Braille, EachPixelLightsTheDotOfItsBlock) {
  // Dot bits by pixel block: rows of blocks top down, left block first (Unicode's numbering:
  // dots 1 2 3 7 down the left, 4 5 6 8 down the right).
  const uint8_t expected[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      CellPixels p{};
      p[static_cast<size_t>(y)] = static_cast<uint8_t>(0x80 >> x);
      EXPECT_EQ(basrt::braille_dots(p), expected[y / 2][x / 4]) << "pixel " << x << "," << y;
    }
  }
}

TEST(Braille, WholeShapes) {
  EXPECT_EQ(basrt::braille_dots(CellPixels{}), 0);
  const CellPixels full{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(basrt::braille_dots(full), 0xff);
  // A vertical line in pixel column 3 lights the whole left column of dots only.
  const CellPixels left_line{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
  EXPECT_EQ(basrt::braille_dots(left_line), 0x01 | 0x02 | 0x04 | 0x40);
  // A horizontal line on pixel row 5 lights the third row of dots, both sides.
  const CellPixels row5{0, 0, 0, 0, 0, 0xff, 0, 0};
  EXPECT_EQ(basrt::braille_dots(row5), 0x04 | 0x20);
  EXPECT_EQ(basrt::braille_char(0), U'\u2800');
  EXPECT_EQ(basrt::braille_char(0xff), U'\u28ff');
  EXPECT_EQ(basrt::braille_char(0x01 | 0x08), U'\u2809');
}

TEST(Braille, CellPixelsReadsTheRightCellOfTheBitmap) {
  basrt::Bitmap b;
  // Cell row 2, column 3 covers x 16..23, y 8..15.
  b.set(16, 8, 1);
  b.set(23, 15, 1);
  b.set(24, 8, 1);  // the next cell: must not show
  const CellPixels p = basrt::cell_pixels(b, 2, 3);
  EXPECT_EQ(p[0], 0x80);
  EXPECT_EQ(p[7], 0x01);
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(basrt::braille_dots(p), 0x01 | 0x80);
}

}  // namespace
