// The rangecalc dialog, run on a console: the entry that main() and the tests use.
#pragma once

#include "common/console.h"

namespace rangecalc {

// Runs the whole dialog from start-up to its end, with fresh program-wide state.
void run_program(basrt::Console& console);

}  // namespace rangecalc
