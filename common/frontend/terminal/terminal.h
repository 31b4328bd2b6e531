// The terminal front-end: raw keyboard through termios, the 80 x 25 screen drawn with escape
// sequences, only what changed redrawn. Used when standard input and output are terminals; the
// display alone serves a scripted keyboard whose output is a terminal.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "common/frontend.h"
#include "common/frontend/terminal/terminal_graphics.h"

namespace basrt {

struct TerminalOptions {
  int input_fd = 0;
  int output_fd = 1;
  bool display = true;                   // false: keyboard only (standard output is no terminal)
  std::ostream* final_screen = nullptr;  // without a display: where the last screen is written
  bool realtime_pauses = true;           // pauses take real time
  bool colour = true;                    // false: the terminal's own colours (NO_COLOR)
  // How the graphics screen is shown; kAuto asks the terminal at start-up (only when the
  // keyboard is the terminal's, as its answers come in as input).
  GraphicsChoice graphics = GraphicsChoice::kBraille;
  std::string name = "radiocalc";  // the program's name, for its one line on standard error
};

// The terminal as keyboard (and display unless options.display is false). Ctrl-C raises
// Interrupted(130) from the waits. Returns nullptr when the terminal cannot be set up.
std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions& options);

// The terminal as display only; nullptr when it cannot be set up.
std::unique_ptr<Display> make_terminal_display(const TerminalOptions& options);

}  // namespace basrt
