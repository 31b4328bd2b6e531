// What the terminal is known to be in, and the least bytes that change it.
#include "common/frontend/terminal/terminal_writer.h"

#include <algorithm>
#include <vector>

namespace basrt {

namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // machine colour -> ANSI colour

int fg_code(int colour) {
  return colour < 8 ? 30 + kAnsi[colour] : 90 + kAnsi[colour - 8];
}
int bg_code(int colour) {
  return colour < 8 ? 40 + kAnsi[colour] : 100 + kAnsi[colour - 8];
}

// The cursor in the machine's white while the program runs (a terminal's own cursor colour may
// be its black text colour, unseen on the machine's black), and the terminal's own after.
constexpr char kCursorColour[] = "\x1b]12;#c0c0c0\x1b\\";
constexpr char kCursorColourBack[] = "\x1b]112\x1b\\";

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

}  // namespace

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

bool surely_narrow(char32_t g) {
  return g < 0x7f || (g >= 0x2400 && g <= 0x2426) || (g >= 0x2800 && g <= 0x28ff);
}

std::string TerminalWriter::enter(int rows) {
  if (entered_) return "";
  entered_ = true;
  forget();
  std::string out = "\x1b[?1049h";
  if (!options_.alternate_screen) {
    // Scroll the shell's lines up into the terminal's history rather than erase them.
    const int lines = std::max(rows, 1);
    out = "\x1b[0m\x1b[" + std::to_string(lines) + ";1H" +
          std::string(static_cast<size_t>(lines), '\n');
  }
  return options_.colour ? out + kCursorColour : out;
}

std::string TerminalWriter::leave_bytes() const {
  // Nothing drawn yet: the shell's screen is as it was.
  if (!entered_) return "\x1b[?2026l\x1b[0m\x1b[?25h";
  std::string out = "\x1b[?2026l\x1b[0m";
  if (options_.alternate_screen) out += "\x1b[?1049l";
  if (options_.colour) out += kCursorColourBack;
  // The terminal's own state first: should the last resort get no further, it is back.
  return out + "\x1b[?25h";
}

void TerminalWriter::left() {
  entered_ = false;
  body_.clear();
  forget();
  shown_ = true;
  hidden_ = false;
}

std::string TerminalWriter::route(int row, int col) const {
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
      if (col != cursor_.col) consider(vertical(cursor_.row, row) + csi(col, 'G'));    // CHA
      if (row != cursor_.row) consider(csi(row, 'd') + horizontal(cursor_.col, col));  // VPA
    }
    consider('\r' + vertical(cursor_.row, row) + horizontal(1, col));
  }
  return best;
}

void TerminalWriter::move_into(std::string& out, int row, int col, const Behind& behind) {
  // A few unchanged cells before the target are often cheaper to write again than to move over,
  // when they need no colour change: "HELLO, ALICE" rather than "HELLO," CUF "ALICE", and
  // CR LF " 2 SERIES L" rather than CR LF CUF "2 SERIES L".
  std::string best = route(row, col);
  if (pen_.known && behind) {
    std::string cells;
    std::vector<std::string> glyphs;
    for (int back = 1; back <= 4 && col - back >= 1 && !best.empty(); ++back) {
      ShownCell s;
      if (!behind(row, col - back, s) || s.glyph == U'\0' || !surely_narrow(s.glyph)) break;
      if (!options_.colour) {
        s.fg = 7;
        s.bg = 0;
      }
      const bool same_pen =
          s.bg == pen_.bg && (s.glyph == U' ' || (s.fg == pen_.fg && s.blink == pen_.blink));
      if (!same_pen) break;
      std::string glyph;
      append_utf8(glyph, s.glyph);
      cells.insert(0, glyph);
      std::string way = route(row, col - back) + cells;
      if (way.size() < best.size()) best = std::move(way);
    }
  }
  out += best;
  cursor_ = Spot{row, col, true, false};
}

void TerminalWriter::move(int row, int col, const Behind& behind) {
  move_into(body_, row, col, behind);
}

void TerminalWriter::pen(const ShownCell& cell) {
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
  body_ += "\x1b[";
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) body_ += ';';
    body_ += std::to_string(codes[i]);
  }
  body_ += 'm';
}

void TerminalWriter::put(int row, int col, const ShownCell& cell, const Behind& behind) {
  if (cursor_.known && cursor_.pending && row == cursor_.row + 1 && col == 1 && row <= rows_) {
    cursor_ = Spot{row, 1, true, false};  // the pending wrap takes the glyph there (no scroll:
                                          // the row below is on the terminal)
  } else {
    move(row, col, behind);
  }
  pen(cell);
  append_utf8(body_, cell.glyph);
  if (!surely_narrow(cell.glyph)) {
    cursor_.known = false;  // a terminal may draw it two columns wide
  } else if (col >= cols_) {
    cursor_ = Spot{row, col, true, true};  // the terminal waits to wrap, as the machine does
  } else {
    cursor_.col = col + 1;
  }
}

void TerminalWriter::clear(uint8_t fg) {
  if (options_.colour) {
    body_ += "\x1b[0;" + std::to_string(fg_code(fg)) + ";40m\x1b[H\x1b[2J";
    pen_ = Pen{fg, 0, false, true};
  } else {
    body_ += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = Pen{7, 0, false, true};
  }
  cursor_ = Spot{1, 1, true, false};
}

void TerminalWriter::reset_pen() {
  body_ += "\x1b[0m";
  // Without colours the terminal's own are the pen's; with them it is no pen of the machine's.
  pen_ = options_.colour ? Pen{} : Pen{7, 0, false, true};
}

void TerminalWriter::hide() {
  if (!hidden_) body_ += "\x1b[?25l";
  shown_ = false;
  hidden_ = true;
}

std::string TerminalWriter::take() {
  std::string out = std::move(body_);
  body_.clear();
  return out;
}

std::string TerminalWriter::finish(bool show, int row, int col, const Behind& behind) {
  const std::string body = take();
  std::string move;
  if (show && !(cursor_.known && cursor_.row == row && cursor_.col == col)) {
    move_into(move, row, col, behind);
  }
  std::string out;
  if (body.size() <= kSmallChange) {
    if (!show && !hidden_) out += "\x1b[?25l";
    out += body;
    out += move;
    if (show && !shown_) out += "\x1b[?25h";
  } else {
    if (options_.synchronized) out += "\x1b[?2026h";
    if (!hidden_) out += "\x1b[?25l";
    out += body;
    out += move;
    if (show) out += "\x1b[?25h";
    if (options_.synchronized) out += "\x1b[?2026l";
  }
  shown_ = show;
  hidden_ = !show;
  return out;
}

}  // namespace basrt
