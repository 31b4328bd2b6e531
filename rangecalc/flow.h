// The top level of rangecalc: start-up, the title screen with its colour menu, the introduction
// with the units question, each new calculation and the option menu under the result screen.
#pragma once

#include <functional>

#include "rangecalc/state.h"

namespace rangecalc {

// Sets the colours, frees the key line, fills the tables and the fixed texts.
void start_up(Calculator& c);

// Shows the title screen until the answer is not a colour letter.
void choose_colours(Calculator& c);

// Explains the program and asks for the units of power and sensitivity.
void introduce(Calculator& c);

// Asks the hardcopy title, the band and the four parameter groups.
void new_calculation(Calculator& c);

// What goes on around the dialog without changing it: each time the result screen has been
// drawn, before the option menu under it; and when R at the option menu leaves the result for a
// new calculation, before its first question.
struct FlowHooks {
  std::function<void(Calculator&)> results_shown = [](Calculator&) {};
  std::function<void(Calculator&)> run_again = [](Calculator&) {};
};

// Shows the result screen and acts on the options until "R" (returns true) or "Q" (false).
bool offer_options(Calculator& c, const FlowHooks& hooks = {});

// The whole dialog, from start-up to "Q".
void run_dialog(Calculator& c, const FlowHooks& hooks = {});

}  // namespace rangecalc
