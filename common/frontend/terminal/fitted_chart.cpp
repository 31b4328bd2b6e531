// The chart fitted to a small window: dots from the pixels under them, characters placed by row.
#include "common/frontend/terminal/fitted_chart.h"

#include <algorithm>
#include <cmath>

#include "common/frontend/terminal/braille.h"

namespace basrt {

namespace {

constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The pixels [first, last] that dot `d` of `dots` across `pixels` stands for (dots are never
// smaller than pixels here: the window is smaller than the grid).
std::pair<int, int> dot_span(int d, int dots, int pixels) {
  const int first = d * pixels / dots;
  return {first, std::max(first, (d + 1) * pixels / dots - 1)};
}

}  // namespace

FittedChart::FittedChart(RenderOptions options, TerminalWriter* writer)
    : options_(options), own_writer_(options), shared_writer_(writer) {}

TerminalWriter::Behind FittedChart::behind() {
  return [this](int row, int col, ShownCell& shown) {
    if (row < 1 || row > size_.rows || col < 1 || col > size_.cols) return false;
    // Every cell in the chart's one pen, bright white on black.
    shown = ShownCell{shadow_[static_cast<size_t>((row - 1) * size_.cols + col - 1)], 15, 0, false};
    return shown.glyph != U'\0';  // never drawn: what the window shows is not known
  };
}

FittedLayout fitted_layout(int rows, int cols, double cell_width, double cell_height) {
  // The chart's width over its height in cells: 4:3 in cells w x h is 4h / 3w; the grid's own
  // shape 80 / 25.
  const double across = cell_width > 0 && cell_height > 0 ? 4.0 * cell_height / (3.0 * cell_width)
                                                          : double{kCols} / kRows;
  FittedLayout l;
  l.rows = rows;
  l.cols = static_cast<int>(std::lround(rows * across));
  if (l.cols > cols) {
    l.cols = cols;
    l.rows = std::clamp(static_cast<int>(std::lround(cols / across)), 1, rows);
  }
  l.cols = std::max(l.cols, 1);
  l.offset = (cols - l.cols) / 2;
  return l;
}

std::vector<char32_t> FittedChart::draw(const Machine& m, int& cursor_row, int& cursor_col) const {
  const int rows = size_.rows;
  const int cols = size_.cols;
  const FittedLayout& l = layout_;
  std::vector<char32_t> cells(static_cast<size_t>(rows * cols), U' ');
  // The characters, and the pixels that are theirs.
  std::vector<uint8_t> character(static_cast<size_t>(kRows * kCols), 0);
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      character[static_cast<size_t>((row - 1) * kCols + col - 1)] =
          static_cast<uint8_t>(shown_character(m.bitmap, row, col));
    }
  }
  const auto lit = [&](int x, int y) {
    return m.bitmap.at(x, y) != 0 && character[static_cast<size_t>((y / 8) * kCols + x / 8)] == 0;
  };
  for (int t = 1; t <= l.rows; ++t) {
    for (int c = 1; c <= l.cols; ++c) {
      uint8_t dots = 0;
      for (int r = 0; r < 4; ++r) {
        const auto [top, bottom] = dot_span((t - 1) * 4 + r, 4 * l.rows, kHeight);
        for (int k = 0; k < 2; ++k) {
          const auto [left, right] = dot_span((c - 1) * 2 + k, 2 * l.cols, kWidth);
          bool on = false;
          for (int y = top; y <= bottom && !on; ++y) {
            for (int x = left; x <= right && !on; ++x) on = lit(x, y);
          }
          if (on) dots = static_cast<uint8_t>(dots | kDotBit[r][k]);
        }
      }
      if (dots != 0) {
        cells[static_cast<size_t>((t - 1) * cols + l.offset + c - 1)] =
            options_.unicode ? braille_char(dots) : U':';
      }
    }
  }
  const auto term_row = [&l](int row) { return ((row - 1) * 8 + 4) * l.rows / kHeight + 1; };
  const auto nearest = [&l](int col) {
    return l.offset + ((col - 1) * 8 + 4) * l.cols / kWidth + 1;
  };
  std::vector<int> end(static_cast<size_t>(rows + 1), 0);    // the last column placed on each row
  std::vector<int> owner(static_cast<size_t>(rows + 1), 0);  // the text row placed there
  std::vector<int> place(static_cast<size_t>(kCols + 1), 0);
  cursor_row = term_row(m.cursor.row);
  cursor_col = nearest(m.cursor.col);
  for (int row = 1; row <= kRows; ++row) {
    // Two text rows of characters that fall on one terminal row (a scale under its axis): the
    // later one goes to the row below, or above, where that is free, so that neither runs into
    // the other.
    int t = term_row(row);
    const bool any = std::any_of(character.begin() + (row - 1) * kCols,
                                 character.begin() + row * kCols,
                                 [](uint8_t code) { return code != 0; });
    const auto taken = [&owner, row](int r) {
      return owner[static_cast<size_t>(r)] != 0 && owner[static_cast<size_t>(r)] != row;
    };
    if (any && taken(t)) {
      if (t < rows && !taken(t + 1)) {
        t = t + 1;
      } else if (t > 1 && !taken(t - 1)) {
        t = t - 1;
      }
    }
    if (any) owner[static_cast<size_t>(t)] = row;
    if (row == m.cursor.row) cursor_row = t;
    int& last = end[static_cast<size_t>(t)];
    for (int col = 1; col <= kCols; ++col) {
      const uint8_t code = character[static_cast<size_t>((row - 1) * kCols + col - 1)];
      if (code == 0) continue;
      const bool follows = col > 1 && place[static_cast<size_t>(col - 1)] != 0;
      const int at = follows ? last + 1 : std::max(nearest(col), last == 0 ? 1 : last + 2);
      place[static_cast<size_t>(col)] = at;
      last = at;
      if (at <= cols)
        cells[static_cast<size_t>((t - 1) * cols + at - 1)] = safe_glyph(code, options_.unicode);
    }
    if (row == m.cursor.row && m.cursor.col > 1 &&
        place[static_cast<size_t>(m.cursor.col - 1)] != 0) {
      cursor_col = place[static_cast<size_t>(m.cursor.col - 1)] + 1;
    }
    std::fill(place.begin(), place.end(), 0);
  }
  cursor_row = std::clamp(cursor_row, 1, rows);
  cursor_col = std::clamp(cursor_col, 1, cols);
  return cells;
}

