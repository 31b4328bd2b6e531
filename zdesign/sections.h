// The thirteen matching sections. Each clears the screen, prints its title on row 1, asks its
// values from row 2 on and computes the trial impedances r_new, x_new from r_cur, x_cur for
// i = 1 .. freq_count. A formula whose stored result fails raises basrt::ArithmeticError (a zero
// divisor always as a division by zero, 0 / 0 included); the caller then abandons the section,
// with r_cur, x_cur untouched and r_new, x_new possibly part-written.
#pragma once

#include "zdesign/design.h"

namespace zdesign {

// Runs section `choice` (1..13 of the section menu) up to the end of its computation; it does
// not show the iteration table. Any other choice raises std::out_of_range.
void run_section(Design& d, int choice);

}  // namespace zdesign
