#include "common/frontend/terminal/pixel_snapshot.h"

namespace basrt {
namespace {

constexpr size_t kRowGroups = static_cast<size_t>(8 * kWidth / 8);  // bytes of one text row

// The eight pixels from `p` on as one byte, pixel i in bit i.
uint8_t pack(const uint8_t* p) {
  unsigned byte = 0;
  for (unsigned i = 0; i < 8; ++i) byte |= static_cast<unsigned>(p[i] != 0) << i;
  return static_cast<uint8_t>(byte);
}

}  // namespace

bool PixelSnapshot::span_differs(const Bitmap& bitmap, size_t first, size_t count) const {
  const uint8_t* px = bitmap.px.data();
  for (size_t k = first; k < first + count; ++k) {
    if (pack(px + 8 * k) != bits_[k]) return true;
  }
  return false;
}

bool PixelSnapshot::differs(const Bitmap& bitmap) const {
  return span_differs(bitmap, 0, bits_.size());
}

bool PixelSnapshot::row_differs(const Bitmap& bitmap, int row) const {
  return span_differs(bitmap, static_cast<size_t>(row - 1) * kRowGroups, kRowGroups);
}

bool PixelSnapshot::cell_differs(const Bitmap& bitmap, int row, int col) const {
  const auto groups_per_line = static_cast<size_t>(kWidth / 8);
  for (int y = (row - 1) * 8; y < row * 8; ++y) {
    if (span_differs(bitmap, static_cast<size_t>(y) * groups_per_line + static_cast<size_t>(col - 1), 1))
      return true;
  }
  return false;
}

void PixelSnapshot::take_row(const Bitmap& bitmap, int row) {
  const size_t first = static_cast<size_t>(row - 1) * kRowGroups;
  for (size_t k = first; k < first + kRowGroups; ++k) bits_[k] = pack(bitmap.px.data() + 8 * k);
}

void PixelSnapshot::take(const Bitmap& bitmap) {
  for (size_t k = 0; k < bits_.size(); ++k) bits_[k] = pack(bitmap.px.data() + 8 * k);
}

}  // namespace basrt
