#include "common/frontend/terminal/pixel_snapshot.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace basrt {
namespace {

constexpr size_t kRowGroups = static_cast<size_t>(8 * kWidth / 8);  // bytes of one text row

// The eight pixels from `p` on as one byte, pixel i in bit i: each nonzero byte's high bit set,
// then the eight high bits gathered into the top byte by one multiplication (no two of the
// products meet, so nothing carries).
uint8_t pack(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  v = (((v & kLow7) + kLow7) | v) & ~kLow7;
  return static_cast<uint8_t>((v * 0x0002040810204081ULL) >> 56);
}

// Sixteen pixels as two bytes, laid out as two calls of pack would: the whole bitmap is compared
// on every frame of the graphics screen, so this is what that costs.
uint16_t pack16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint16_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
#else
  return static_cast<uint16_t>(pack(p) | pack(p + 8) << 8);
#endif
}

}  // namespace

bool PixelSnapshot::span_differs(const Bitmap& bitmap, size_t first, size_t count) const {
  const uint8_t* px = bitmap.px.data();
  size_t k = first;
  // Sixty-four pixels against eight bytes of the snapshot at a time.
  for (; k + 8 <= first + count; k += 8) {
    const uint64_t now = uint64_t{pack16(px + 8 * k)} | uint64_t{pack16(px + 8 * k + 16)} << 16 |
                         uint64_t{pack16(px + 8 * k + 32)} << 32 |
                         uint64_t{pack16(px + 8 * k + 48)} << 48;
    uint64_t was = 0;
    std::memcpy(&was, bits_.data() + k, sizeof was);
    if (now != was) return true;
  }
  for (; k < first + count; ++k) {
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

std::bitset<kCols> PixelSnapshot::changed_cells(const Bitmap& bitmap, int row) const {
  constexpr auto kLineGroups = static_cast<size_t>(kWidth / 8);  // one group a cell
  std::bitset<kCols> changed;
  for (int y = (row - 1) * 8; y < row * 8; ++y) {
    const size_t first = static_cast<size_t>(y) * kLineGroups;
    for (size_t col = 0; col < kLineGroups; col += 2) {
      const uint16_t now = pack16(bitmap.px.data() + 8 * (first + col));
      if (static_cast<uint8_t>(now) != bits_[first + col]) changed.set(col);
      if (static_cast<uint8_t>(now >> 8) != bits_[first + col + 1]) changed.set(col + 1);
    }
  }
  return changed;
}

void PixelSnapshot::take_row(const Bitmap& bitmap, int row) {
  const size_t first = static_cast<size_t>(row - 1) * kRowGroups;
  for (size_t k = first; k < first + kRowGroups; ++k) bits_[k] = pack(bitmap.px.data() + 8 * k);
}

}  // namespace basrt
