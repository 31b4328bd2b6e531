// The terminal model: a grid, a cursor with a pending wrap, a pen, and a byte-at-a-time parser
// (ground with UTF-8, ESC, CSI with its parameters, control strings up to ST or BEL) that carries
// an unfinished sequence from one feed to the next.
#include "tests/support/vt_model.h"

#include <algorithm>
#include <cstdio>

namespace vt {

namespace {

// Gives two digits and a blank per byte, so ESC ( becomes "1B 28 ". The unsigned cast keeps bytes
// from 0x80 up from being sign-extended into longer numbers.
std::string hex(std::string_view bytes) {
  std::string s;
  char b[8];
  for (const char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
    s += b;
  }
  return s;
}

// Chooses the length by range, then splits the value into six-bit groups under a lead byte: U+2588
// becomes E2 96 88.
void append_utf8(std::string& out, char32_t g) {
  const auto u = static_cast<unsigned>(g);
  auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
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

// The numbers of a CSI parameter string; an empty parameter is -1.
std::vector<int> numbers(std::string_view p, bool& odd) {
  std::vector<int> n;
  int v = -1;
  for (const char c : p) {
    if (c == ';') {
      n.push_back(v);
      v = -1;
    } else if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int, as v is at most 100000 before the
      // next multiplication.
      v = std::min((v < 0 ? 0 : v) * 10 + (c - '0'), 100000);
    } else {
      odd = true;
    }
  }
  // Pushing after the loop as well means the result has at least one element, which lets callers
  // read n[0] unchecked: "" gives {-1} and "5;" gives {5, -1}.
  n.push_back(v);
  return n;
}

// A missing count (-1) and an explicit 0 both mean 1.
int count_or_one(const std::vector<int>& n) {
  return n[0] > 0 ? n[0] : 1;
}

}  // namespace

int ansi_colour(int machine_colour) {
  // The table swaps the red and blue bits, since the two numberings order them differently, and 8
  // is added back for the bright half: 1 becomes 4, and 12 becomes 1 + 8 = 9.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[machine_colour & 7] + (machine_colour >= 8 ? 8 : 0);
}

size_t utf8_length(char32_t glyph) {
  const auto u = static_cast<unsigned>(glyph);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

Model::Model(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)) {}

namespace {

// The cells of a screen of rows x cols resized to new_rows x new_cols, content kept where it fits.
std::vector<Cell> resized(const std::vector<Cell>& old, int rows, int cols, int new_rows,
                          int new_cols) {
  std::vector<Cell> cells(static_cast<size_t>(new_rows * new_cols));
  // The copy below indexes `old` by rows x cols, so a vector of another size yields a blank screen
  // instead.
  if (old.size() != static_cast<size_t>(rows * cols)) return cells;
  for (int r = 1; r <= std::min(rows, new_rows); ++r) {
    for (int c = 1; c <= std::min(cols, new_cols); ++c) {
      cells[static_cast<size_t>((r - 1) * new_cols + c - 1)] =
          old[static_cast<size_t>((r - 1) * cols + c - 1)];
    }
  }
  return cells;
}

}  // namespace

void Model::resize(int rows, int cols) {
  // Both screens are rebuilt while rows_ and cols_ still hold the old size, which the copy needs
  // to find the old cells. The hidden main screen is resized too, so that it fits when
  // switch_screen brings it back.
  cells_ = resized(cells_, rows_, cols_, rows, cols);
  if (alternate_) main_cells_ = resized(main_cells_, rows_, cols_, rows, cols);
  rows_ = rows;
  cols_ = cols;
  row_ = std::min(row_, rows);
  col_ = std::min(col_, cols);
  pending_wrap_ = false;
}

// Cells lie row after row, so on 80 columns (2, 1) is index 80. The range is not checked: row and
// col must lie within the current size.
const Cell& Model::at(int row, int col) const {
  return cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)];
}

Cell& Model::cell(int row, int col) {
  return cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)];
}

