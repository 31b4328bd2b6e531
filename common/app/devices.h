// The devices behind the keyboard and the screen, which differ from platform to platform: in a
// terminal (terminal_devices.cpp) the terminal when standard input is one, else a scripted
// keyboard on standard input, shown on the terminal when standard output is one; in WebAssembly
// (web_devices.cpp) the page, or under node the scripted keyboard alone.
#pragma once

#include <memory>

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

}  // namespace basrt
