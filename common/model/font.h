// The character set of the graphics screen: our own 8 x 8 glyphs for codes 32 to 126, and the
// recognition of a cell's pixels as one of them.
#pragma once

#include <array>
#include <cstdint>

#include "common/model/machine.h"

namespace basrt {

// Eight rows of eight pixels; bit 7 of a row is the leftmost pixel.
using Glyph = std::array<uint8_t, 8>;

// The glyph of `code`; codes outside 32..126 have the empty glyph.
const Glyph& glyph_for(int code);

// Draws the glyph of `code` into the text cell (row, col) of the bitmap, replacing all 64 pixels.
void draw_glyph(Bitmap& bitmap, int row, int col, int code);

// The code whose glyph equals the pixels of cell (row, col), or 0 when none matches (also for an
// empty cell: the blank is not recognised).
int recognise_cell(const Bitmap& bitmap, int row, int col);

}  // namespace basrt
