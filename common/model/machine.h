// The emulated computer as plain data: the 80 x 25 text cells with their colours, the cursor with
// its pending wrap and whether it shows, the key-line flag, the 640 x 200 one-bit bitmap and the
// display mode, the keyboard queue and a clock. Nothing here does I/O or reads a time source;
// front-ends only show this state (they get it const), the services change it: the Console alone
// puts the keys a front-end reports on the queue, marks the end of input and moves the clock. The
// printer, a stream of its own beside the screen, is the Printer's (common/printer.h).
//
// Text rows and columns count from 1 (rows 1..25, columns 1..80); pixels count from 0 at the
// top-left corner, x to the right and y downwards. A text cell is 8 x 8 pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace basrt {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kScrollRows = 24;  // rows 1..24 scroll; row 25 stands outside the region
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 200;
// The most characters a typed line takes; further keys are not echoed or kept.
inline constexpr int kLineLength = 255;

// One character cell of the text screen: the character code and its colours (0..31 / 0..15).
struct Cell {
  uint8_t code = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// The text cursor. With `pending_wrap` set the cursor stands on column 80 after writing there;
// the next character goes to column 1 of the next row.
struct Cursor {
  int row = 1;
  int col = 1;
  bool pending_wrap = false;
};

// The bytes of one pixel row of the bitmap.
inline constexpr int kRowBytes = kWidth / 8;

// Copies `count` pixels of a packed row-major image (eight pixels to a byte, the first of a
// byte's eight in its top bit) from pixel `from_at` of `from` to pixel `to_at` of `to`, at any
// alignment; the pixels around the span in `to` stay. The two spans do not overlap.
void copy_pixels(const uint8_t* from, size_t from_at, uint8_t* to, size_t to_at, size_t count);

// Sets (v = 1) or clears (v = 0) `count` pixels of such an image from pixel `at` on.
void fill_pixels(uint8_t* bits, size_t at, size_t count, uint8_t v);

// The 640 x 200 one-bit screen (0 background, 1 foreground), eight pixels to a byte: pixel row y
// is the kRowBytes bytes from y * kRowBytes on, the leftmost of a byte's pixels in its top bit,
// as in a font glyph's row, a PBM file's row and a 1-bit PNG's row. A text cell starts on a
// multiple of eight pixels, so its eight pixels in one pixel row are one byte, and the bitmap is
// one run of pixels row after row (pixel k of the run is (k % 640, k / 640)).
struct Bitmap {
  std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(kRowBytes * kHeight), 0);

  uint8_t at(int x, int y) const {
    return static_cast<uint8_t>((bits[byte_of(x, y)] >> (7 - (x & 7))) & 1);
  }
  void set(int x, int y, uint8_t v) {
    uint8_t& byte = bits[byte_of(x, y)];
    const auto mask = static_cast<uint8_t>(0x80u >> (x & 7));
    byte = static_cast<uint8_t>(v != 0 ? byte | mask : byte & ~mask);
  }
  // The packed bytes of pixel row y (0..199).
  const uint8_t* row(int y) const { return bits.data() + static_cast<size_t>(y) * kRowBytes; }
  uint8_t* row(int y) { return bits.data() + static_cast<size_t>(y) * kRowBytes; }
  // Sets or clears pixels x0..x1-1 of pixel row y (0 <= x0 <= x1 <= 640).
  void fill_span(int y, int x0, int x1, uint8_t v) {
    fill_pixels(bits.data(),
                static_cast<size_t>(y) * kWidth + static_cast<size_t>(x0),
                static_cast<size_t>(x1 - x0),
                v);
  }
  // Every pixel 0.
  void clear();
  bool operator==(const Bitmap&) const = default;

 private:
  static size_t byte_of(int x, int y) {
    return static_cast<size_t>(y) * kRowBytes + static_cast<size_t>(x >> 3);
  }
};

// Keys as the keyboard delivers them: codes 0..255 are plain bytes (13 Enter, 8 Backspace,
// 27 Esc, 3 Ctrl-C); codes from 256 on are keys that send no character (arrows, function keys).
enum KeyCode : int {
  kKeyEnter = 13,
  kKeyBackspace = 8,
  kKeyDelete = 127,
  kKeyEsc = 27,
  kKeyUp = 256,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyHome,
  kKeyEnd,
  kKeyInsert,
  kKeyForwardDelete,
  kKeyPageUp,
  kKeyPageDown,
  kKeyF1,  // kKeyF1 + n - 1 is function key n, up to F12
  kKeyF12 = kKeyF1 + 11,
};

// A point on the graphics screen in whole pixels.
struct Point {
  int x = 320;
  int y = 100;
};

struct Machine {
  std::array<Cell, kRows * kCols> cells{};
  Cursor cursor;
  // The cursor shows only while a line is typed, where the next character goes; during a key
  // wait or a pause the machine shows none.
  bool cursor_shown = false;
  bool key_line = true;  // row 25 shows the function-key line until switched off
  int fg = 7;
  int bg = 0;

  bool graphics = false;  // the display shows `bitmap` (text drawn into it) instead of `cells`
  Bitmap bitmap;
  Point last_point;  // where relative drawing starts

  std::deque<int> keys;      // keys typed and not yet taken by the program
  bool input_ended = false;  // the keyboard will deliver nothing more

  // Text a program publishes beside the 80 x 25 screen (zdesign's --bench pane), one line each:
  // not part of what the machine shows; --record writes it, a front-end with room may show it.
  // Empty unless the program was asked for it.
  std::vector<std::string> pane;
  // Documents a program publishes for a front-end that shows them in panels of its own (the
  // design report and its drawings as JSON), by name: each made by its `make` when a front-end
  // shows it, `serial` counting the publications so that a front-end makes only what is new.
  // Empty unless the front-end shows them.
  struct Document {
    uint64_t serial = 0;
    std::function<std::string()> make;
  };
  std::map<std::string, Document> documents;
  uint64_t documents_published = 0;

  uint64_t clock_us = 0;  // machine time; advanced by pauses
  uint64_t scrolls = 0;   // rows scrolled so far, so line input can follow its echo upwards

  Cell& cell(int row, int col) { return cells[static_cast<size_t>((row - 1) * kCols + col - 1)]; }
  const Cell& cell(int row, int col) const {
    return cells[static_cast<size_t>((row - 1) * kCols + col - 1)];
  }
};

// The lowest row the cursor may reach: 25 once the key line is off, else 24.
int bottom_row(const Machine& m);

// Writes one character code into the cell at (row, col) in the current colours; in graphics mode
// the character's glyph replaces the whole 8 x 8 cell of the bitmap.
void write_cell(Machine& m, int row, int col, uint8_t code);

// The code of the character shown at (row, col): the cell's code in text mode; in graphics mode
// the character recognised from the cell's pixels, 0 when none matches (an empty cell included).
int char_at(const Machine& m, int row, int col);

// Moves rows 2..24 up one row and blanks row 24 (in graphics mode by 8 pixel rows); row 25 stays.
void scroll_up(Machine& m);

// Blanks every cell in the current background colour (in graphics mode clears every pixel) and
// puts the cursor on row 1, column 1.
void clear_screen(Machine& m);

}  // namespace basrt
