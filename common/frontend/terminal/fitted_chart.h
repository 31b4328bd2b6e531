// The graphics screen in braille in a window smaller than the 80 x 25 grid: the whole 640 x 200
// pixels over the window's rows, 4:3 where the cells' shape is known (else in the grid's own
// shape), centred, so that the chart stays whole instead of losing its edges. The characters of
// each text row stand on the terminal row nearest their pixels, each word's letters next to each
// other from the cell nearest its first letter; their pixels light no dots. A pure function of
// the machine like the other views: it keeps what the terminal shows and sends only the cells
// that changed; the cursor shows after the typed word while the machine shows it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/frontend/terminal/terminal_screen.h"
#include "common/frontend/terminal/terminal_writer.h"
#include "common/model/machine.h"

namespace basrt {

// The rows and columns the chart takes in a window of `rows` x `cols` cells of
// cell_width x cell_height (0: not known).
struct FittedLayout {
  int rows = 0;
  int cols = 0;
  int offset = 0;  // the columns left of the chart
  bool operator==(const FittedLayout&) const = default;
};
FittedLayout fitted_layout(int rows, int cols, double cell_width, double cell_height);

class FittedChart {
 public:
  // Draws through `writer`, the terminal's one writer, or without one through a writer of its
  // own.
  explicit FittedChart(RenderOptions options = {}, TerminalWriter* writer = nullptr);

  // The bytes that bring a window of `size` (cells of `cell_width` x `cell_height`, 0 when not
  // known) to the machine's graphics screen.
  std::string frame(const Machine& m, TermSize size, double cell_width, double cell_height);
  void invalidate() {
    valid_ = false;
    writer().forget();
  }

  // What the window shows, row by row (for the last screen left on the terminal).
  std::vector<std::u32string> rows() const;

 private:
  std::vector<char32_t> draw(const Machine& m, int& cursor_row, int& cursor_col) const;

  RenderOptions options_;
  TerminalWriter own_writer_;
  TerminalWriter* shared_writer_;  // the terminal's writer, or none: `own_writer_`
  TerminalWriter& writer() { return shared_writer_ ? *shared_writer_ : own_writer_; }
  // What the shadow says the terminal shows, for the writer's moves.
  TerminalWriter::Behind behind();
  TermSize size_{0, 0};
  FittedLayout layout_;
  std::vector<char32_t> shadow_;  // what the window shows, U'\0' where not known
  bool valid_ = false;
};

}  // namespace basrt
