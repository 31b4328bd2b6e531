// The rangecalc dialog, run on a console.
#pragma once

#include "console.h"

namespace rangecalc {

// Runs the whole dialog from start-up to its end.
void run_program(basrt::Console& console);

}  // namespace rangecalc
