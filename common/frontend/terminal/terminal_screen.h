// The drawing side of the terminal front-end, as a pure function of the machine: it keeps a shadow
// of what the terminal shows and turns the machine's screen and cursor into the bytes that bring
// the terminal up to date, changed cells only, with no cursor move or colour change that is not
// needed. No I/O: the caller writes each frame in one write. A typed key's echo, which the Console
// wrote into the machine, reaches the terminal here, in the frame of the next wait.
//
// Coordinates: machine rows and columns from 1; the machine's screen stands at the terminal's top
// left, so terminal row r, column c shows machine cell (r, c). The bytes go through the
// terminal's writer (TerminalWriter), which sends only cursor moves (the cheapest for each), SGR,
// the erases asked for here (ED, EL and ECH, in the current background, where the blanks' colour
// is the current one, and only on a terminal that erases so) and the private modes 25 (cursor)
// and 2026 (synchronized update). Every machine code outside 32..126 is drawn as a harmless
// visible glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/frontend/terminal/pixel_snapshot.h"
#include "common/frontend/terminal/terminal_writer.h"
#include "common/model/machine.h"

namespace basrt {

struct TermSize {
  int rows = kRows;
  int cols = kCols;
  int width_px = 0;  // the window's text area in device pixels; 0 when the terminal does not say
  int height_px = 0;
  bool operator==(const TermSize&) const = default;
};

// The glyph shown for a machine character code: 32..126 as themselves, 0 as a blank, 1..31 as
// their control pictures (U+2401..), 127 as U+2421, 128..255 as a middle dot. Without Unicode:
// "." for every code outside 32..126 except 0.
char32_t safe_glyph(int code, bool unicode);

// The character a graphics cell shows to the eye: the one its pixels are (as recognise_cell
// finds it), or a figure of a scale that a line of the chart runs through: every pixel of a
// digit's glyph (or of the "o" of the scale's "oo") and at most 8 more (one line across a cell
// lights no more). Only these: a letter such as L or T is what crossing lines look like. 0 for
// none. For showing only: the machine's character at still finds no character there.
int shown_character(const Bitmap& bitmap, int row, int col);

// What the terminal shows for machine cell (row, col): in text mode the cell's character and
// colours; in graphics mode the shown character, a blank for an empty cell, or else the
// braille character of its pixels, white on black.
ShownCell shown_cell(const Machine& m, int row, int col, bool unicode);

// True when row `row` shows no character (its colours aside).
bool row_is_blank(const Machine& m, int row);

// The terminal rows the screen needs: 25, or 24 while row 25 is blank.
int rows_needed(const Machine& m);

// The smallest window that shows part of the screen; a smaller one gets the notice to enlarge it.
inline constexpr int kSmallestCols = 20;
inline constexpr int kSmallestRows = 4;

class TerminalScreen {
 public:
  // Draws through `writer`, the terminal's one writer, or without one through a writer of its
  // own.
  explicit TerminalScreen(RenderOptions options = {}, TerminalWriter* writer = nullptr);

  // The bytes that bring a terminal of `size` from what it shows now to the machine's screen and
  // cursor; empty when nothing changed. A window smaller than the screen shows the rows and
  // columns around the cursor, its last row naming the hidden ones; a tiny one a short notice.
  std::string frame(const Machine& m, TermSize size);

  // Forgets what the terminal shows (it was resized, or the program came back from a suspend):
  // the next frame draws every cell.
  void invalidate();

  const RenderOptions& options() const { return options_; }

  // True when the machine's graphics screen holds a drawing: a cell whose pixels are neither
  // blank nor one of the machine's characters.
  bool shows_drawing(const Machine& m);
  // What each graphics cell of `m` shows, rows 1..25 by columns 1..80: the cells worked out for
  // the last frame, anew only for those whose pixels changed since.
  const std::vector<ShownCell>& graphics_shown(const Machine& m) {
    update_graphics_cells(m);
    return graphics_cells_;
  }

 private:
  // The part of the machine's screen the terminal shows: all of it, or in a window smaller than
  // the screen the rows and columns around the cursor, with the window's last row marking what
  // is out of sight.
  struct Viewport {
    int top = 1;  // the machine row on the terminal's first row
    int left = 1;
    int rows = kRows;  // machine rows shown
    int cols = kCols;
    bool marked = false;  // the row below them tells what is hidden
  };

  std::string notice(TermSize size, int rows) const;
  static Viewport viewport(const Machine& m, TermSize size, int need);
  void mark_hidden(std::vector<ShownCell>& want, const Viewport& v, int need) const;
  ShownCell canonical(ShownCell cell) const;
  void put_cell(int row, int col, const ShownCell& cell);
  void draw_row(int row, int limit, const std::vector<ShownCell>& want, int& changed);
  void erase(int row, int col, const ShownCell& blank, const char* sequence, int count);
  // Erases what lies right of and below the machine's screen (after a repaint without bce).
  void erase_beyond_screen(TermSize size);
  // The pane the program publishes beside the screen (Machine::pane), from column 82, where the
  // window has 36 columns or more beside the 80: only its lines that changed. Nothing at all
  // without a pane.
  void draw_pane(const Machine& m, TermSize size);
  // True when an erase leaves blanks of the machine's colours (or the colours do not count).
  bool erase_shows_colour() const { return options_.erase_in_pen || !options_.colour; }
  ShownCell& shadow_at(int row, int col) {
    return shadow_[static_cast<size_t>((row - 1) * kCols + col - 1)];
  }
  void update_graphics_cells(const Machine& m);
  const ShownCell& graphics_cell(int row, int col) const {
    return graphics_cells_[static_cast<size_t>((row - 1) * kCols + col - 1)];
  }

  RenderOptions options_;
  TerminalWriter own_writer_;
  TerminalWriter* shared_writer_;  // the terminal's writer, or none: `own_writer_`
  TerminalWriter& writer() { return shared_writer_ ? *shared_writer_ : own_writer_; }
  // What the shadow says the terminal shows, for the writer's moves.
  TerminalWriter::Behind behind();
  std::vector<ShownCell> shadow_;  // what the terminal shows in rows 1..25, columns 1..80
  bool shadow_valid_ = false;
  std::vector<std::string> pane_shown_;  // the pane's lines the terminal shows beside it
  bool showing_notice_ = false;          // the terminal shows the notice to enlarge it
  TermSize size_{0, 0};                  // the size the shadow belongs to
  // What each graphics cell shows, worked out anew only for cells whose pixels changed since the
  // frame before: character recognition and braille cost 64 pixel reads a cell, too much to
  // repeat for all 2000 cells at every key when the chart stands still.
  std::vector<ShownCell> graphics_cells_;
  PixelSnapshot graphics_pixels_;        // the bitmap those cells were worked out from
  std::vector<uint8_t> graphics_drawn_;  // 1: the cell is drawn, no character
  int drawn_cells_ = 0;
  bool graphics_valid_ = false;
};

}  // namespace basrt
