/*
 * Writes a bitmap or a whole machine to a stream as text, the machine form handing its bitmap to
 * the bitmap form when in graphics mode.
 */
#include "tests/support/printers.h"

#include <algorithm>
#include <ostream>

#include "common/devices/screen_text.h"

namespace basrt {

void PrintTo(const Bitmap& bitmap, std::ostream* os) {
  int lit = 0;
  // The box starts inside out, so the first lit pixel sets all four edges; with no lit pixel it is
  // never used.
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!bitmap.at(x, y)) continue;
      ++lit;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  *os << "bitmap with " << lit << " lit pixels";
  if (lit == 0) return;
  *os << " in x " << x0 << ".." << x1 << ", y " << y0 << ".." << y1 << ":\n";
  // Only the drawing is cut: lit rows 10 to 99 are announced in full but drawn from 10 to 57.
  for (int y = y0; y <= std::min(y1, y0 + 47); ++y) {
    *os << "  y " << y << (y < 10 ? "   " : y < 100 ? "  " : " ");
    for (int x = x0; x <= std::min(x1, x0 + 95); ++x) *os << (bitmap.at(x, y) ? '#' : '.');
    *os << '\n';
  }
}

void PrintTo(const Machine& machine, std::ostream* os) {
  *os << "machine: cursor row " << machine.cursor.row << " column " << machine.cursor.col
      << (machine.cursor.pending_wrap ? " (wrap pending)" : "") << ", colours " << machine.fg << "/"
      << machine.bg << (machine.graphics ? ", graphics mode" : ", text mode") << "\n"
      << screen_text(machine);
  if (machine.graphics) PrintTo(machine.bitmap, os);
}

}  // namespace basrt
