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

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // machine colour -> ANSI colour

int fg_code(int colour) {
  return colour < 8 ? 30 + kAnsi[colour] : 90 + kAnsi[colour - 8];
}
int bg_code(int colour) {
  return colour < 8 ? 40 + kAnsi[colour] : 100 + kAnsi[colour - 8];
}

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

// A glyph that every terminal draws one column wide; after any other the cursor's column is
// taken as unknown (a terminal may draw an ambiguous-width glyph two columns wide).
bool surely_narrow(char32_t g) {
  return g < 0x7f || (g >= 0x2400 && g <= 0x2426) || (g >= 0x2800 && g <= 0x28ff);
}

// An ASCII stand-in for a braille cell, by how many of its dots are lit.
char32_t ascii_shade(uint8_t dots) {
  int lit = 0;
  for (int b = 0; b < 8; ++b) lit += (dots >> b) & 1;
  return lit <= 2 ? U'.' : lit <= 5 ? U':' : U'#';
}

// True when the 8 x 8 pixels of text cell (row, col) differ between two bitmaps' pixels.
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

void append_utf8(std::string& out, char32_t g) {
  const auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
  const auto u = static_cast<unsigned>(g);
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xc0 | (u >> 6));
    put(0x80 | (u & 0x3f));
  } else if (u < 0x10000) {
    put(0xe0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3f));
    put(0x80 | (u & 0x3f));
  } else {
    put(0xf0 | (u >> 18));
    put(0x80 | ((u >> 12) & 0x3f));
    put(0x80 | ((u >> 6) & 0x3f));
    put(0x80 | (u & 0x3f));
  }
}

TerminalScreen::TerminalScreen(RenderOptions options)
    : options_(options),
      shadow_(static_cast<size_t>(kRows * kCols)),
      graphics_cells_(static_cast<size_t>(kRows * kCols)),
      graphics_drawn_(static_cast<size_t>(kRows * kCols), 0) {}

bool TerminalScreen::shows_drawing(const Machine& m) {
  update_graphics_cells(m);
  return drawn_cells_ > 0;
}

void TerminalScreen::invalidate() {
  shadow_valid_ = false;
  pane_shown_.clear();
  graphics_valid_ = false;
  pen_.known = false;
  cursor_.known = false;
}

std::string TerminalScreen::notice(TermSize size, int rows) const {
  std::string text = "Please enlarge the terminal to 80 x " + std::to_string(rows) + " (it is " +
                     std::to_string(size.cols) + " x " + std::to_string(size.rows) + ")";
  // Keys are still read meanwhile and wait for the program: say so, or the user stops typing.
  std::string typing = "Typing goes on: what you type is kept.";
  const auto width = static_cast<size_t>(std::max(size.cols, 0));
  text.resize(std::min(text.size(), width));
  typing.resize(std::min(typing.size(), width));
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + text + (size.rows >= 2 ? "\r\n" + typing : "");
}

