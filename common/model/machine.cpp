// The text screen model: cells, scrolling and clearing. In graphics mode the same operations work
// on the bitmap's 8 x 8 cells, so text keeps working over the chart.
#include "common/model/machine.h"

#include <algorithm>
#include <cstring>

#include "common/model/font.h"

namespace basrt {

namespace {

// The n pixels (1..8) from pixel k of a packed image on, in the top n bits of a byte (the bits
// below them are whatever follows); reads no byte past the one that holds the last of them.
uint8_t take_pixels(const uint8_t* bits, size_t k, unsigned n) {
  const size_t i = k / 8;
  const unsigned s = k % 8;
  unsigned v = unsigned{bits[i]} << s;
  if (s + n > 8) v |= unsigned{bits[i + 1]} >> (8 - s);
  return static_cast<uint8_t>(v);
}

// The bits of a byte that hold n pixels from the pixel at bit 7 - s on.
uint8_t span_mask(unsigned s, unsigned n) {
  return static_cast<uint8_t>(((0xffu << (8 - n)) & 0xffu) >> s);
}

}  // namespace

void copy_pixels(const uint8_t* from, size_t from_at, uint8_t* to, size_t to_at, size_t count) {
  if (from_at % 8 == 0 && to_at % 8 == 0) {
    // Whole bytes at once, as a pixel row copied to a pixel row is.
    std::memcpy(to + to_at / 8, from + from_at / 8, count / 8);
    const size_t whole = count / 8 * 8;
    from_at += whole;
    to_at += whole;
    count -= whole;
  }
  while (count > 0) {
    const unsigned s = to_at % 8;
    const auto n = static_cast<unsigned>(std::min<size_t>(8 - s, count));
    const uint8_t mask = span_mask(s, n);
    uint8_t& byte = to[to_at / 8];
    byte = static_cast<uint8_t>((byte & ~mask) | ((take_pixels(from, from_at, n) >> s) & mask));
    from_at += n;
    to_at += n;
    count -= n;
  }
}

void fill_pixels(uint8_t* bits, size_t at, size_t count, uint8_t v) {
  const uint8_t all = v != 0 ? 0xff : 0x00;
  if (at % 8 != 0 && count > 0) {
    const unsigned s = at % 8;
    const auto n = static_cast<unsigned>(std::min<size_t>(8 - s, count));
    const uint8_t mask = span_mask(s, n);
    bits[at / 8] = static_cast<uint8_t>((bits[at / 8] & ~mask) | (all & mask));
    at += n;
    count -= n;
  }
  std::memset(bits + at / 8, all, count / 8);
  at += count / 8 * 8;
  count %= 8;
  if (count > 0) {
    const uint8_t mask = span_mask(0, static_cast<unsigned>(count));
    bits[at / 8] = static_cast<uint8_t>((bits[at / 8] & ~mask) | (all & mask));
  }
}

void Bitmap::clear() {
  std::fill(bits.begin(), bits.end(), uint8_t{0});
}

int bottom_row(const Machine& m) {
  return m.key_line ? kScrollRows : kRows;
}

void write_cell(Machine& m, int row, int col, uint8_t code) {
  if (m.graphics) {
    draw_glyph(m.bitmap, row, col, code);
    return;
  }
  Cell& c = m.cell(row, col);
  c.code = code;
  c.fg = static_cast<uint8_t>(m.fg);
  c.bg = static_cast<uint8_t>(m.bg);
}

int char_at(const Machine& m, int row, int col) {
  if (m.graphics) return recognise_cell(m.bitmap, row, col);
  return m.cell(row, col).code;
}

void scroll_up(Machine& m) {
  ++m.scrolls;
  if (m.graphics) {
    // Pixel rows 8..191 move up by one text row; pixel rows 184..191 (row 24) become blank.
    auto& bits = m.bitmap.bits;
    constexpr int kTextRowBytes = 8 * kRowBytes;
    std::copy(
        bits.begin() + kTextRowBytes, bits.begin() + kScrollRows * kTextRowBytes, bits.begin());
    std::fill(bits.begin() + (kScrollRows - 1) * kTextRowBytes,
              bits.begin() + kScrollRows * kTextRowBytes,
              uint8_t{0});
    return;
  }
  std::copy(m.cells.begin() + kCols, m.cells.begin() + kScrollRows * kCols, m.cells.begin());
  const Cell blank{' ', static_cast<uint8_t>(m.fg), static_cast<uint8_t>(m.bg)};
  std::fill(
      m.cells.begin() + (kScrollRows - 1) * kCols, m.cells.begin() + kScrollRows * kCols, blank);
}

void clear_screen(Machine& m) {
  if (m.graphics) {
    m.bitmap.clear();
    m.last_point = Point{};
  } else {
    // Three-byte cells fill one byte at a time; so fill one row and copy it down whole.
    const Cell blank{' ', static_cast<uint8_t>(m.fg), static_cast<uint8_t>(m.bg)};
    const auto first_row_end = m.cells.begin() + kCols;
    std::fill(m.cells.begin(), first_row_end, blank);
    for (auto row = first_row_end; row != m.cells.end(); row += kCols) {
      std::copy(m.cells.begin(), first_row_end, row);
    }
  }
  m.cursor = Cursor{};
}

}  // namespace basrt
