// Frames for the terminal: the machine's cells compared with the shadow of what the terminal
// shows, and the escape sequences that change only what differs. Machine colours follow the
// machine's order (black, blue, green, cyan, red, magenta, brown, white); the terminal's follow
// the ANSI order, hence the table below.
#include "common/frontend/terminal/terminal_screen.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>

#include "common/frontend/terminal/braille.h"
#include "common/model/font.h"

namespace basrt {

namespace {

// An ASCII stand-in for a braille cell, by how many of its dots are lit.
char32_t ascii_shade(uint8_t dots) {
  int lit = 0;
  for (int b = 0; b < 8; ++b) lit += (dots >> b) & 1;
  return lit <= 2 ? U'.' : lit <= 5 ? U':' : U'#';
}

}  // namespace

char32_t safe_glyph(int code, bool unicode) {
  if (code >= 32 && code <= 126) return static_cast<char32_t>(code);
  if (code == 0) return U' ';
  if (!unicode) return U'.';
  if (code < 32) return static_cast<char32_t>(0x2400 + code);
  if (code == 127) return U'\u2421';
  return U'\u00b7';
}

int shown_character(const Bitmap& bitmap, int row, int col) {
  if (const int code = recognise_cell(bitmap, row, col); code != 0) return code;
  uint64_t cell = 0;
  for (int y = 0; y < 8; ++y) cell = cell << 8 | bitmap.row(8 * (row - 1) + y)[col - 1];
  if (std::popcount(cell) < 12) return 0;
  int best = 0;
  int best_pixels = 0;
  // The scale's figures, and the "o" of its "oo" (infinity), whose two letters the chart joins
  // with a bar through the first one's right side.
  for (const int code : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'o'}) {
    uint64_t glyph = 0;
    for (const uint8_t line : glyph_for(code)) glyph = glyph << 8 | line;
    const int pixels = std::popcount(glyph);
    if (pixels < 12 || (cell & glyph) != glyph || std::popcount(cell & ~glyph) > 8) continue;
    if (pixels > best_pixels) {
      best = code;
      best_pixels = pixels;
    }
  }
  return best;
}

ShownCell shown_cell(const Machine& m, int row, int col, bool unicode) {
  if (!m.graphics) {
    const Cell& c = m.cell(row, col);
    return ShownCell{safe_glyph(c.code, unicode),
                     static_cast<uint8_t>(c.fg & 15),
                     static_cast<uint8_t>(c.bg & 15),
                     c.fg >= 16};
  }
  ShownCell shown{U' ', 15, 0, false};
  if (const int code = shown_character(m.bitmap, row, col); code != 0) {
    shown.glyph = safe_glyph(code, unicode);
  } else if (const uint8_t dots = braille_dots(cell_pixels(m.bitmap, row, col)); dots != 0) {
    shown.glyph = unicode ? braille_char(dots) : ascii_shade(dots);
  }
  return shown;
}

bool row_is_blank(const Machine& m, int row) {
  if (m.graphics) {
    // The row's eight pixel rows lie one after another in the bitmap.
    const uint8_t* first = m.bitmap.row((row - 1) * 8);
    return std::all_of(first, first + 8 * kRowBytes, [](uint8_t bits) { return bits == 0; });
  }
  for (int col = 1; col <= kCols; ++col) {
    if (const uint8_t code = m.cell(row, col).code; code != 0 && code != ' ') {
      return false;
    }
  }
  return true;
}

int rows_needed(const Machine& m) {
  return row_is_blank(m, kRows) ? kRows - 1 : kRows;
}

TerminalScreen::TerminalScreen(RenderOptions options, TerminalWriter* writer)
    : options_(options),
      own_writer_(options),
      shared_writer_(writer),
      shadow_(static_cast<size_t>(kRows * kCols)),
      graphics_cells_(static_cast<size_t>(kRows * kCols)),
      graphics_drawn_(static_cast<size_t>(kRows * kCols), 0) {}

TerminalWriter::Behind TerminalScreen::behind() {
  return [this](int row, int col, ShownCell& shown) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return false;
    shown = shadow_at(row, col);
    return true;
  };
}

bool TerminalScreen::shows_drawing(const Machine& m) {
  update_graphics_cells(m);
  return drawn_cells_ > 0;
}

void TerminalScreen::invalidate() {
  shadow_valid_ = false;
  pane_shown_.clear();
  graphics_valid_ = false;
  writer().forget();
}

