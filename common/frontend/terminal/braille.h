// How the terminal shows a graphics cell that is no character: as one braille character whose
// 2 x 4 dots stand for the cell's 8 x 8 pixels, each dot lit when any pixel of its block of
// 4 x 2 pixels (4 wide, 2 high) is set. Pure functions, no terminal in sight.
#pragma once

#include <array>
#include <cstdint>

#include "common/model/machine.h"

namespace basrt {

// Eight pixel rows of a cell; bit 7 of a row is its leftmost pixel (as a font glyph).
using CellPixels = std::array<uint8_t, 8>;

// The pixels of text cell (row, col) of the bitmap (rows and columns from 1).
CellPixels cell_pixels(const Bitmap& bitmap, int row, int col);

// The braille dot bits of a cell, numbered as Unicode numbers them: bits 0, 1, 2 are the left
// column's top three dots, bits 3, 4, 5 the right column's, bit 6 the left and bit 7 the right
// bottom dot.
uint8_t braille_dots(const CellPixels& pixels);

// The braille character with these dots.
constexpr char32_t braille_char(uint8_t dots) {
  return char32_t{0x2800} + dots;
}

}  // namespace basrt
