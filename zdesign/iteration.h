// The iteration table: the trial impedances of the section just computed, listed under the
// section's title and answers.
#pragma once

#include "zdesign/design.h"

namespace zdesign {

// Moves to row 6, prints the column heading, leaves row 7 as it is and lists freq_mhz, r_new and
// x_new on rows 8 to freq_count + 7. Does not clear the screen.
void show_iteration_table(Design& d);

}  // namespace zdesign
