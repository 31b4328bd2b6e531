// The rangecalc dialog, run on a console: the entry that main() and the tests use, and the
// command line around it.
#pragma once

#include <iosfwd>
#include <optional>

#include "common/app/app.h"
#include "common/console.h"

namespace rangecalc {

// Runs the whole dialog from start-up to its end, with fresh program-wide state.
void run_program(basrt::Console& console);

// rangecalc as the command line knows it: its name, its help and its own options.
basrt::ProgramInfo program_info();

// Makes the dialog from the values of rangecalc's own options (program_info().options); a
// refusal is one line on `err` and no body.
std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err);

}  // namespace rangecalc
