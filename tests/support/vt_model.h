// A small model of the terminal the programs draw on, shared by the renderer's tests and the
// benchmark harness. It does what a terminal does with the sequences a careful renderer uses
// (CUP, CUF, CUB, CUU, CUD, CHA, VPA, CR, LF, BS, SGR with the 16 colours and blink, ED, EL, ECH,
// the private modes 25, 2026 and 1049 (the alternate screen), OSC 12 and 112 (the cursor's
// colour)) and UTF-8 text, erasing and scrolling in the current background as
// xterm does. Separately it lists every byte or sequence outside the terminal front-end's own
// vocabulary in errors(), so a test sees both what the terminal would show and anything unsafe;
// such sequences are skipped whole (control strings such as DCS, APC and OSC up to their ST or
// BEL, and kept in control_strings()).
//
// Rows and columns count from 1, as on the machine's screen. No tabs, scroll regions, insert or
// delete: the front-end never sends them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct Cell {
  char32_t glyph = U' ';
  int fg = -1;  // ANSI colour 0..15, -1 the terminal's default
  int bg = -1;
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

class Model {
 public:
  explicit Model(int rows = 25, int cols = 80);

  // Feeds bytes as the terminal would receive them; an unfinished sequence or UTF-8 character
  // waits for the next call.
  void feed(std::string_view bytes);
  // Changes the size as a window resize does (content kept where it fits).
  void resize(int rows, int cols);
  // false: erase to the terminal's default background whatever the pen (no bce, as tmux does).
  void set_bce(bool bce) { bce_ = bce; }

  const Cell& at(int row, int col) const;
  // Row `row` as UTF-8 text, trailing blanks dropped.
  std::string row_text(int row) const;
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool pending_wrap() const { return pending_wrap_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool in_synchronized_update() const { return sync_; }
  bool on_alternate_screen() const { return alternate_; }
  // The cursor's colour an OSC 12 set ("" for the terminal's own, after OSC 112).
  const std::string& cursor_colour() const { return cursor_colour_; }
  int scrolled() const { return scrolled_; }  // lines scrolled off the top so far
  // Everything outside the front-end's vocabulary, one line each.
  const std::vector<std::string>& errors() const { return errors_; }
  // The control strings received (introducer letter and payload, e.g. "P" + sixel data).
  const std::vector<std::string>& control_strings() const { return strings_; }

 private:
  enum class State { kGround, kEsc, kCsi, kString, kStringEsc, kUtf8 };

  void ground(unsigned char b);
  void escape(unsigned char b);
  void put(char32_t glyph);
  void line_feed();
  void csi(std::string_view params, char final_byte);
  void private_mode(std::string_view mode, char final_byte);
  void switch_screen(bool alternate);
  void end_string();
  void sgr(const std::vector<int>& codes);
  void erase(size_t from, size_t to);  // cells [from, to) in the current background
  void error(const std::string& what);
  Cell& cell(int row, int col);

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int col_ = 1;
  bool pending_wrap_ = false;  // the last glyph went into the last column
  Cell pen_;                   // colours of the next glyph (its glyph unused)
  bool bce_ = true;
  bool cursor_visible_ = true;
  bool sync_ = false;
  bool alternate_ = false;
  std::vector<Cell> main_cells_;  // the main screen while the alternate one shows
  int saved_row_ = 1;
  int saved_col_ = 1;
  std::string cursor_colour_;
  int scrolled_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> strings_;

  State state_ = State::kGround;
  std::string seq_;                   // the CSI parameters or control string being read
  std::string escape_intermediates_;  // of an ESC sequence such as ESC ( B
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
  std::string utf8_bytes_;
};

// The ANSI colour a machine colour (0..15) is drawn with.
int ansi_colour(int machine_colour);

// The bytes of one glyph in UTF-8.
size_t utf8_length(char32_t glyph);

}  // namespace vt
