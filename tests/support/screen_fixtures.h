// Helpers that set a machine's screen up for a test directly, without a program.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/model/machine.h"

namespace screen_fixtures {

// Writes `text` into the cells from (row, col) on, in the machine's current colours.
inline void write_text(basrt::Machine& m, int row, int col, std::string_view text) {
  for (const char c : text) basrt::write_cell(m, row, col++, static_cast<uint8_t>(c));
}

}  // namespace screen_fixtures
