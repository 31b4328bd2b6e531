// The graphics screen in braille on a window of at least 80 x 25, laid out one of two ways.
//
// Where the shape of the terminal's cells is not known, each text cell of the machine takes k x k
// terminal cells (k = 2 from 160 x 50 on; at 80 x 25 TerminalScreen draws the same), so the same
// pixels get k x k as many dots and the screen keeps the shape of the 80 x 25 grid, whatever the
// cells' shape; a cell whose pixels are exactly a character shows that character in the top-left
// cell of its block.
//
// Where it is known, the screen is shown 4:3 like the monitor (the shape of the F12 dump), so
// that the chart's circles come out round: 25k rows, and the 640 pixels across in the columns
// that make them 4:3 (about 33k columns times the cells' height over their width: 67 for cells
// of 10 x 20, 54 for 8 x 13), centred under the screen's 80k columns. The characters of a word
// stand next to each other, and their pixels light no dots: in a row that holds a drawing from
// the terminal cell nearest the word's first character, in a row of characters alone from that
// character's block (at 80 x 25 its own column, as on the text screen).
//
// A pure function of the machine, like TerminalScreen: it keeps what the terminal shows and sends
// only the cells that changed. The cursor shows where typing goes while the machine shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/frontend/terminal/braille.h"
#include "common/frontend/terminal/pixel_snapshot.h"
#include "common/frontend/terminal/terminal_screen.h"
#include "common/frontend/terminal/terminal_writer.h"
#include "common/model/machine.h"

namespace basrt {

// How the view lays the screen out: k terminal rows for each text row, the terminal columns the
// 640 pixels take (0: k for each text column, the cells' shape not known), and the terminal rows
// it may draw (25k, or 24 on a window of 24 rows while the 25th row is blank).
struct BrailleLayout {
  int k = 1;
  int columns = 0;
  int rows = kRows;
  bool operator==(const BrailleLayout&) const = default;
};

// The terminal cells per machine cell each way for a window of `size`: 1 up to 159 x 49.
int braille_scale(TermSize size);

// The columns that show the 640 pixels 4:3 in 25k rows of cells `cell_width` x `cell_height`
// (in any unit), at most 80k; 0 when either is not known (0).
int braille_columns(int k, double cell_width, double cell_height);

class BrailleView {
 public:
  // Draws through `writer`, the terminal's one writer, or without one through a writer of its
  // own.
  explicit BrailleView(RenderOptions options = {}, TerminalWriter* writer = nullptr);

  // The bytes that bring the terminal to the machine's graphics screen in `layout`.
  std::string frame(const Machine& m, BrailleLayout layout);
  void invalidate() {
    valid_ = false;
    writer().forget();
  }
  // What the terminal shows, row by row (for the last screen left on the terminal).
  std::vector<std::u32string> rows() const;

 private:
  // Where the characters of one text row stand.
  struct RowLayout {
    bool drawing = false;             // a cell of the row is lit and no character
    std::array<uint8_t, kCols> code;  // the character each cell shows, 0 for none
    std::array<int, kCols> place;     // the terminal column of each character
  };

  int view_columns() const;
  int nearest_column(int col) const;
  void lay_out_row(const Bitmap& bitmap, int row);
  uint8_t dots(const std::vector<uint8_t>& pixels, int term_row, int term_col) const;
  // Draws the terminal rows of text row `row` where they show something else now.
  void draw_row(const Bitmap& bitmap, int row);
  void draw_cell(int row, int col, char32_t glyph);
  int cursor_column(const Cursor& cursor) const;

  RenderOptions options_;
  TerminalWriter own_writer_;
  TerminalWriter* shared_writer_;  // the terminal's writer, or none: `own_writer_`
  TerminalWriter& writer() { return shared_writer_ ? *shared_writer_ : own_writer_; }
  // What the shadow says the terminal shows, for the writer's moves.
  TerminalWriter::Behind behind();
  BrailleLayout layout_;
  std::vector<char32_t> shadow_;  // what the terminal shows, 25k x 80k cells
  std::array<RowLayout, kRows> rows_{};
  PixelSnapshot pixels_;  // the bitmap the shadow was made from
  bool valid_ = false;
};

}  // namespace basrt
