// Scaled braille: the dots of a terminal cell from the machine pixels beneath them.
#include "common/frontend/braille_view.h"

#include <algorithm>

#include "common/model/font.h"

namespace basrt {

namespace {

constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The machine pixels [first, last] that dot `d` of `dots` across `pixels` stands for.
std::pair<int, int> dot_pixels(int d, int dots, int pixels) {
  // Neighbouring runs meet without gap or overlap, as each ends one pixel before the next starts:
  // with 4 dots over 8 pixels, dot 1 covers pixels 2 to 3.
  if (dots <= pixels) {
    return {d * pixels / dots, (d + 1) * pixels / dots - 1};
  }
  // More dots than pixels: each takes the pixel under its centre, so neighbours may share one.
  // With 12 dots over 8 pixels, dots 1 and 2 both give pixel 1.
  const int centre = (2 * d + 1) * pixels / (2 * dots);
  return {centre, centre};
}

void move_to(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

int braille_scale(TermSize size) {
  // The smaller ratio lets both dimensions fit; a terminal too small for one whole screen still
  // gets scale 1.
  return std::max(1, std::min(size.cols / kCols, size.rows / kRows));
}

// A dot is lit if at least one pixel in its block is, so thin lines survive when several pixels
// share a dot.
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
  // A recognised character is shown once, in the top left of its k_ by k_ block; the block's other
  // cells are blank.
  if (const int code = recognise_cell(m.bitmap, mrow, mcol); code != 0) {
    const bool corner = (row - 1) % k_ == 0 && (col - 1) % k_ == 0;
    return corner ? safe_glyph(code, options_.unicode) : U' ';
  }
  const uint8_t dots = scaled_dots(m.bitmap, k_, row, col);
  if (dots == 0) return U' ';
  return options_.unicode ? braille_char(dots) : U':';
}

std::string BrailleView::frame(const Machine& m, int k) {
  std::string body;
  const int rows = kRows * k;
  const int cols = kCols * k;
  // The shadow must match the terminal: after the clear it holds spaces, so blank cells cost no
  // output.
  if (!valid_ || k != k_) {
    k_ = k;
    shadow_.assign(static_cast<size_t>(rows * cols), U'\0');
    body += options_.colour ? "\x1b[0;97;40m\x1b[H\x1b[2J" : "\x1b[0m\x1b[H\x1b[2J";
    std::fill(shadow_.begin(), shadow_.end(), U' ');
    // After a change of scale the pixels may be the same as before; this stops the loop from
    // skipping those cells and leaving them cleared.
    valid_ = false;
  }
  if (!valid_ || !(m.bitmap == pixels_)) {
    int at_row = 0, at_col = 0;  // where the terminal's cursor stands after the last glyph
    for (int row = 1; row <= rows; ++row) {
      const int mrow = (row - 1) / k + 1;
      for (int col = 1; col <= cols; ++col) {
        const int mcol = (col - 1) / k + 1;
        // Unchanged machine cells keep their glyphs.
        if (valid_ && cell_pixels(m.bitmap, mrow, mcol) == cell_pixels(pixels_, mrow, mcol)) {
          continue;
        }
        const char32_t g = glyph(m, row, col);
        char32_t& shown = shadow_[static_cast<size_t>((row - 1) * cols + col - 1)];
        if (g == shown) continue;
        // Consecutive glyphs on a row need no move; the zero start forces one before the first.
        if (at_row != row || at_col != col) move_to(body, row, col);
        append_utf8(body, g);
        shown = g;
        at_row = row;
        at_col = col + 1;
      }
    }
    pixels_ = m.bitmap;
    valid_ = true;
  }
  std::string out;
  if (!body.empty()) out = "\x1b[?2026h\x1b[?25l" + body;
  const std::string cursor = "\x1b[" + std::to_string((m.cursor.row - 1) * k + 1) + ";" +
                             std::to_string((m.cursor.col - 1) * k + 1) + "H";
  // Nothing is sent when neither glyphs nor cursor changed. After drawing, the position is sent
  // even if unchanged, because the glyphs moved the cursor.
  if (out.empty() && cursor == last_cursor_) return out;
  last_cursor_ = cursor;
  out += cursor;
  if (!body.empty()) out += "\x1b[?25h\x1b[?2026l";
  return out;
}

std::string BrailleView::leave_bytes() const {
  int last = 0;
  const int cols = kCols * k_;
  // Searches the shadow upwards for the lowest row with something visible, so that the cursor can
  // be left just beneath it.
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
