// The strict terminal model: a grid, a cursor with a pending wrap, a pen, and a parser that
// accepts only the front-end's own vocabulary.
#include "tests/frontend/vt_model.h"

#include <algorithm>
#include <cstdio>

namespace vt {

namespace {

std::string hex(std::string_view bytes) {
  std::string s;
  char b[8];
  for (const char c : bytes) {
    // Without the cast, a signed char such as 0xC2 would be widened to a negative int and print as
    // FFFFFFC2. A space follows each byte, the last one too.
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
    s += b;
  }
  return s;
}

// Each continuation byte carries six bits, highest first: U+283F becomes E2 A0 BF, the same bytes
// feed() decodes back to it.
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

}  // namespace

// The low three bits go through the table and the bright bit is added back: 12 gives entry 4,
// which is 1, plus 8, so 9.
int ansi_colour(int machine_colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[machine_colour & 7] + (machine_colour >= 8 ? 8 : 0);
}

Model::Model(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)) {}

void Model::resize(int rows, int cols) {
  std::vector<Cell> cells(static_cast<size_t>(rows * cols));
  for (int r = 1; r <= std::min(rows, rows_); ++r) {
    for (int c = 1; c <= std::min(cols, cols_); ++c) {
      // at() still indexes with the old cols_, so the members may change only after this copy is
      // done.
      cells[static_cast<size_t>((r - 1) * cols + c - 1)] = at(r, c);
    }
  }
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
  row_ = std::min(row_, rows);
  col_ = std::min(col_, cols);
  pending_wrap_ = false;
}

// Cells lie row by row. Both arguments must be within the grid, as the index is not checked; in 80
// columns, row 2 column 3 is index 82.
const Cell& Model::at(int row, int col) const {
  return cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)];
}

std::string Model::row_text(int row) const {
  std::string s;
  int last = 0;
  for (int c = 1; c <= cols_; ++c) {
    // Only the glyph counts, so trailing spaces are dropped even when they have a background
    // colour.
    if (at(row, c).glyph != U' ') last = c;
  }
  for (int c = 1; c <= last; ++c) append_utf8(s, at(row, c).glyph);
  return s;
}

void Model::error(const std::string& what) {
  errors_.push_back(what);
}

// Keeps the column. On the bottom row the grid moves up instead of the cursor, and the new row
// gets default cells, not the pen's background.
void Model::line_feed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - cols_, cells_.end(), Cell{});
  ++scrolled_;
}

void Model::put(char32_t glyph) {
  // The wrap is delayed until another glyph arrives, so filling the last cell of the bottom row
  // does not scroll by itself.
  if (pending_wrap_) {
    pending_wrap_ = false;
    col_ = 1;
    line_feed();
  }
  Cell& c = cells_[static_cast<size_t>((row_ - 1) * cols_ + col_ - 1)];
  c = pen_;
  c.glyph = glyph;
  if (col_ == cols_) {
    pending_wrap_ = true;
  } else {
    ++col_;
  }
}