std::string TerminalScreen::frame(const Machine& m, TermSize size) {
  std::string out;
  if (size != size_) {
    size_ = size;
    invalidate();
  }
  const int need = rows_needed(m);
  if (size.cols < kSmallestCols || size.rows < kSmallestRows) {
    if (showing_notice_) return out;
    showing_notice_ = true;
    cursor_frame_.known(false);
    invalidate();
    return out + notice(size, need);
  }
  if (showing_notice_) invalidate();
  showing_notice_ = false;

  const Viewport view = viewport(m, size, need);
  const int rows = view.marked ? view.rows + 1 : std::min(size.rows, kRows);
  std::string body;
  int changed = 0;
  bool repaint = false;
  if (!shadow_valid_) {
    // Clear in the machine's black (the terminal erases in the current background), so that
    // only what is not blank need be drawn; a terminal that erases in its own background gets
    // every cell of the machine's colours written.
    cursor_ = Spot{1, 1, true, false};
    if (options_.colour && options_.erase_in_pen) {
      body += "\x1b[0;37;40m\x1b[H\x1b[2J";
      pen_ = Pen{7, 0, false, true};
      std::fill(shadow_.begin(), shadow_.end(), ShownCell{U' ', 7, 0, false});
    } else if (!options_.colour) {
      body += "\x1b[0m\x1b[H\x1b[2J";
      pen_ = Pen{7, 0, false, true};
      std::fill(shadow_.begin(), shadow_.end(), ShownCell{U' ', 7, 0, false});
    } else {
      // Without bce every cell of the screen is written over instead: nothing is erased (tmux
      // would also move erased lines into its history and bring them back on a resize), and
      // only what lies beyond the 80 x 25 cells is erased to the terminal's own background.
      repaint = true;
      body += "\x1b[0m";
      pen_ = Pen{};
      cursor_ = Spot{};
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
    draw_row(body,
             row,
             static_cast<int>(std::min<size_t>(view.cols, bottom - first)),
             want,
             size,
             changed);
  }
  if (bottom < want.size()) {
    erase(body,
          static_cast<int>(bottom / kCols) + 1,
          static_cast<int>(bottom % kCols) + 1,
          last,
          "J",
          0);
    std::copy(want.begin() + static_cast<std::ptrdiff_t>(bottom),
              want.end(),
              shadow_.begin() + static_cast<std::ptrdiff_t>(bottom));
    changed += bottom_changed;
  }

  if (repaint) erase_beyond_screen(body, size);
  draw_pane(body, m, size);

  // The cursor shows where typing goes while a line is typed; a hidden one is not moved.
  const bool show = m.cursor_shown;
  const int cursor_row = std::clamp(m.cursor.row - view.top + 1, 1, std::min(rows, view.rows));
  const int cursor_col = std::clamp(m.cursor.col - view.left + 1, 1, view.cols);
  const bool there =
      !show || (cursor_.known && cursor_.row == cursor_row && cursor_.col == cursor_col);
  std::string move;
  if (!there) skip_to(move, cursor_row, cursor_col);
  out += cursor_frame_.wrap(body, move, show, options_.synchronized);
  return out;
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

namespace {

std::string csi(int n, char final_byte) {
  std::string out = "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final_byte;
  return out;
}

// Down by LF (a byte each, the column kept: output processing is off) or CUD; up by CUU.
std::string vertical(int from, int to) {
  if (to > from)
    return to - from <= 3 ? std::string(static_cast<size_t>(to - from), '\n') : csi(to - from, 'B');
  if (to < from) return csi(from - to, 'A');
  return "";
}

// Right by CUF; left by BS (a byte each) or CUB.
std::string horizontal(int from, int to) {
  if (to > from) return csi(to - from, 'C');
  if (to < from)
    return from - to <= 3 ? std::string(static_cast<size_t>(from - to), '\b') : csi(from - to, 'D');
  return "";
}

// To a row, the column kept (VPA), or to a column of this row (CHA).
std::string absolute(int n, char final_byte) {
  std::string out = "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final_byte;
  return out;
}

}  // namespace

std::string TerminalScreen::route(int row, int col) const {
  if (cursor_.known && !cursor_.pending && cursor_.row == row && cursor_.col == col) return "";
  std::string best = "\x1b[";
  if (row != 1 || col != 1) {
    best += std::to_string(row);
    if (col != 1) best += ';' + std::to_string(col);
  }
  best += 'H';
  if (cursor_.known) {
    // Relative moves never start from a pending wrap, where terminals disagree; CR ends it.
    const auto consider = [&best](std::string s) {
      if (s.size() < best.size()) best = std::move(s);
    };
    if (!cursor_.pending) {
      consider(vertical(cursor_.row, row) + horizontal(cursor_.col, col));
      if (col != cursor_.col) consider(vertical(cursor_.row, row) + absolute(col, 'G'));
      if (row != cursor_.row) consider(absolute(row, 'd') + horizontal(cursor_.col, col));
    }
    consider('\r' + vertical(cursor_.row, row) + horizontal(1, col));
  }
  return best;
}

void TerminalScreen::move_to(std::string& out, int row, int col) {
  out += route(row, col);
  cursor_ = Spot{row, col, true, false};
}

void TerminalScreen::skip_to(std::string& out, int row, int col) {
  // A few unchanged cells before the target are often cheaper to write again than to move over,
  // when they need no colour change: "HELLO, ALICE" rather than "HELLO," CUF "ALICE", and
  // CR LF " 2 SERIES L" rather than CR LF CUF "2 SERIES L".
  std::string best = route(row, col);
  if (pen_.known) {
    std::string cells;
    for (int back = 1; back <= 4 && col - back >= 1 && !best.empty(); ++back) {
      const ShownCell& s = shadow_at(row, col - back);
      const bool same_pen =
          s.bg == pen_.bg && (s.glyph == U' ' || (s.fg == pen_.fg && s.blink == pen_.blink));
      if (!same_pen || s.glyph >= 0x7f) break;
      cells.insert(cells.begin(), static_cast<char>(s.glyph));
      std::string way = route(row, col - back) + cells;
      if (way.size() < best.size()) best = std::move(way);
    }
  }
  out += best;
  cursor_ = Spot{row, col, true, false};
}

void TerminalScreen::set_pen(std::string& out, const ShownCell& cell) {
  // A blank shows only its background: keep whatever foreground and blink the pen has.
  const bool blank = cell.glyph == U' ';
  Pen want{options_.colour ? cell.fg : uint8_t{7},
           options_.colour ? cell.bg : uint8_t{0},
           cell.blink,
           true};
  if (blank && pen_.known) {
    want.fg = pen_.fg;
    want.blink = pen_.blink;
  }
  std::vector<int> codes;
  if (!pen_.known) {
    codes.push_back(0);
    if (options_.colour) {
      codes.push_back(fg_code(want.fg));
      codes.push_back(bg_code(want.bg));
    }
    if (want.blink) codes.push_back(5);
  } else {
    if (want.fg != pen_.fg) codes.push_back(fg_code(want.fg));
    if (want.bg != pen_.bg) codes.push_back(bg_code(want.bg));
    if (want.blink != pen_.blink) codes.push_back(want.blink ? 5 : 25);
  }
  pen_ = want;
  if (codes.empty()) return;
  out += "\x1b[";
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) out += ';';
    append_number(out, codes[i]);
  }
  out += 'm';
}

