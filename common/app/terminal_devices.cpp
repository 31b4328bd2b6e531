// The devices of a terminal: the terminal itself when standard input is one, else a scripted
// keyboard on standard input, shown on the terminal when standard output is one.
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "common/app/devices.h"
#include "common/frontend/terminal/terminal.h"

namespace basrt {

Devices open_devices(bool realtime, GraphicsChoice graphics) {
  const bool keys_from_terminal = ::isatty(0) == 1;
  const bool screen_on_terminal = ::isatty(1) == 1;
  // NO_COLOR (any value but the empty one) asks for the terminal's own colours throughout.
  const char* no_color = std::getenv("NO_COLOR");
  const bool colour = no_color == nullptr || *no_color == '\0';
  Devices d;
  if (keys_from_terminal) {
    TerminalOptions t;
    t.display = screen_on_terminal;
    t.colour = colour;
    t.graphics = graphics;
    t.name = program_invocation_short_name;
    t.final_screen = &std::cout;
    d.frontend = make_terminal_frontend(t);
    d.keys_from_terminal = d.frontend != nullptr;
  }
  if (!d.frontend) {
    if (screen_on_terminal) {
      TerminalOptions t;
      t.colour = colour;
      t.graphics = graphics;
      t.name = program_invocation_short_name;
      d.display = make_terminal_display(t);
    }
    d.source = make_fd_source(0);
    ScriptedOptions s;
    s.realtime = realtime;
    s.display = d.display.get();
    s.final_screen = &std::cout;
    d.frontend = std::make_unique<ScriptedFrontend>(*d.source, s);
  }
  return d;
}

// On a terminal that is about to be taken over: its first screen scrolls what standard error said
// up just above the session. A scripted run with nothing drawn has the notes once, at the end.
void say_before_the_first_screen(const std::string& notes) {
  if (::isatty(2) == 1 && (::isatty(0) == 1 || ::isatty(1) == 1)) std::cerr << notes;
}

std::unique_ptr<PrinterSink> open_printer(const std::string& path, std::optional<Paper> paper) {
  return printer_for_path(path, paper);
}

}  // namespace basrt
