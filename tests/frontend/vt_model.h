// A small, strict model of a terminal for the renderer's tests: it understands exactly the
// sequences the terminal front-end may send (CUP, CUF, CUB, CR, LF, SGR with the 16 colours and
// blink, ED 2, the private modes 25 and 2026) and UTF-8 text, and records an error for every other
// byte or sequence, so a test sees both what the terminal would show and anything unsafe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct Cell {
  char32_t glyph = U' ';
  int fg = -1;  // ANSI colour 0..15, -1 the terminal's default
  int bg = -1;
  bool blink = false;
};

class Model {
 public:
  Model(int rows, int cols);

  // Feeds bytes as the terminal would receive them.
  void feed(std::string_view bytes);
  // Changes the size as a window resize does (content kept where it fits).
  void resize(int rows, int cols);

  const Cell& at(int row, int col) const;  // rows and columns from 1
  // Row `row` as UTF-8 text, trailing blanks dropped.
  std::string row_text(int row) const;
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool in_synchronized_update() const { return sync_; }
  int scrolled() const { return scrolled_; }  // lines scrolled off the top so far
  // Everything the model did not understand or found unsafe, one line each.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  void put(char32_t glyph);
  void line_feed();
  void csi(std::string_view params, char final_byte);
  void sgr(std::string_view params);
  void error(const std::string& what);

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int col_ = 1;
  bool pending_wrap_ = false;
  Cell pen_;
  bool cursor_visible_ = true;
  bool sync_ = false;
  int scrolled_ = 0;
  std::vector<std::string> errors_;
  std::string partial_;  // an unfinished sequence or UTF-8 character between feeds
};

// The ANSI colour a machine colour (0..15) is drawn with.
int ansi_colour(int machine_colour);

}  // namespace vt