void TerminalScreen::put_cell(std::string& out, int row, int col, const ShownCell& cell,
                              TermSize size) {
  if (cursor_.known && cursor_.pending && row == cursor_.row + 1 && col == 1) {
    cursor_ = Spot{row, 1, true, false};  // the pending wrap takes the glyph there (no scroll:
                                          // the row below is on the terminal)
  } else {
    skip_to(out, row, col);
  }
  set_pen(out, cell);
  append_utf8(out, cell.glyph);
  if (!surely_narrow(cell.glyph)) {
    cursor_.known = false;  // a terminal may draw it two columns wide
  } else if (col >= size.cols) {
    cursor_ = Spot{row, col, true, true};  // the terminal waits to wrap, as the machine does
  } else {
    cursor_.col = col + 1;
  }
}

void TerminalScreen::erase(std::string& out, int row, int col, const ShownCell& blank,
                           const char* sequence, int count) {
  move_to(out, row, col);
  set_pen(out, blank);
  out += "\x1b[";
  if (count > 1) append_number(out, count);
  out += sequence;
}

void TerminalScreen::erase_beyond_screen(std::string& out, TermSize size) {
  const int rows = std::min(size.rows, kRows);
  if (size.cols > kCols) {
    for (int row = 1; row <= rows; ++row) {
      move_to(out, row, kCols + 1);
      out += "\x1b[K";
    }
  }
  if (size.rows > kRows) {
    move_to(out, kRows + 1, 1);
    out += "\x1b[J";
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

void TerminalScreen::draw_pane(std::string& out, const Machine& m, TermSize size) {
  if (m.pane.empty() && pane_shown_.empty()) return;
  // A window too narrow shows none: a resize has already erased what was beside the screen.
  if (size.cols - kCols < kPaneRoom) {
    pane_shown_.clear();
    return;
  }
  const size_t rows = static_cast<size_t>(std::max(std::min(size.rows, 50), 0));
  const size_t lines = std::min(std::max(m.pane.size(), pane_shown_.size()), rows);
  pane_shown_.resize(lines);
  bool wrote = false;
  for (size_t i = 0; i < lines; ++i) {
    const std::string want = i < m.pane.size() ? m.pane[i] : "";
    if (want == pane_shown_[i]) continue;
    out += "\x1b[";
    append_number(out, static_cast<int>(i) + 1);
    out += ';';
    append_number(out, kPaneColumn);
    out += 'H';
    if (!wrote) set_pen(out, ShownCell{U'|', 7, 0, false});
    wrote = true;
    // Written over in blanks rather than erased: the erase would take the terminal's background.
    out += pane_text(want, kPaneRoom - 1, options_.unicode);
    pane_shown_[i] = want;
  }
  // The pane's writes leave the cursor where the screen's moves do not count on.
  if (wrote) cursor_.known = false;
}

void TerminalScreen::draw_row(std::string& out, int row, int limit,
                              const std::vector<ShownCell>& want, TermSize size, int& changed) {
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
        erase(out, row, col, w, "K", 0);  // EL: the rest of the row
      } else if (span >= 10) {
        erase(out, row, col, w, "X", span);  // ECH: the cursor stays; what follows moves on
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
    put_cell(out, row, col, w, size);
    shadow_at(row, col) = w;
    ++changed;
  }
}

}  // namespace basrt
