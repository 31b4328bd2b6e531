#include "common/frontend/terminal/pixel_snapshot.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace basrt {
namespace {

constexpr size_t kTextRowBytes = static_cast<size_t>(8 * kRowBytes);  // bytes of one text row

uint64_t word_at(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

bool PixelSnapshot::span_differs(const Bitmap& bitmap, size_t first, size_t count) const {
  const uint8_t* now = bitmap.bits.data();
  size_t k = first;
  // Sixty-four pixels at a time: the whole bitmap is compared on every frame of the graphics
  // screen.
  for (; k + 8 <= first + count; k += 8) {
    if (word_at(now + k) != word_at(bits_.data() + k)) return true;
  }
  for (; k < first + count; ++k) {
    if (now[k] != bits_[k]) return true;
  }
  return false;
}

bool PixelSnapshot::differs(const Bitmap& bitmap) const {
  return span_differs(bitmap, 0, bits_.size());
}

bool PixelSnapshot::row_differs(const Bitmap& bitmap, int row) const {
  return span_differs(bitmap, static_cast<size_t>(row - 1) * kTextRowBytes, kTextRowBytes);
}

std::bitset<kCols> PixelSnapshot::changed_cells(const Bitmap& bitmap, int row) const {
  // A pixel row's byte col - 1 is cell col's; the eight rows' differences gathered first.
  std::array<uint8_t, kCols> changed_bytes{};
  for (int y = (row - 1) * 8; y < row * 8; ++y) {
    const uint8_t* now = bitmap.row(y);
    const uint8_t* was = bits_.data() + static_cast<size_t>(y) * kRowBytes;
    for (size_t col = 0; col < static_cast<size_t>(kCols); ++col)
      changed_bytes[col] = static_cast<uint8_t>(changed_bytes[col] | (now[col] ^ was[col]));
  }
  std::bitset<kCols> changed;
  for (size_t col = 0; col < static_cast<size_t>(kCols); ++col) {
    if (changed_bytes[col] != 0) changed.set(col);
  }
  return changed;
}

void PixelSnapshot::take_row(const Bitmap& bitmap, int row) {
  const size_t first = static_cast<size_t>(row - 1) * kTextRowBytes;
  std::copy_n(bitmap.bits.begin() + static_cast<std::ptrdiff_t>(first),
              kTextRowBytes,
              bits_.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace basrt
