// Readable forms of the machine's state for failing test comparisons: GoogleTest prints a value
// through PrintTo found beside its type, so a Bitmap or a Machine that differs from the expected
// one shows as pixels and text rows instead of 128,000 bytes.
#pragma once

#include <iosfwd>

#include "common/model/machine.h"

namespace basrt {

// The lit pixels' count and bounding box, and the box drawn with '#' for lit pixels (at most 96
// columns by 48 rows of it, from its top-left corner).
void PrintTo(const Bitmap& bitmap, std::ostream* os);

// The cursor, the display mode and colours, the 25 text rows as character at reads them, and the
// bitmap in graphics mode.
void PrintTo(const Machine& machine, std::ostream* os);

}  // namespace basrt
