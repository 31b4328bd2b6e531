// The pixels a renderer last drew from, kept eight to a byte: what it compares the machine's
// bitmap with to find the text rows and cells that changed, at an eighth of a copy's memory.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/model/machine.h"

namespace basrt {

class PixelSnapshot {
 public:
  // True when any pixel of the bitmap differs from the snapshot.
  bool differs(const Bitmap& bitmap) const;
  // True when the eight pixel rows of text row `row` (1..25) differ.
  bool row_differs(const Bitmap& bitmap, int row) const;
  // The cells of text row `row` whose 8 x 8 pixels differ: bit col - 1 for column col.
  std::bitset<kCols> changed_cells(const Bitmap& bitmap, int row) const;
  // Takes text row `row`'s pixels from the bitmap.
  void take_row(const Bitmap& bitmap, int row);

 private:
  // Byte k holds pixels 8k .. 8k + 7 of the bitmap: the eight pixels of one cell in one pixel
  // row, as a cell is eight pixels wide and starts on a multiple of eight.
  bool span_differs(const Bitmap& bitmap, size_t first, size_t count) const;
  std::vector<uint8_t> bits_ = std::vector<uint8_t>(static_cast<size_t>(kWidth * kHeight / 8), 0);
};

}  // namespace basrt
