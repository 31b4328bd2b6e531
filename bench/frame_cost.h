// What changed between two states of one terminal (the shared terminal model) and the least a
// frame could write for it: the yardstick of the harness's "x ideal" column.
#pragma once

#include <cstddef>

#include "tests/support/vt_model.h"

namespace bench {

struct FrameCost {
  int changed_cells = 0;  // cells whose glyph or colours differ
  int changed_runs = 0;   // maximal runs of changed cells along a row
  int changed_rows = 0;   // rows with at least one changed cell
  size_t text_bytes = 0;  // UTF-8 bytes of the new glyphs of the changed cells
  size_t move_bytes = 0;  // one cursor position (CSI row ; col H) for the start of every run
  size_t ideal_bytes() const { return text_bytes + move_bytes; }
};

FrameCost frame_cost(const vt::Model& before, const vt::Model& after);

}  // namespace bench