// The first pass finds the last cell that is not a blank, and the second writes up to it. Only
// glyphs count, so blanks with a coloured background are dropped as well, and an empty row gives
// "".
std::string Model::row_text(int row) const {
  std::string s;
  int last = 0;
  for (int c = 1; c <= cols_; ++c) {
    if (at(row, c).glyph != U' ') last = c;
  }
  for (int c = 1; c <= last; ++c) append_utf8(s, at(row, c).glyph);
  return s;
}

void Model::error(const std::string& what) {
  errors_.push_back(what);
}

// Only the background comes from the pen; foreground and blink return to their defaults.
void Model::erase(size_t from, size_t to) {
  Cell blank;
  blank.bg = bce_ ? pen_.bg : -1;  // in the current background, as xterm does, or tmux's default
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from),
            cells_.begin() + static_cast<std::ptrdiff_t>(to),
            blank);
}

// The column stays as it is. On the bottom row the content moves up one row instead of the cursor
// moving down, and the freed last row is erased after the move, in the background erase() chooses.
void Model::line_feed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + cols_, cells_.end(), cells_.begin());
  erase(cells_.size() - static_cast<size_t>(cols_), cells_.size());
  ++scrolled_;
}

// The wrap is put off until another glyph comes: on 80 columns the 80th glyph leaves the cursor in
// column 80 with pending_wrap_ set, and the 81st goes to column 1 of the next row. A full bottom
// row therefore does not scroll by itself.
void Model::put(char32_t glyph) {
  if (pending_wrap_) {
    pending_wrap_ = false;
    col_ = 1;
    line_feed();
  }
  Cell& c = cell(row_, col_);
  c = pen_;
  c.glyph = glyph;
  if (col_ == cols_) {
    pending_wrap_ = true;
  } else {
    ++col_;
  }
}

void Model::feed(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kGround:
        ground(b);
        break;
      case State::kEsc:
        escape(b);
        break;
      case State::kCsi:
        // Parameter bytes gather in seq_ and the next byte outside this range acts as the final
        // one: for ESC [ 1 ; 5 H, csi gets "1;5" and 'H'.
        if (b >= 0x30 && b <= 0x3f) {
          seq_.push_back(static_cast<char>(b));
        } else {
          state_ = State::kGround;
          csi(seq_, static_cast<char>(b));
        }
        break;
      case State::kString:
        if (b == 0x1b) {
          // BEL ends only an OSC; in the other control strings it is payload. seq_[0] exists
          // because escape() stores the introducer there before entering this state.
          state_ = State::kStringEsc;
        } else if (b == 0x07 && seq_[0] == ']') {
          state_ = State::kGround;
          end_string();
        } else {
          seq_.push_back(static_cast<char>(b));
        }
        break;
      case State::kStringEsc:
        // ST ends the string; an ESC followed by anything else starts a new sequence.
        end_string();
        // Ground is set before escape(b) runs, because escape may select another state, such as
        // kCsi, that must not be overwritten.
        state_ = State::kGround;
        if (b != '\\') escape(b);
        break;
      case State::kUtf8:
        if ((b & 0xc0) != 0x80) {
          error("broken UTF-8 at " + hex(utf8_bytes_ + static_cast<char>(b)));
          state_ = State::kGround;
          // The byte that broke the character is read afresh, so an ESC there still starts its
          // sequence.
          ground(b);
          break;
        }
        utf8_ = (utf8_ << 6) | (b & 0x3f);
        utf8_bytes_.push_back(static_cast<char>(b));
        if (--utf8_left_ == 0) {
          state_ = State::kGround;
          // These values are control characters even when properly encoded, so they are reported
          // and no cell changes.
          if (utf8_ >= 0x80 && utf8_ <= 0x9f) {
            error("C1 control as text");
          } else {
            put(utf8_);
          }
        }
        break;
    }
  }
}