std::string TerminalScreen::notice(TermSize size, int rows) const {
  std::string text = "Please enlarge the terminal to 80 x " + std::to_string(rows) + " (it is " +
                     std::to_string(size.cols) + " x " + std::to_string(size.rows) + ")";
  // Keys are still read meanwhile and wait for the program: say so, or the user stops typing.
  std::string typing = "Typing goes on: what you type is kept.";
  const auto width = static_cast<size_t>(std::max(size.cols, 0));
  text.resize(std::min(text.size(), width));
  typing.resize(std::min(typing.size(), width));
  return "\x1b[H\x1b[2J" + text + (size.rows >= 2 ? "\r\n" + typing : "");
}

std::string TerminalScreen::frame(const Machine& m, TermSize size) {
  TerminalWriter& w = writer();
  if (size != size_) {
    size_ = size;
    invalidate();
  }
  w.set_size(size.rows, size.cols);
  const int need = rows_needed(m);
  if (size.cols < kSmallestCols || size.rows < kSmallestRows) {
    if (showing_notice_) return w.take();
    showing_notice_ = true;
    invalidate();
    // No frame: the notice in the terminal's own colours, the cursor hidden.
    w.reset_pen();
    w.hide();
    w.raw_moved(notice(size, need));
    return w.take();
  }
  if (showing_notice_) invalidate();
  showing_notice_ = false;

  const Viewport view = viewport(m, size, need);
  const int rows = view.marked ? view.rows + 1 : std::min(size.rows, kRows);
  int changed = 0;
  bool repaint = false;
  if (!shadow_valid_) {
    // Clear in the machine's black (the terminal erases in the current background), so that
    // only what is not blank need be drawn; a terminal that erases in its own background gets
    // every cell of the machine's colours written.
    if (erase_shows_colour()) {
      w.clear(7);
      std::fill(shadow_.begin(), shadow_.end(), ShownCell{U' ', 7, 0, false});
    } else {
      // Without bce every cell of the screen is written over instead: nothing is erased (tmux
      // would also move erased lines into its history and bring them back on a resize), and
      // only what lies beyond the 80 x 25 cells is erased to the terminal's own background.
      repaint = true;
      w.reset_pen();
      std::fill(shadow_.begin(), shadow_.end(), ShownCell{U'\0', 7, kTerminalBackground, false});
    }
    shadow_valid_ = true;
  }
  if (m.graphics) {
    update_graphics_cells(m);
  } else {
    graphics_valid_ = false;
  }
  std::vector<ShownCell> want(static_cast<size_t>(rows * kCols), ShownCell{});
  for (int row = 1; row <= std::min(rows, view.rows); ++row) {
    for (int col = 1; col <= view.cols; ++col) {
      const int r = view.top + row - 1;
      const int c = view.left + col - 1;
      want[static_cast<size_t>((row - 1) * kCols + col - 1)] =
          canonical(m.graphics ? graphics_cell(r, c) : shown_cell(m, r, c, options_.unicode));
    }
  }
  if (view.marked) mark_hidden(want, view, need);
  // The blanks of one colour that end the screen, when enough of them changed, go in one erase
  // below (ED); everything before them row by row.
  size_t bottom = want.size();
  const ShownCell last = want.back();
  while (last.glyph == U' ' && bottom > 0 && want[bottom - 1] == last) --bottom;
  int bottom_changed = 0;
  for (size_t i = bottom; i < want.size(); ++i) bottom_changed += shadow_[i] == want[i] ? 0 : 1;
  if (bottom_changed < 4 || !erase_shows_colour()) bottom = want.size();
  for (int row = 1; row <= rows; ++row) {
    const size_t first = static_cast<size_t>((row - 1) * kCols);
    if (first >= bottom) break;
    draw_row(row, static_cast<int>(std::min<size_t>(view.cols, bottom - first)), want, changed);
  }
  if (bottom < want.size()) {
    erase(static_cast<int>(bottom / kCols) + 1, static_cast<int>(bottom % kCols) + 1, last, "J", 0);
    std::copy(want.begin() + static_cast<std::ptrdiff_t>(bottom),
              want.end(),
              shadow_.begin() + static_cast<std::ptrdiff_t>(bottom));
    changed += bottom_changed;
  }

  if (repaint) erase_beyond_screen(size);
  draw_pane(m, size);

  // The cursor shows where typing goes while a line is typed; a hidden one is not moved.
  const bool show = m.cursor_shown;
  const int cursor_row = std::clamp(m.cursor.row - view.top + 1, 1, std::min(rows, view.rows));
  const int cursor_col = std::clamp(m.cursor.col - view.left + 1, 1, view.cols);
  return w.finish(show, cursor_row, cursor_col, behind());
}

