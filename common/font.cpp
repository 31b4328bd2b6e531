// Placeholder: the character set is being drawn.
#include "font.h"

namespace basrt {

const Glyph& glyph_for(int) {
  static const Glyph empty{};
  return empty;
}

void draw_glyph(Bitmap& bitmap, int row, int col, int code) {
  const Glyph& g = glyph_for(code);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      bitmap.set(8 * (col - 1) + x, 8 * (row - 1) + y, static_cast<uint8_t>((g[y] >> (7 - x)) & 1));
}

int recognise_cell(const Bitmap&, int, int) { return 0; }

}  // namespace basrt
