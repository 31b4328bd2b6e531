// The devices behind the keyboard and the screen, which differ from platform to platform: in a
// terminal (terminal_devices.cpp) the terminal when standard input is one, else a scripted
// keyboard on standard input, shown on the terminal when standard output is one; in WebAssembly
// (web_devices.cpp) the page, or under node the scripted keyboard alone.
#pragma once

#include <memory>
#include <string>

#include "common/frontend.h"
#include "common/frontend/scripted.h"
#include "common/frontend/terminal/terminal_graphics.h"

namespace basrt {

struct Devices {
  bool keys_from_terminal = false;
  std::unique_ptr<ByteSource> source;
  std::unique_ptr<Display> display;
  std::unique_ptr<Frontend> frontend;  // last, so that it goes first
};

Devices open_devices(bool realtime, GraphicsChoice graphics);

// Says `notes` (what the program's set-up chose for the user: the load file's frequencies) where
// the user of the devices about to be opened sees them before the first screen; they are said
// again with the messages after the end, where a scripted run has them.
void say_before_the_first_screen(const std::string& notes);

}  // namespace basrt
