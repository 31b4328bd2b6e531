// The pixels a renderer last drew from, packed as the bitmap packs them (eight to a byte, 16 KB):
// what it compares the machine's bitmap with to find the text rows and cells that changed.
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
  // Byte k is byte k of the bitmap's bits: the eight pixels of one cell in one pixel row, as a
  // cell is eight pixels wide and starts on a multiple of eight.
  bool span_differs(const Bitmap& bitmap, size_t first, size_t count) const;
  std::vector<uint8_t> bits_ = std::vector<uint8_t>(static_cast<size_t>(kRowBytes * kHeight), 0);
};

}  // namespace basrt