void Model::feed(std::string_view input) {
  // Held-back bytes go in front of the new ones and are parsed again from their first byte, so a
  // sequence may be split anywhere between feeds.
  std::string bytes = partial_ + std::string(input);
  partial_.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      if (i + 1 >= bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      if (bytes[i + 1] != '[') {
        error("ESC not followed by [: " + hex(bytes.substr(i, 2)));
        i += 2;
        continue;
      }
      size_t j = i + 2;
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x30 &&
             static_cast<unsigned char>(bytes[j]) <= 0x3f) {
        ++j;
      }
      if (j >= bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      csi(std::string_view(bytes).substr(i + 2, j - i - 2), bytes[j]);
      i = j + 1;
    } else if (b == '\r') {
      col_ = 1;
      // Dropping the pending wrap keeps the next glyph on this row; otherwise it would start a new
      // one.
      pending_wrap_ = false;
      ++i;
    } else if (b == '\n') {
      // Cleared first, or the next glyph would move down a second row.
      pending_wrap_ = false;
      line_feed();
      ++i;
    } else if (b < 0x20 || b == 0x7f) {
      error("control byte " + hex(bytes.substr(i, 1)));
      ++i;
    } else if (b < 0x80) {
      put(b);
      ++i;
    } else {
      // 0x80 to 0xC1 cannot start a character: they are continuation bytes or leads of overlong
      // forms. Leads above 0xF4 would pass U+10FFFF.
      const int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc2 ? 1 : -1;
      if (extra < 0 || b > 0xf4) {
        error("bad UTF-8 lead byte " + hex(bytes.substr(i, 1)));
        ++i;
        continue;
      }
      if (i + static_cast<size_t>(extra) >= bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three extra
      // bytes. E2 A0 BF goes 0x2, 0xA0, 0x283F.
      char32_t cp = b & (0x3f >> extra);
      bool ok = true;
      for (int k = 1; k <= extra; ++k) {
        const auto cb = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
        if ((cb & 0xc0) != 0x80) ok = false;
        cp = (cp << 6) | (cb & 0x3f);
      }
      if (!ok) {
        error("broken UTF-8 at " + hex(bytes.substr(i, static_cast<size_t>(extra) + 1)));
      } else if (cp >= 0x80 && cp <= 0x9f) {
        error("C1 control as text");
      } else {
        put(cp);
      }
      i += static_cast<size_t>(extra) + 1;
    }
  }
}

void Model::csi(std::string_view params, char final_byte) {
  auto numbers = [&](std::string_view p) {
    std::vector<int> n;
    // -1 marks a parameter left out: ";7" gives {-1, 7} and an empty string {-1}, so n[0] exists
    // for every final byte below.
    int v = -1;
    for (const char c : p) {
      if (c == ';') {
        n.push_back(v);
        v = -1;
      } else if (c >= '0' && c <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
      } else {
        error(std::string("odd parameter character ") + c);
      }
    }
    n.push_back(v);
    return n;
  };
  // Taken before numbers() runs, which would list the question mark as an odd character.
  if (!params.empty() && params[0] == '?') {
    const std::string_view mode = params.substr(1);
    if ((final_byte == 'h' || final_byte == 'l') && (mode == "25" || mode == "2026")) {
      (mode == "25" ? cursor_visible_ : sync_) = final_byte == 'h';
    } else {
      error("private mode " + std::string(params) + final_byte);
    }
    return;
  }
  const std::vector<int> n = numbers(params);
  switch (final_byte) {
    case 'H': {
      // A missing or zero coordinate means 1, and one past the edge is clamped to it.
      const int r = n.size() > 0 && n[0] > 0 ? n[0] : 1;
      const int c = n.size() > 1 && n[1] > 0 ? n[1] : 1;
      row_ = std::min(r, rows_);
      col_ = std::min(c, cols_);
      pending_wrap_ = false;
      return;
    }
    case 'C': {
      const int k = n[0] > 0 ? n[0] : 1;
      col_ = std::min(col_ + k, cols_);
      pending_wrap_ = false;
      return;
    }
    case 'D': {
      const int k = n[0] > 0 ? n[0] : 1;
      col_ = std::max(col_ - k, 1);
      pending_wrap_ = false;
      return;
    }
    case 'J':
      if (n.size() == 1 && n[0] == 2) {
        Cell blank;
        blank.bg = pen_.bg;  // erase in the current background, as most terminals do
        std::fill(cells_.begin(), cells_.end(), blank);
      } else {
        error("ED " + std::string(params));
      }
      return;
    case 'm':
      sgr(params);
      return;
    default:
      error("CSI " + std::string(params) + final_byte);
  }
}

void Model::sgr(std::string_view params) {
  int v = -1;
  auto apply = [&](int code) {
    // Covers both an explicit 0 and an omitted code (-1), so a bare ESC[m resets the pen.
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
    } else {
      error("SGR " + std::to_string(code));
    }
  };
  for (const char c : params) {
    if (c == ';') {
      apply(v);
      v = -1;
    } else {
      v = (v < 0 ? 0 : v) * 10 + (c - '0');
    }
  }
  // The last code has no semicolon after it, so it is applied here.
  apply(v);
}

}  // namespace vt
