// The text screen model: cells, scrolling and clearing. In graphics mode the same operations work
// on the bitmap's 8 x 8 cells, so text keeps working over the chart.
#include "common/model/machine.h"

#include <algorithm>

#include "common/model/font.h"

namespace basrt {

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
    auto& px = m.bitmap.px;
    std::copy(px.begin() + 8 * kWidth, px.begin() + kScrollRows * 8 * kWidth, px.begin());
    std::fill(px.begin() + (kScrollRows - 1) * 8 * kWidth,
              px.begin() + kScrollRows * 8 * kWidth,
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
    std::fill(m.bitmap.px.begin(), m.bitmap.px.end(), uint8_t{0});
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
