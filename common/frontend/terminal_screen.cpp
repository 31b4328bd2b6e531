// Frames for the terminal: the machine's cells compared with the shadow of what the terminal
// shows, and the escape sequences that change only what differs. Machine colours follow the
// machine's order (black, blue, green, cyan, red, magenta, brown, white); the terminal's follow
// the ANSI order, hence the table below.
#include "common/frontend/terminal_screen.h"

#include <algorithm>
#include <cstring>

#include "common/model/font.h"
#include "common/frontend/braille.h"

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
bool cell_differs(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int row, int col) {
  for (int y = (row - 1) * 8; y < row * 8; ++y) {
    const size_t at = static_cast<size_t>(y * kWidth + (col - 1) * 8);
    if (std::memcmp(a.data() + at, b.data() + at, 8) != 0) return true;
  }
  return false;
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

ShownCell shown_cell(const Machine& m, int row, int col, bool unicode) {
  if (!m.graphics) {
    const Cell& c = m.cell(row, col);
    return ShownCell{safe_glyph(c.code, unicode), static_cast<uint8_t>(c.fg & 15),
                     static_cast<uint8_t>(c.bg & 15), c.fg >= 16};
  }
  ShownCell shown{U' ', 15, 0, false};
  if (const int code = recognise_cell(m.bitmap, row, col); code != 0) {
    shown.glyph = safe_glyph(code, unicode);
  } else if (const uint8_t dots = braille_dots(cell_pixels(m.bitmap, row, col)); dots != 0) {
    shown.glyph = unicode ? braille_char(dots) : ascii_shade(dots);
  }
  return shown;
}

bool row_is_blank(const Machine& m, int row) {
  if (m.graphics) {
    // The row's eight pixel rows lie one after another in the bitmap.
    const auto first = m.bitmap.px.begin() + (row - 1) * 8 * kWidth;
    return std::all_of(first, first + 8 * kWidth, [](uint8_t px) { return px == 0; });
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
      graphics_cells_(static_cast<size_t>(kRows * kCols)) {}

void TerminalScreen::invalidate() {
  shadow_valid_ = false;
  graphics_valid_ = false;
  pen_.known = false;
  cursor_.known = false;
}

std::string TerminalScreen::notice(TermSize size, int rows) const {
  std::string text = "Please enlarge the terminal to 80 x " + std::to_string(rows) + " (it is " +
                     std::to_string(size.cols) + " x " + std::to_string(size.rows) + ")";
  text.resize(std::min(text.size(), static_cast<size_t>(std::max(size.cols, 0))));
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + text;
}

std::string TerminalScreen::frame(const Machine& m, TermSize size) {
  std::string out;
  if (!started_) {
    // Scroll the shell's lines up into the terminal's history rather than erase them.
    started_ = true;
    out += "\x1b[0m\x1b[";
    append_number(out, std::max(size.rows, 1));
    out += ";1H";
    out.append(static_cast<size_t>(std::max(size.rows, 0)), '\n');
    invalidate();
  }
  if (size != size_) {
    size_ = size;
    invalidate();
  }
  const int need = rows_needed(m);
  if (size.cols < kCols || size.rows < need) {
    if (showing_notice_) return out;
    showing_notice_ = true;
    cursor_shown_ = false;
    invalidate();
    return out + notice(size, need);
  }
  showing_notice_ = false;

  const int rows = std::min(size.rows, kRows);
  std::string body;
  int changed = 0;
  if (!shadow_valid_) {
    body += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = Pen{7, 0, false, false};
    cursor_ = Spot{1, 1, true};
  }
  if (m.graphics) {
    update_graphics_cells(m);
  } else {
    graphics_valid_ = false;
  }
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const ShownCell cell = canonical(m.graphics ? graphics_cell(row, col)
                                                  : shown_cell(m, row, col, options_.unicode));
      ShownCell& shadow = shadow_[static_cast<size_t>((row - 1) * kCols + col - 1)];
      if (shadow_valid_ && shadow == cell) continue;
      put_cell(body, row, col, cell, size);
      shadow = cell;
      ++changed;
    }
  }
  shadow_valid_ = true;

  const int cursor_row = std::min(m.cursor.row, rows);
  if (changed <= 4 && body.size() <= 48) {
    // A few cells, as when typing: hiding the cursor meanwhile would cost more than it shows.
    out += body;
    skip_to(out, cursor_row, m.cursor.col);
    if (!cursor_shown_) out += "\x1b[?25h";
  } else {
    if (options_.synchronized) out += "\x1b[?2026h";
    out += "\x1b[?25l";
    out += body;
    skip_to(out, cursor_row, m.cursor.col);
    out += "\x1b[?25h";
    if (options_.synchronized) out += "\x1b[?2026l";
  }
  cursor_shown_ = true;
  return out;
}

void TerminalScreen::update_graphics_cells(const Machine& m) {
  const std::vector<uint8_t>& px = m.bitmap.px;
  const bool all = !graphics_valid_ || graphics_pixels_.size() != px.size();
  if (!all && std::memcmp(px.data(), graphics_pixels_.data(), px.size()) == 0) return;
  if (all) graphics_pixels_ = px;
  constexpr size_t kRowBytes = 8 * kWidth;  // the pixels of one text row
  for (int row = 1; row <= kRows; ++row) {
    const size_t first = static_cast<size_t>(row - 1) * kRowBytes;
    // A whole text row at a time first: a key echoed under the chart changes one row.
    if (!all && std::memcmp(px.data() + first, graphics_pixels_.data() + first, kRowBytes) == 0) {
      continue;
    }
    for (int col = 1; col <= kCols; ++col) {
      if (!all && !cell_differs(graphics_pixels_, px, row, col)) continue;
      graphics_cells_[static_cast<size_t>((row - 1) * kCols + col - 1)] =
          shown_cell(m, row, col, options_.unicode);
    }
    std::memcpy(graphics_pixels_.data() + first, px.data() + first, kRowBytes);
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

void TerminalScreen::move_to(std::string& out, int row, int col) {
  if (cursor_.known && cursor_.row == row && cursor_.col == col) return;
  if (cursor_.known && cursor_.row == row && col == 1) {
    out += '\r';
  } else if (cursor_.known && cursor_.row + 1 == row && col == 1) {
    out += "\r\n";  // never on the terminal's last row, so never a scroll
  } else if (cursor_.known && cursor_.row == row) {
    const int step = col > cursor_.col ? col - cursor_.col : cursor_.col - col;
    out += "\x1b[";
    if (step > 1) append_number(out, step);
    out += col > cursor_.col ? 'C' : 'D';
  } else if (row == 1 && col == 1) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, col);
    out += 'H';
  }
  cursor_ = Spot{row, col, true};
}

void TerminalScreen::skip_to(std::string& out, int row, int col) {
  // A short gap of unchanged cells is cheaper to write again than to move over, when they need
  // no colour change: "HELLO, ALICE" rather than "HELLO," CUF "ALICE".
  const int gap = col - cursor_.col;
  if (cursor_.known && cursor_.row == row && gap > 0 && gap <= 3 && pen_.known) {
    std::string cells;
    for (int c = cursor_.col; c < col; ++c) {
      const ShownCell& s = shadow_[static_cast<size_t>((row - 1) * kCols + c - 1)];
      const bool same_pen =
          s.bg == pen_.bg && (s.glyph == U' ' || (s.fg == pen_.fg && s.blink == pen_.blink));
      if (!same_pen || s.glyph >= 0x7f) {
        cells.clear();
        break;
      }
      cells.push_back(static_cast<char>(s.glyph));
    }
    if (!cells.empty()) {
      out += cells;
      cursor_.col = col;
      return;
    }
  }
  move_to(out, row, col);
}

void TerminalScreen::set_pen(std::string& out, const ShownCell& cell) {
  // A blank shows only its background: keep whatever foreground and blink the pen has.
  const bool blank = cell.glyph == U' ';
  Pen want{options_.colour ? cell.fg : uint8_t{7}, options_.colour ? cell.bg : uint8_t{0},
           cell.blink, true};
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
  skip_to(out, row, col);
  set_pen(out, cell);
  append_utf8(out, cell.glyph);
  // After the terminal's last column the cursor waits to wrap; where it then stands differs
  // between terminals, so it is placed anew before the next cell.
  if (col >= size.cols || !surely_narrow(cell.glyph)) {
    cursor_.known = false;
  } else {
    cursor_.col = col + 1;
  }
}

int TerminalScreen::last_used_row(int rows) const {
  for (int row = rows; row >= 1; --row) {
    for (int col = 1; col <= kCols; ++col) {
      const ShownCell& c = shadow_[static_cast<size_t>((row - 1) * kCols + col - 1)];
      if (c.glyph != U' ' || (options_.colour && c.bg != 0)) return row;
    }
  }
  return 0;
}

std::string TerminalScreen::leave_bytes(TermSize size) const {
  std::string out = "\x1b[?2026l\x1b[0m";
  int row = 0;  // the last row that shows something; the prompt comes on the row below
  if (showing_notice_) {
    row = 1;
  } else if (shadow_valid_) {
    row = last_used_row(std::min(size.rows, kRows));
  }
  if (row == 0) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";
    append_number(out, row);
    out += ";1H\n";  // LF: to the next row, scrolling when this was the terminal's last
  }
  out += "\x1b[?25h";
  return out;
}

std::string TerminalScreen::leave(TermSize size) {
  std::string out = leave_bytes(size);
  pen_.known = false;
  cursor_.known = false;
  return out;
}

}  // namespace basrt