namespace {

// The first of `shown` lines out of `total` that keeps line `at` in sight, as near the first
// as it can: the rows above where typing goes (the question, the table it answers), the
// columns from the left where the program's lines start.
int keep_in_sight(int shown, int total, int at) {
  return std::clamp(at - shown + 1, 1, std::max(1, total - shown + 1));
}

std::string span(const char* one, const char* many, int first, int last) {
  return first == last
             ? std::string(one) + " " + std::to_string(first)
             : std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

TerminalScreen::Viewport TerminalScreen::viewport(const Machine& m, TermSize size, int need) {
  Viewport v;
  if (size.cols >= kCols && size.rows >= need) {
    v.rows = std::min(size.rows, kRows);
    return v;
  }
  // The window's last row tells what is out of sight; the rows above it show the machine's.
  v.marked = true;
  v.rows = std::min({size.rows - 1, need, kRows - 1});
  v.cols = std::min(size.cols, kCols);
  v.top = keep_in_sight(v.rows, need, m.cursor.row);
  v.left = keep_in_sight(v.cols, kCols, m.cursor.col);
  return v;
}

void TerminalScreen::mark_hidden(std::vector<ShownCell>& want, const Viewport& v, int need) const {
  std::vector<std::string> parts;
  const int bottom = v.top + v.rows - 1;
  const int right = v.left + v.cols - 1;
  if (v.top > 1) parts.push_back("^ " + span("row", "rows", 1, v.top - 1) + " above");
  if (bottom < need) parts.push_back("v " + span("row", "rows", bottom + 1, need) + " below");
  if (v.left > 1) parts.push_back("< " + span("column", "columns", 1, v.left - 1));
  if (right < kCols) parts.push_back("> " + span("column", "columns", right + 1, kCols));
  std::string text = " ";
  for (const std::string& part : parts) text += part + "  ";
  text += "of the 80 x 25 screen";
  // Black on white across the row, so that it is never taken for a row of the screen.
  const auto row = static_cast<size_t>(v.rows) * kCols;
  for (int col = 1; col <= v.cols; ++col) {
    const auto at = static_cast<size_t>(col - 1);
    const char32_t glyph = at < text.size() ? static_cast<char32_t>(text[at]) : U' ';
    want[row + at] = canonical(ShownCell{glyph, 0, 7, false});
  }
}

void TerminalScreen::update_graphics_cells(const Machine& m) {
  // Row by row from the start: where nothing changed that is one pass over the pixels, as a
  // whole-bitmap comparison first would be, and where a key was echoed it is the only one.
  const bool all = !graphics_valid_;
  if (all) {
    std::fill(graphics_drawn_.begin(), graphics_drawn_.end(), uint8_t{0});
    drawn_cells_ = 0;
  }
  for (int row = 1; row <= kRows; ++row) {
    // A whole text row at a time first: a key echoed under the chart changes one row.
    if (!all && !graphics_pixels_.row_differs(m.bitmap, row)) continue;
    const std::bitset<kCols> changed = graphics_pixels_.changed_cells(m.bitmap, row);
    for (int col = 1; col <= kCols; ++col) {
      if (!all && !changed[static_cast<size_t>(col - 1)]) continue;
      const auto at = static_cast<size_t>((row - 1) * kCols + col - 1);
      graphics_cells_[at] = shown_cell(m, row, col, options_.unicode);
      const uint8_t drawn = recognise_cell(m.bitmap, row, col) == 0 &&
                            braille_dots(cell_pixels(m.bitmap, row, col)) != 0;
      drawn_cells_ += drawn - graphics_drawn_[at];
      graphics_drawn_[at] = drawn;
    }
    graphics_pixels_.take_row(m.bitmap, row);
  }
  graphics_valid_ = true;
}

ShownCell TerminalScreen::canonical(ShownCell cell) const {
  // What the terminal cannot show does not count as a change: the foreground and blink of a
  // blank, and without colours the colours.
  if (!options_.colour) {
    cell.fg = 7;
    cell.bg = 0;
  }
  if (cell.glyph == U' ') {
    cell.fg = 7;
    cell.blink = false;
  }
  return cell;
}

void TerminalScreen::put_cell(int row, int col, const ShownCell& cell) {
  // The cells on the way written again where that is cheaper, in the pen they have.
  writer().put(row, col, cell, behind());
}

void TerminalScreen::erase(int row, int col, const ShownCell& blank, const char* sequence,
                           int count) {
  writer().move(row, col);
  writer().pen(blank);
  std::string bytes = "\x1b[";
  if (count > 1) bytes += std::to_string(count);
  bytes += sequence;
  writer().raw(bytes);
}

void TerminalScreen::erase_beyond_screen(TermSize size) {
  const int rows = std::min(size.rows, kRows);
  if (size.cols > kCols) {
    for (int row = 1; row <= rows; ++row) {
      writer().move(row, kCols + 1);
      writer().raw("\x1b[K");
    }
  }
  if (size.rows > kRows) {
    writer().move(kRows + 1, 1);
    writer().raw("\x1b[J");
  }
}

namespace {

constexpr int kPaneColumn = kCols + 2;  // a blank column between the screen and the pane
constexpr int kPaneRoom = 36;           // the columns beside the screen a pane needs

// `line` (UTF-8) as the terminal is sent it: each character outside ASCII as "." when the
// terminal is not known to show Unicode, and blanks to `width` columns.
std::string pane_text(const std::string& line, int width, bool unicode) {
  std::string out;
  int columns = 0;
  for (size_t i = 0; i < line.size() && columns < width;) {
    const auto c = static_cast<unsigned char>(line[i]);
    size_t n = 1;
    if (c >= 0xF0) {
      n = 4;
    } else if (c >= 0xE0) {
      n = 3;
    } else if (c >= 0xC0) {
      n = 2;
    }
    if (c < 0x80 || unicode) {
      out.append(line, i, n);
    } else {
      out += '.';
    }
    i += n;
    ++columns;
  }
  out.append(static_cast<size_t>(std::max(width - columns, 0)), ' ');
  return out;
}

}  // namespace

void TerminalScreen::draw_pane(const Machine& m, TermSize size) {
  if (m.pane.empty() && pane_shown_.empty()) return;
  // A window too narrow shows none: a resize has already erased what was beside the screen.
  if (size.cols - kCols < kPaneRoom) {
    pane_shown_.clear();
    return;
  }
  const size_t rows = static_cast<size_t>(std::max(std::min(size.rows, 50), 0));
  const size_t lines = std::min(std::max(m.pane.size(), pane_shown_.size()), rows);
  pane_shown_.resize(lines);
  for (size_t i = 0; i < lines; ++i) {
    const std::string want = i < m.pane.size() ? m.pane[i] : "";
    if (want == pane_shown_[i]) continue;
    writer().move(static_cast<int>(i) + 1, kPaneColumn);
    writer().pen(ShownCell{U'|', 7, 0, false});
    // Written over in blanks rather than erased: the erase would take the terminal's background.
    // Its glyphs may be of any width: where the cursor ends is not known.
    writer().raw_moved(pane_text(want, kPaneRoom - 1, options_.unicode));
    pane_shown_[i] = want;
  }
}

void TerminalScreen::draw_row(int row, int limit, const std::vector<ShownCell>& want,
                              int& changed) {
  const auto target = [&](int col) -> const ShownCell& {
    return want[static_cast<size_t>((row - 1) * kCols + col - 1)];
  };
  for (int col = 1; col <= limit; ++col) {
    const ShownCell& w = target(col);
    if (shadow_at(row, col) == w) continue;
    if (w.glyph == U' ' && erase_shows_colour()) {
      // A run of blanks of this colour from here, and the last changed cell in it.
      int end = col;
      int last_changed = col;
      int count = 0;
      while (end <= limit && target(end) == w) {
        if (!(shadow_at(row, end) == w)) {
          last_changed = end;
          ++count;
        }
        ++end;
      }
      const int span = last_changed - col + 1;
      if (end > kCols && span > 3) {
        erase(row, col, w, "K", 0);  // EL: the rest of the row
      } else if (span >= 10) {
        erase(row, col, w, "X", span);  // ECH: the cursor stays; what follows moves on
      } else {
        count = 0;
      }
      if (count > 0) {
        for (int c = col; c <= last_changed; ++c) shadow_at(row, c) = w;
        changed += count;
        col = last_changed;
        continue;
      }
    }
    put_cell(row, col, w);
    shadow_at(row, col) = w;
    ++changed;
  }
}

}  // namespace basrt
