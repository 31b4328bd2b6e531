// Scaled braille: the dots of a terminal cell from the machine pixels beneath them.
#include "common/frontend/terminal/braille_view.h"

#include <algorithm>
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

// True when the pixels of text row `row` differ between the two bitmaps.
bool rows_differ(const Bitmap& a, const Bitmap& b, int row) {
  const size_t first = static_cast<size_t>((row - 1) * 8 * kWidth);
  return std::memcmp(a.px.data() + first, b.px.data() + first, 8 * kWidth) != 0;
}

bool cell_differs(const Bitmap& a, const Bitmap& b, int row, int col) {
  for (int y = (row - 1) * 8; y < row * 8; ++y) {
    const size_t at = static_cast<size_t>(y * kWidth + (col - 1) * 8);
    if (std::memcmp(a.px.data() + at, b.px.data() + at, 8) != 0) return true;
  }
  return false;
}

void move_to(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

int braille_scale(TermSize size) {
  return std::max(1, std::min(size.cols / kCols, size.rows / kRows));
}

uint8_t scaled_dots(const Bitmap& bitmap, int k, int row, int col) {
  uint8_t dots = 0;
  const int across = 2 * kCols * k;  // dots across the whole view
  const int down = 4 * kRows * k;
  for (int r = 0; r < 4; ++r) {
    const auto [top, bottom] = dot_pixels((row - 1) * 4 + r, down, kHeight);
    for (int c = 0; c < 2; ++c) {
      const auto [left, right] = dot_pixels((col - 1) * 2 + c, across, kWidth);
      bool lit = false;
      for (int y = top; y <= bottom && !lit; ++y) {
        for (int x = left; x <= right && !lit; ++x) lit = bitmap.at(x, y) != 0;
      }
      if (lit) dots = static_cast<uint8_t>(dots | kDotBit[r][c]);
    }
  }
  return dots;
}

char32_t BrailleView::glyph(const Machine& m, int row, int col) const {
  const int mrow = (row - 1) / k_ + 1;
  const int mcol = (col - 1) / k_ + 1;
  if (const int code = shown_character(m.bitmap, mrow, mcol); code != 0) {
    const bool corner = (row - 1) % k_ == 0 && (col - 1) % k_ == 0;
    return corner ? safe_glyph(code, options_.unicode) : U' ';
  }
  const uint8_t dots = scaled_dots(m.bitmap, k_, row, col);
  if (dots == 0) return U' ';
  return options_.unicode ? braille_char(dots) : U':';
}

void BrailleView::draw_cell(std::string& out, const Machine& m, int row, int col, Spot& at) {
  const char32_t g = glyph(m, row, col);
  char32_t& shown = shadow_[static_cast<size_t>((row - 1) * kCols * k_ + col - 1)];
  if (g == shown) return;
  if (at.row != row || at.col != col) move_to(out, row, col);
  append_utf8(out, g);
  shown = g;
  at = Spot{row, col + 1};
}

std::string BrailleView::frame(const Machine& m, int k) {
  std::string body;
  const int rows = kRows * k;
  const int cols = kCols * k;
  if (!valid_ || k != k_) {
    k_ = k;
    shadow_.assign(static_cast<size_t>(rows * cols), U'\0');
    body += options_.colour ? "\x1b[0;97;40m\x1b[H\x1b[2J" : "\x1b[0m\x1b[H\x1b[2J";
    // Without bce the erased cells show the terminal's background: each blank is written.
    if (options_.erase_in_pen || !options_.colour) std::fill(shadow_.begin(), shadow_.end(), U' ');
    valid_ = false;
  }
  if (!valid_) {
    // Everything, row by row, so that the glyphs follow each other without cursor moves.
    Spot at;
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= cols; ++col) draw_cell(body, m, row, col, at);
    }
    pixels_ = m.bitmap;
    valid_ = true;
  } else if (!(m.bitmap == pixels_)) {
    Spot at;
    for (int mrow = 1; mrow <= kRows; ++mrow) {
      if (!rows_differ(m.bitmap, pixels_, mrow)) continue;
      for (int mcol = 1; mcol <= kCols; ++mcol) {
        if (!cell_differs(m.bitmap, pixels_, mrow, mcol)) continue;
        for (int row = (mrow - 1) * k + 1; row <= mrow * k; ++row) {
          for (int col = (mcol - 1) * k + 1; col <= mcol * k; ++col)
            draw_cell(body, m, row, col, at);
        }
      }
      const size_t first = static_cast<size_t>((mrow - 1) * 8 * kWidth);
      std::memcpy(pixels_.px.data() + first, m.bitmap.px.data() + first, 8 * kWidth);
    }
  }
  std::string out;
  if (!body.empty()) out = "\x1b[?2026h\x1b[?25l" + body;
  const std::string cursor = "\x1b[" + std::to_string((m.cursor.row - 1) * k + 1) + ";" +
                             std::to_string((m.cursor.col - 1) * k + 1) + "H";
  if (out.empty() && cursor == last_cursor_) return out;
  last_cursor_ = cursor;
  out += cursor;
  if (!body.empty()) out += "\x1b[?25h\x1b[?2026l";
  return out;
}

std::string BrailleView::leave_bytes() const {
  int last = 0;
  const int cols = kCols * k_;
  for (int row = kRows * k_; row >= 1 && last == 0; --row) {
    for (int col = 1; col <= cols; ++col) {
      if (shadow_[static_cast<size_t>((row - 1) * cols + col - 1)] != U' ') {
        last = row;
        break;
      }
    }
  }
  std::string out = "\x1b[?2026l\x1b[0m";
  if (last == 0 || !valid_) {
    out += "\x1b[H";
  } else {
    move_to(out, last, 1);
    out += '\n';
  }
  return out + "\x1b[?25h";
}

}  // namespace basrt
