// The graphics screen in braille on a window larger than 80 x 25: each text cell of the machine
// takes k x k terminal cells (k = 2 from 160 x 50 on, the aspect of the 80 x 25 screen kept), so
// the same pixels get k x k as many dots; a cell whose pixels are exactly a character still shows
// that character (in the top-left cell of its block). A pure function of the machine, like
// TerminalScreen: it keeps what the terminal shows and sends only the cells that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/frontend/terminal/braille.h"
#include "common/frontend/terminal/terminal_screen.h"
#include "common/model/machine.h"

namespace basrt {

// The terminal cells per machine cell each way for a window of `size`: 1 up to 159 x 49.
int braille_scale(TermSize size);

// The braille dots of terminal cell (row, col), from 1, of the view at scale k; dot bits as
// braille_dots numbers them. A dot stands for the machine pixels under it (any of them lit
// lights it) or, where dots are smaller than pixels, for the pixel under its centre.
uint8_t scaled_dots(const Bitmap& bitmap, int k, int row, int col);

class BrailleView {
 public:
  explicit BrailleView(RenderOptions options = {}) : options_(options) {}

  // The bytes that bring the terminal to the machine's graphics screen at scale k (>= 2).
  std::string frame(const Machine& m, int k);
  void invalidate() { valid_ = false; }
  // The bytes that hand the terminal back below the view's last row.
  std::string leave_bytes() const;

 private:
  struct Spot {
    int row = 0;
    int col = 0;
  };
  char32_t glyph(const Machine& m, int row, int col) const;
  // Draws terminal cell (row, col) when it shows something else now.
  void draw_cell(std::string& out, const Machine& m, int row, int col, Spot& at);

  RenderOptions options_;
  int k_ = 0;
  std::vector<char32_t> shadow_;  // what the terminal shows, 25k x 80k cells
  Bitmap pixels_;                 // the bitmap the shadow was made from
  bool valid_ = false;
  std::string last_cursor_;  // the cursor position last sent
};

}  // namespace basrt
