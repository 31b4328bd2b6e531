// The 8 x 8 pixels of a graphics cell reduced to the 2 x 4 dots of a braille character.
#include "common/frontend/terminal/braille.h"

namespace basrt {

namespace {

// Bit of the dot in dot row `r` (0..3, top down) and dot column `c` (0 left, 1 right).
constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

CellPixels cell_pixels(const Bitmap& bitmap, int row, int col) {
  CellPixels pixels{};
  const int x0 = (col - 1) * 8;
  const int y0 = (row - 1) * 8;
  for (int y = 0; y < 8; ++y) {
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      if (bitmap.at(x0 + x, y0 + y) != 0) bits = static_cast<uint8_t>(bits | (0x80 >> x));
    }
    pixels[static_cast<size_t>(y)] = bits;
  }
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
