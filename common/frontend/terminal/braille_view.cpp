// Braille in a layout of its own: the dots of a terminal cell from the machine pixels beneath
// them, the characters of a text row placed in its terminal row.
#include "common/frontend/terminal/braille_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/model/font.h"

namespace basrt {

namespace {

constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The machine pixels [first, last] that dot `d` of `dots` across `pixels` stands for.
std::pair<int, int> dot_pixels(int d, int dots, int pixels) {
  if (dots <= pixels) {
    return {d * pixels / dots, (d + 1) * pixels / dots - 1};
  }
  const int centre = (2 * d + 1) * pixels / (2 * dots);
  return {centre, centre};
}

bool cell_is_blank(const Bitmap& bitmap, int row, int col) {
  const CellPixels p = cell_pixels(bitmap, row, col);
  return std::all_of(p.begin(), p.end(), [](uint8_t bits) { return bits == 0; });
}

}  // namespace

BrailleView::BrailleView(RenderOptions options, TerminalWriter* writer)
    : options_(options), own_writer_(options), shared_writer_(writer) {}

TerminalWriter::Behind BrailleView::behind() {
  return [this](int row, int col, ShownCell& shown) {
    const int cols = kCols * layout_.k;
    if (row < 1 || row > kRows * layout_.k || col < 1 || col > cols) return false;
    // Every cell in the view's one pen, bright white on black.
    shown = ShownCell{shadow_[static_cast<size_t>((row - 1) * cols + col - 1)], 15, 0, false};
    return shown.glyph != U'\0';  // never drawn: what the terminal shows is not known
  };
}

int braille_scale(TermSize size) {
  return std::max(1, std::min(size.cols / kCols, size.rows / kRows));
}

int braille_columns(int k, double cell_width, double cell_height) {
  if (!(cell_width > 0) || !(cell_height > 0)) return 0;
  // C columns of width w over 25k rows of height h are 4:3 when C = 100k h / (3 w).
  const double columns = std::round(100.0 * k * cell_height / (3.0 * cell_width));
  return static_cast<int>(std::clamp(columns, 1.0, static_cast<double>(kCols * k)));
}

int BrailleView::view_columns() const {
  return layout_.columns > 0 ? layout_.columns : kCols * layout_.k;
}

int BrailleView::nearest_column(int col) const {
  const int across = view_columns();
  return (kCols * layout_.k - across) / 2 + (2 * col - 1) * across / (2 * kCols) + 1;
}

void BrailleView::lay_out_row(const Bitmap& bitmap, int row) {
  RowLayout& r = rows_[static_cast<size_t>(row - 1)];
  r.drawing = false;
  for (int col = 1; col <= kCols; ++col) {
    const int code = shown_character(bitmap, row, col);
    r.code[static_cast<size_t>(col - 1)] = static_cast<uint8_t>(code);
    if (code == 0 && !cell_is_blank(bitmap, row, col)) r.drawing = true;
  }
  // To the cells' shape the characters of a word stand next to each other; a word starts at the
  // cell nearest its first character in a row with a drawing (right of the word before it and a
  // blank apart, so that squeezed words never run into each other), else at its first
  // character's block. In the grid's own shape each character has its block.
  int end = 0;  // the terminal column of the last character placed
  for (int col = 1; col <= kCols; ++col) {
    const auto at = static_cast<size_t>(col - 1);
    if (r.code[at] == 0) continue;
    const int block = (col - 1) * layout_.k + 1;
    if (layout_.columns == 0) {
      r.place[at] = block;
    } else if (col > 1 && r.code[at - 1] != 0) {
      r.place[at] = end + 1;
    } else if (r.drawing) {
      r.place[at] = std::max(nearest_column(col), end == 0 ? 1 : end + 2);
    } else {
      r.place[at] = block;
    }
    end = r.place[at];
  }
}

// A dot stands for the machine pixels under it (any of them lit lights it) or, where dots are
// smaller than pixels, for the pixel under its centre. `pixels` are the text row's eight.
uint8_t BrailleView::dots(const std::vector<uint8_t>& pixels, int term_row, int term_col) const {
  const int across = view_columns();
  const int view_col = term_col - (kCols * layout_.k - across) / 2;
  if (view_col < 1 || view_col > across) return 0;
  const int row_top = (term_row - 1) / layout_.k * 8;  // the text row's first pixel row
  uint8_t lit_dots = 0;
  for (int r = 0; r < 4; ++r) {
    const auto [top, bottom] = dot_pixels((term_row - 1) * 4 + r, 4 * kRows * layout_.k, kHeight);
    for (int c = 0; c < 2; ++c) {
      const auto [left, right] = dot_pixels((view_col - 1) * 2 + c, 2 * across, kWidth);
      bool lit = false;
      for (int y = top; y <= bottom && !lit; ++y) {
        const uint8_t* line = pixels.data() + static_cast<size_t>((y - row_top) * kRowBytes);
        for (int x = left; x <= right && !lit; ++x) lit = (line[x >> 3] & (0x80 >> (x & 7))) != 0;
      }
      if (lit) lit_dots = static_cast<uint8_t>(lit_dots | kDotBit[r][c]);
    }
  }
  return lit_dots;
}

void BrailleView::draw_row(const Bitmap& bitmap, int row) {
  lay_out_row(bitmap, row);
  const RowLayout& r = rows_[static_cast<size_t>(row - 1)];
  // The row's pixels without its characters, which show as characters.
  // Packed as in the bitmap, so a cell of a pixel row is one byte.
  const uint8_t* first = bitmap.row((row - 1) * 8);
  std::vector<uint8_t> pixels(first, first + 8 * kRowBytes);
  for (int col = 1; col <= kCols; ++col) {
    if (r.code[static_cast<size_t>(col - 1)] == 0) continue;
    for (int y = 0; y < 8; ++y) pixels[static_cast<size_t>(y * kRowBytes + col - 1)] = 0;
  }
  const int cols = kCols * layout_.k;
  std::vector<char32_t> line(static_cast<size_t>(cols));
  for (int t = 0; t < layout_.k; ++t) {
    const int term_row = (row - 1) * layout_.k + 1 + t;
    if (term_row > layout_.rows) break;  // a blank last row the window has no room for
    for (int col = 1; col <= cols; ++col) {
      const uint8_t d = dots(pixels, term_row, col);
      line[static_cast<size_t>(col - 1)] = d == 0             ? U' '
                                           : options_.unicode ? braille_char(d)
                                                              : U':';
    }
    for (int col = 1; t == 0 && col <= kCols; ++col) {
      const auto i = static_cast<size_t>(col - 1);
      if (r.code[i] != 0 && r.place[i] <= cols) {
        line[static_cast<size_t>(r.place[i] - 1)] = safe_glyph(r.code[i], options_.unicode);
      }
    }
    for (int col = 1; col <= cols; ++col) {
      draw_cell(term_row, col, line[static_cast<size_t>(col - 1)]);
    }
  }
}

void BrailleView::draw_cell(int row, int col, char32_t glyph) {
  char32_t& shown = shadow_[static_cast<size_t>((row - 1) * kCols * layout_.k + col - 1)];
  if (glyph == shown) return;
  writer().put(row, col, ShownCell{glyph, 15, 0, false}, behind());
  shown = glyph;
}

int BrailleView::cursor_column(const Cursor& cursor) const {
  const int col = cursor.col;
  const RowLayout& r = rows_[static_cast<size_t>(cursor.row - 1)];
  const int block = (col - 1) * layout_.k + 1;
  if (layout_.columns == 0) return block;
  // Where the next character of the row would stand.
  const auto at = static_cast<size_t>(col - 1);
  int place = block;
  if (r.code[at] != 0) {
    place = r.place[at];
  } else if (col > 1 && r.code[at - 1] != 0) {
    place = r.place[at - 1] + 1;
  } else if (r.drawing) {
    int end = 0;
    for (size_t i = 0; i < at; ++i) end = r.code[i] != 0 ? r.place[i] : end;
    place = std::max(nearest_column(col), end == 0 ? 1 : end + 2);
  }
  return std::min(place, kCols * layout_.k);
}

std::string BrailleView::frame(const Machine& m, BrailleLayout layout) {
  TerminalWriter& w = writer();
  const int rows = kRows * layout.k;
  const int cols = kCols * layout.k;
  if (!valid_ || !(layout == layout_)) {
    layout_ = layout;
    shadow_.assign(static_cast<size_t>(rows * cols), U'\0');
    w.clear(15);
    // Without bce the erased cells show the terminal's background: each blank is written.
    if (options_.erase_in_pen || !options_.colour) std::fill(shadow_.begin(), shadow_.end(), U' ');
    valid_ = false;
  }
  // Row by row, so that the glyphs follow each other without cursor moves.
  for (int row = 1; row <= kRows; ++row) {
    if (valid_ && !pixels_.row_differs(m.bitmap, row)) continue;
    draw_row(m.bitmap, row);
    pixels_.take_row(m.bitmap, row);
  }
  valid_ = true;
  // The cursor shows where typing goes while the machine shows it; a hidden one is not moved.
  const bool show = m.cursor_shown;
  const int row = std::min((m.cursor.row - 1) * layout_.k + 1, layout_.rows);
  return w.finish(show, row, show ? cursor_column(m.cursor) : 1, behind());
}

std::vector<std::u32string> BrailleView::rows() const {
  std::vector<std::u32string> out;
  const int cols = kCols * layout_.k;
  for (int row = 1; valid_ && row <= layout_.rows; ++row) {
    std::u32string line;
    for (int col = 1; col <= cols; ++col) {
      const char32_t g = shadow_[static_cast<size_t>((row - 1) * cols + col - 1)];
      line.push_back(g == U'\0' ? U' ' : g);
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace basrt
