// Calculate mode: a reactance at a frequency turned into inductance and capacitance, or an
// electrical length into a physical line length. Leaves the design untouched.
#pragma once

#include "zdesign/design.h"

namespace zdesign {

// Runs the whole calculator dialog on a cleared screen and returns after any key.
void run_calculate_mode(Design& d);

}  // namespace zdesign