void Model::ground(unsigned char b) {
  if (b == 0x1b) {
    state_ = State::kEsc;
  } else if (b == '\r') {
    col_ = 1;
    pending_wrap_ = false;
  } else if (b == '\n') {
    pending_wrap_ = false;
    line_feed();
  } else if (b == '\b') {
    col_ = std::max(1, col_ - 1);
    pending_wrap_ = false;
  } else if (b < 0x20 || b == 0x7f) {
    error("control byte " + hex(std::string(1, static_cast<char>(b))));
  } else if (b < 0x80) {
    put(b);
  } else if (b >= 0xc2 && b <= 0xf4) {
    utf8_left_ = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
    // The mask drops the length bits of the lead byte. For C3 A9 one byte is left, the mask is
    // 0x1f and utf8_ starts as 3; feed then adds six bits, giving (3 << 6) | 0x29 = 0xE9.
    utf8_ = b & (0x3f >> utf8_left_);
    utf8_bytes_.assign(1, static_cast<char>(b));
    state_ = State::kUtf8;
  } else {
    error("bad UTF-8 lead byte " + hex(std::string(1, static_cast<char>(b))));
  }
}

void Model::escape(unsigned char b) {
  if (b == '[' && escape_intermediates_.empty()) {
    seq_.clear();
    state_ = State::kCsi;
    return;
  }
  if (escape_intermediates_.empty() && (b == 'P' || b == '_' || b == ']' || b == '^' || b == 'X')) {
    // An OSC is judged by its number once it ends; the others are never in the vocabulary.
    if (b != ']') error(std::string("control string ESC ") + static_cast<char>(b));
    seq_.assign(1, static_cast<char>(b));
    state_ = State::kString;
    return;
  }
  if (b >= 0x20 && b <= 0x2f) {  // an intermediate byte: the sequence goes on to its final byte
    escape_intermediates_.push_back(static_cast<char>(b));
    return;
  }
  // The whole sequence is reported once, at its final byte. For ESC ( B the '(' was kept and the
  // state stayed kEsc, so the B is not drawn as text.
  error("ESC not followed by [: " + hex("\x1b" + escape_intermediates_ + static_cast<char>(b)));
  escape_intermediates_.clear();
  state_ = State::kGround;
}

// Every finished string is kept, but only an OSC can be reported here, since escape() has already
// reported the other kinds at their start.
void Model::end_string() {
  strings_.push_back(seq_);
  if (seq_.rfind("]12;", 0) == 0) {
    cursor_colour_ = seq_.substr(4);
  } else if (seq_ == "]112") {
    cursor_colour_.clear();
  } else if (seq_[0] == ']') {
    error("control string ESC ]");
  }
}

// The alternate screen as xterm's mode 1049: the cursor saved and the alternate screen cleared
// on the way in, the main screen and the cursor back on the way out.
void Model::switch_screen(bool alternate) {
  // Asking for the screen already showing does nothing; otherwise a second entry would overwrite
  // the saved main screen with the alternate one.
  if (alternate == alternate_) return;
  alternate_ = alternate;
  if (alternate) {
    main_cells_ = cells_;
    saved_row_ = row_;
    saved_col_ = col_;
    std::fill(cells_.begin(), cells_.end(), Cell{});
  } else {
    cells_ = main_cells_;
    // The window may have shrunk since the cursor was saved, so its position is clamped to the
    // present size.
    row_ = std::min(saved_row_, rows_);
    col_ = std::min(saved_col_, cols_);
  }
  pending_wrap_ = false;
}

// The mode is compared as a whole string, so a combined list such as "25;2026" is reported and
// changes nothing.
void Model::private_mode(std::string_view mode, char final_byte) {
  if ((final_byte == 'h' || final_byte == 'l') && (mode == "25" || mode == "2026")) {
    (mode == "25" ? cursor_visible_ : sync_) = final_byte == 'h';
  } else if ((final_byte == 'h' || final_byte == 'l') && mode == "1049") {
    switch_screen(final_byte == 'h');
  } else {
    error("private mode " + std::string(mode) + final_byte);
  }
}

