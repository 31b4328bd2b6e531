// A small model of the terminal that the programs draw on, for counting what a frame changed: a
// grid of cells with glyphs and colours, fed the bytes the program wrote. It knows the sequences
// a careful renderer uses (cursor moves, CR, LF, SGR colours, erase in display and line, private
// modes) and ignores every other sequence whole. It is a counter, not a terminal: no tabs, no
// scroll regions, no insert or delete.
//
// Rows and columns count from 1, as on the machine's screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// One terminal cell: the glyph and its colours as SGR numbers (39 and 49: the defaults).
struct VtCell {
  char32_t glyph = U' ';
  uint8_t fg = 39;
  uint8_t bg = 49;
  bool blink = false;
  bool operator==(const VtCell&) const = default;
};

class VtGrid {
 public:
  explicit VtGrid(int rows = 25, int cols = 80);

  // Interprets `bytes`; an unfinished sequence or character waits for the next call.
  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const VtCell& at(int row, int col) const;
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

  // Row `row` as UTF-8, trailing blanks dropped.
  std::string row_text(int row) const;

 private:
  enum class State { kGround, kEsc, kCsi, kUtf8 };

  void put_glyph(char32_t glyph);
  void line_feed();
  void run_csi(char final_byte);
  void select_graphic_rendition();
  void erase_display(int mode);
  void erase_line(int mode);
  int param(size_t index, int fallback) const;
  VtCell& cell(int row, int col);

  int rows_;
  int cols_;
  std::vector<VtCell> cells_;
  int row_ = 1;
  int col_ = 1;
  bool pending_wrap_ = false;  // the last glyph went into the last column
  VtCell pen_;                 // colours of the next glyph (its glyph unused)

  State state_ = State::kGround;
  std::string params_;  // parameter bytes of the CSI being read
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

// What changed between two states of one terminal and the least a frame could write for it.
struct FrameCost {
  int changed_cells = 0;  // cells whose glyph or colours differ
  int changed_runs = 0;   // maximal runs of changed cells along a row
  int changed_rows = 0;   // rows with at least one changed cell
  size_t text_bytes = 0;  // UTF-8 bytes of the new glyphs of the changed cells
  size_t move_bytes = 0;  // one cursor position (CSI row ; col H) for the start of every run
  size_t ideal_bytes() const { return text_bytes + move_bytes; }
};

FrameCost frame_cost(const VtGrid& before, const VtGrid& after);

// The bytes of one glyph in UTF-8.
size_t utf8_length(char32_t glyph);

}  // namespace bench
