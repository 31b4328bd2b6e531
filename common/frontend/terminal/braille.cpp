// The 8 x 8 pixels of a graphics cell reduced to the 2 x 4 dots of a braille character.
#include "common/frontend/terminal/braille.h"

namespace basrt {

namespace {

// Bit of the dot in dot row `r` (0..3, top down) and dot column `c` (0 left, 1 right).
constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

CellPixels cell_pixels(const Bitmap& bitmap, int row, int col) {
  // The bitmap's byte col - 1 of each of the cell's pixel rows, packed as a glyph row is.
  CellPixels pixels{};
  for (int y = 0; y < 8; ++y)
    pixels[static_cast<size_t>(y)] = bitmap.row((row - 1) * 8 + y)[col - 1];
  return pixels;
}

uint8_t braille_dots(const CellPixels& pixels) {
  uint8_t dots = 0;
  for (int r = 0; r < 4; ++r) {
    const unsigned block = unsigned{pixels[static_cast<size_t>(2 * r)]} |
                           unsigned{pixels[static_cast<size_t>(2 * r + 1)]};
    if ((block & 0xf0) != 0) dots = static_cast<uint8_t>(dots | kDotBit[r][0]);
    if ((block & 0x0f) != 0) dots = static_cast<uint8_t>(dots | kDotBit[r][1]);
  }
  return dots;
}

}  // namespace basrt