void Model::csi(std::string_view params, char final_byte) {
  if (!params.empty() && params[0] == '?') {
    private_mode(params.substr(1), final_byte);
    return;
  }
  bool odd = false;
  const std::vector<int> n = numbers(params, odd);
  if (odd) error("odd parameters in CSI " + std::string(params) + final_byte);
  // Indexes from 0 into cells_, taken before any move: at row 3, column 5 of 80 columns, here is
  // 164 and row_start is 160.
  const size_t here = static_cast<size_t>((row_ - 1) * cols_ + col_ - 1);
  const size_t row_start = static_cast<size_t>((row_ - 1) * cols_);
  switch (final_byte) {
    case 'H':
      // A missing or zero coordinate means 1, so "CSI ;5H" goes to row 1, column 5.
      row_ = std::clamp(n[0] > 0 ? n[0] : 1, 1, rows_);
      col_ = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] : 1, 1, cols_);
      break;
    case 'C':
      col_ = std::min(col_ + count_or_one(n), cols_);
      break;
    case 'D':
      col_ = std::max(col_ - count_or_one(n), 1);
      break;
    case 'A':
      row_ = std::max(1, row_ - count_or_one(n));
      break;
    case 'B':
      row_ = std::min(rows_, row_ + count_or_one(n));
      break;
    case 'G':  // CHA: to a column of this row
      col_ = std::clamp(count_or_one(n), 1, cols_);
      break;
    case 'd':  // VPA: to a row, the column kept
      row_ = std::clamp(count_or_one(n), 1, rows_);
      break;
    case 'f':
      // Reported as outside the vocabulary, yet carried out like 'H', so the grid still shows what
      // a terminal would.
      error("CSI " + std::string(params) + final_byte);
      row_ = std::clamp(n[0] > 0 ? n[0] : 1, 1, rows_);
      col_ = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] : 1, 1, cols_);
      break;
    case 'J':
      // erase() excludes its end, so the + 1 in mode 1 takes in the cursor's own cell. An omitted
      // parameter is -1 and acts as 0.
      if (n[0] <= 0) erase(here, cells_.size());
      if (n[0] == 1) erase(0, here + 1);
      if (n[0] == 2) erase(0, cells_.size());
      if (n[0] > 2) error("ED " + std::string(params));
      break;
    case 'K':
      if (n[0] <= 0) erase(here, row_start + static_cast<size_t>(cols_));
      if (n[0] == 1) erase(row_start, here + 1);
      if (n[0] == 2) erase(row_start, row_start + static_cast<size_t>(cols_));
      if (n[0] > 2) error("EL " + std::string(params));
      break;
    case 'X':
      // Erasing stops at the row's end: a count of 10 at column 78 of 80 clears three cells.
      erase(here,
            std::min(here + static_cast<size_t>(count_or_one(n)),
                     row_start + static_cast<size_t>(cols_)));
      break;
    case 'm':
      sgr(n);
      return;  // colours leave the pending wrap as it is
    default:
      error("CSI " + std::string(params) + final_byte);
      return;
  }
  pending_wrap_ = false;  // every move and erase ends a pending wrap, as in xterm
}

// Codes apply from left to right to the pen, which colours later glyphs and erases but no existing
// cell. "0;94;41" resets it, then sets foreground 12 and background 1; an empty parameter (-1)
// resets like 0.
void Model::sgr(const std::vector<int>& codes) {
  for (const int code : codes) {
    if (code <= 0) {
      pen_ = Cell{};
    } else if (code >= 30 && code <= 37) {
      pen_.fg = code - 30;
    } else if (code >= 90 && code <= 97) {
      pen_.fg = code - 90 + 8;
    } else if (code >= 40 && code <= 47) {
      pen_.bg = code - 40;
    } else if (code >= 100 && code <= 107) {
      pen_.bg = code - 100 + 8;
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 25) {
      pen_.blink = false;
    } else if (code == 39 || code == 49) {
      error("SGR " + std::to_string(code));
      (code == 39 ? pen_.fg : pen_.bg) = -1;
    } else {
      error("SGR " + std::to_string(code));
    }
  }
}

}  // namespace vt