std::string FittedChart::frame(const Machine& m, TermSize size, double cell_width,
                               double cell_height) {
  TerminalWriter& w = writer();
  w.set_size(size.rows, size.cols);
  const FittedLayout layout = fitted_layout(size.rows, size.cols, cell_width, cell_height);
  if (!valid_ || size != size_ || !(layout == layout_)) {
    size_ = size;
    layout_ = layout;
    w.clear(15);
    // Without bce the erased cells show the terminal's background: each blank is written.
    const bool erased_black = options_.erase_in_pen || !options_.colour;
    shadow_.assign(static_cast<size_t>(size.rows * size.cols), erased_black ? U' ' : U'\0');
    valid_ = true;
  }
  int cursor_row = 1;
  int cursor_col = 1;
  const std::vector<char32_t> want = draw(m, cursor_row, cursor_col);
  for (int row = 1; row <= size.rows; ++row) {
    for (int col = 1; col <= size.cols; ++col) {
      const auto i = static_cast<size_t>((row - 1) * size.cols + col - 1);
      if (shadow_[i] == want[i]) continue;
      w.put(row, col, ShownCell{want[i], 15, 0, false}, behind());
      shadow_[i] = want[i];
    }
  }
  return w.finish(m.cursor_shown, cursor_row, cursor_col, behind());
}

std::vector<std::u32string> FittedChart::rows() const {
  std::vector<std::u32string> out;
  for (int row = 1; valid_ && row <= size_.rows; ++row) {
    std::u32string line;
    for (int col = 1; col <= size_.cols; ++col) {
      const char32_t g = shadow_[static_cast<size_t>((row - 1) * size_.cols + col - 1)];
      line.push_back(g == U'\0' ? U' ' : g);
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace basrt
