// The terminal model's parser: ground state with UTF-8, ESC, and CSI with its parameters. Private
// sequences (CSI ? ...) change no cell and are skipped; so is any sequence not listed here.
#include "bench/vt_grid.h"

#include <algorithm>
#include <charconv>

namespace bench {

// Replays a program's output on a grid of cells and prices the difference between two such grids.
// Bytes enter through feed(), a state machine that hands finished characters to put_glyph() and
// finished CSI sequences to run_csi(). Both work on the shared cursor, the pen colours and the
// deferred wrap. The parser state lives in members, so a sequence may be split between calls.
// frame_cost() then compares two grids cell by cell and adds up the bytes needed to redraw what
// differs.
VtGrid::VtGrid(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)) {}

// Cells lie row after row, so with 80 columns (2, 1) is index 80. The caller keeps row and col
// within 1 to the grid's size; cell() has the same rule.
const VtCell& VtGrid::at(int row, int col) const {
  return cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)];
}

VtCell& VtGrid::cell(int row, int col) {
  return cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)];
}

// Encodes every glyph of the row and remembers the length after the last one that isn't a space,
// then cuts there. Only the glyph decides, so trailing blanks with a coloured background go too.
std::string VtGrid::row_text(int row) const {
  std::string text;
  size_t kept = 0;
  for (int col = 1; col <= cols_; ++col) {
    const char32_t g = at(row, col).glyph;
    const auto u = static_cast<unsigned>(g);
    if (u < 0x80) {
      text.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      text.push_back(static_cast<char>(0xc0 | (u >> 6)));
      text.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    } else if (u < 0x10000) {
      text.push_back(static_cast<char>(0xe0 | (u >> 12)));
      text.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
      text.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    } else {
      text.push_back(static_cast<char>(0xf0 | (u >> 18)));
      text.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3f)));
      text.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
      text.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    }
    if (g != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

void VtGrid::feed(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kGround:
        if (b == 0x1b) {
          state_ = State::kEsc;
        } else if (b == '\r') {
          col_ = 1;
          pending_wrap_ = false;
        } else if (b == '\n') {
          // Only the row moves; the column stays until a CR arrives.
          line_feed();
        } else if (b == '\b') {
          col_ = std::max(1, col_ - 1);
          pending_wrap_ = false;
        } else if (b >= 0x20 && b < 0x7f) {
          put_glyph(b);
        } else if (b >= 0xc2 && b <= 0xf4) {
          // The lead byte tells how many continuation bytes follow, and the shifted mask keeps its
          // payload bits. For E2 82 AC, two bytes are left and the mask 0x0f keeps 2; the next
          // bytes make 0x82, then 0x20AC.
          utf8_left_ = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
          utf8_ = b & (0x3f >> utf8_left_);
          state_ = State::kUtf8;
        } else if (b >= 0x80) {
          put_glyph(U'\ufffd');
        }
        break;
      case State::kEsc:
        if (b == '[') {
          params_.clear();
          state_ = State::kCsi;
        } else if (b < 0x20 || b > 0x2f) {
          state_ = State::kGround;  // a two-byte sequence (intermediates stay in this state)
        }
        break;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7e) {
          state_ = State::kGround;
          // Parameters that start with a private marker such as '?' fall outside this range, so
          // the sequence is consumed without effect. Empty parameters are valid and take their
          // defaults.
          if (params_.empty() || (params_[0] >= '0' && params_[0] <= ';')) {
            run_csi(static_cast<char>(b));
          }
        } else if (b >= 0x20 && b <= 0x3f) {
          params_.push_back(static_cast<char>(b));
        } else {
          state_ = State::kGround;  // a broken sequence
        }
        break;
      case State::kUtf8:
        if ((b & 0xc0) != 0x80) {
          state_ = State::kGround;
          put_glyph(U'\ufffd');
          // The byte that broke the character is read again from the ground state, so an ESC there
          // still starts its sequence. The state is reset first, which keeps this to one nested
          // call.
          feed(std::string_view(&ch, 1));
        } else {
          utf8_ = (utf8_ << 6) | (b & 0x3f);
          if (--utf8_left_ == 0) {
            state_ = State::kGround;
            put_glyph(utf8_);
          }
        }
        break;
    }
  }
}

void VtGrid::put_glyph(char32_t glyph) {
  // A glyph in the last column leaves the cursor there, and the wrap happens only when another
  // glyph follows. Without this delay, filling the bottom right cell would scroll the screen at
  // once.
  if (pending_wrap_) {
    pending_wrap_ = false;
    col_ = 1;
    line_feed();
  }
  VtCell& c = cell(row_, col_);
  // Takes the pen's colours and blink; the pen's own glyph is replaced on the next line.
  c = pen_;
  c.glyph = glyph;
  if (col_ == cols_) {
    pending_wrap_ = true;
  } else {
    ++col_;
  }
}

