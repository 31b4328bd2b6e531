// Counting a frame's changes cell by cell, runs along each row.
#include "bench/frame_cost.h"

#include <algorithm>

namespace bench {

namespace {

// Decimal width of a row or column number, right for 1 to 999.
size_t digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

}  // namespace

FrameCost frame_cost(const vt::Model& before, const vt::Model& after) {
  FrameCost cost;
  // Cells outside the area both models share are not counted.
  const int rows = std::min(before.rows(), after.rows());
  const int cols = std::min(before.cols(), after.cols());
  for (int row = 1; row <= rows; ++row) {
    bool row_changed = false;
    // Reset on each row, so a run never wraps past the right edge.
    bool in_run = false;
    for (int col = 1; col <= cols; ++col) {
      const vt::Cell& now = after.at(row, col);
      if (now == before.at(row, col)) {
        // A single unchanged cell ends the run, so the next change pays for another move.
        in_run = false;
        continue;
      }
      ++cost.changed_cells;
      cost.text_bytes += vt::utf8_length(now.glyph);
      row_changed = true;
      if (!in_run) {
        in_run = true;
        ++cost.changed_runs;
        // Row 5, column 12 adds 4 + 1 + 2 = 7 bytes.
        cost.move_bytes += 4 + digits(row) + digits(col);  // ESC [ row ; col H
      }
    }
    if (row_changed) ++cost.changed_rows;
  }
  return cost;
}

}  // namespace bench
