// The zdesign dialog, run on a console.
#pragma once

#include "common/console.h"

namespace zdesign {

// Runs the whole dialog from start-up to its end.
void run_program(basrt::Console& console);

}  // namespace zdesign
