// The result in its two forms: the screen report above the option menu, and the printed report
// under the hardcopy title. Screen columns count from 1; printer columns count from the left edge
// of the paper, the 7-blank margin included.
#pragma once

#include "rangecalc/state.h"

namespace rangecalc {

// Writes the screen report from a just-cleared screen, computing the range on the way; leaves the
// cursor at the start of the line after the last result line.
void show_results(Calculator& c);

// Writes the printed report from the values of the last show_results, without recomputing.
void print_report(Calculator& c);

}  // namespace rangecalc