void VtGrid::line_feed() {
  pending_wrap_ = false;
  if (row_ < rows_) {
    ++row_;
    return;
  }
  // On the bottom row the cursor stays and the contents move up one row, losing the top one. The
  // freed row takes the pen's background but the default foreground.
  std::move(cells_.begin() + cols_, cells_.end(), cells_.begin());
  VtCell blank;
  blank.bg = pen_.bg;
  std::fill(cells_.end() - cols_, cells_.end(), blank);
}

// Skips `index` semicolons and reads the number up to the next one. A missing or empty field gives
// the fallback: for "5;;7", index 1 is the fallback and index 2 is 7. An explicit 0 is returned as
// 0.
int VtGrid::param(size_t index, int fallback) const {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = params_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  const size_t end = std::min(params_.find(';', start), params_.size());
  int value = 0;
  const auto [ptr, ec] = std::from_chars(params_.data() + start, params_.data() + end, value);
  return ec == std::errc{} && ptr != params_.data() + start ? value : fallback;
}

void VtGrid::run_csi(char final_byte) {
  // An explicit 0 moves by one, like a missing count. The erase modes read the parameter again
  // because 0 has its own meaning there.
  const int n = std::max(1, param(0, 1));
  switch (final_byte) {
    case 'H':
    case 'f':
      row_ = std::clamp(param(0, 1), 1, rows_);
      col_ = std::clamp(param(1, 1), 1, cols_);
      break;
    case 'A':
      row_ = std::max(1, row_ - n);
      break;
    case 'B':
      row_ = std::min(rows_, row_ + n);
      break;
    case 'C':
      col_ = std::min(cols_, col_ + n);
      break;
    case 'D':
      col_ = std::max(1, col_ - n);
      break;
    case 'G':
      col_ = std::clamp(param(0, 1), 1, cols_);
      break;
    case 'J':
      erase_display(param(0, 0));
      break;
    case 'K':
      erase_line(param(0, 0));
      break;
    case 'm':
      select_graphic_rendition();
      break;
    default:
      return;  // changes nothing this model keeps
  }
  pending_wrap_ = false;
}

void VtGrid::select_graphic_rendition() {
  // Empty parameters still count as one field, which reads as 0, so a bare CSI m resets the pen.
  size_t count = 1 + static_cast<size_t>(std::count(params_.begin(), params_.end(), ';'));
  for (size_t i = 0; i < count; ++i) {
    const int code = param(i, 0);
    if (code == 0) {
      pen_ = VtCell{};
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 25) {
      pen_.blink = false;
    } else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) {
      pen_.fg = static_cast<uint8_t>(code);
    } else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) {
      pen_.bg = static_cast<uint8_t>(code);
    }
  }
}

// Modes 0 and 1 both include the cursor's own cell, hence the here + 1 for the exclusive end. The
// cursor doesn't move, and other modes erase nothing.
void VtGrid::erase_display(int mode) {
  VtCell blank;
  blank.bg = pen_.bg;
  const auto here = cells_.begin() + (row_ - 1) * cols_ + (col_ - 1);
  if (mode == 0) std::fill(here, cells_.end(), blank);
  if (mode == 1) std::fill(cells_.begin(), here + 1, blank);
  if (mode == 2 || mode == 3) std::fill(cells_.begin(), cells_.end(), blank);
}

void VtGrid::erase_line(int mode) {
  VtCell blank;
  blank.bg = pen_.bg;
  const auto row_start = cells_.begin() + (row_ - 1) * cols_;
  const auto here = row_start + (col_ - 1);
  if (mode == 0) std::fill(here, row_start + cols_, blank);
  if (mode == 1) std::fill(row_start, here + 1, blank);
  if (mode == 2) std::fill(row_start, row_start + cols_, blank);
}

// The limits must match the encoding in row_text().
size_t utf8_length(char32_t glyph) {
  const auto u = static_cast<unsigned>(glyph);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

namespace {

size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

}  // namespace

// Counts glyph and cursor-move bytes only, not the sequences that set colours. Grids of different
// size are compared over the area they share.
FrameCost frame_cost(const VtGrid& before, const VtGrid& after) {
  FrameCost cost;
  const int rows = std::min(before.rows(), after.rows());
  const int cols = std::min(before.cols(), after.cols());
  for (int row = 1; row <= rows; ++row) {
    bool row_changed = false;
    bool in_run = false;
    for (int col = 1; col <= cols; ++col) {
      const VtCell& now = after.at(row, col);
      // Colours and blink count as well as the glyph, so a recoloured space is a changed cell. An
      // unchanged cell ends the run, and the next change pays for a new cursor move.
      if (now == before.at(row, col)) {
        in_run = false;
        continue;
      }
      ++cost.changed_cells;
      cost.text_bytes += utf8_length(now.glyph);
      row_changed = true;
      if (!in_run) {
        in_run = true;
        ++cost.changed_runs;
        // The 4 covers ESC, '[', ';' and 'H'; a run at row 5, column 12 costs 4 + 1 + 2 = 7.
        cost.move_bytes += 4 + digits(row) + digits(col);  // ESC [ row ; col H
      }
    }
    if (row_changed) ++cost.changed_rows;
  }
  return cost;
}

}  // namespace bench
