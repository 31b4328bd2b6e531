// The devices of the WebAssembly build: in a page the page's canvas and keyboard
// (common/frontend/web), and under node, where the comparisons with the native build run, a
// scripted keyboard on standard input with no display, as natively with a pipe.
#include <emscripten.h>

#include <iostream>

#include "common/app/devices.h"
#include "common/frontend/web/page_frontend.h"

namespace basrt {

Devices open_devices(bool realtime, GraphicsChoice) {
  Devices d;
  if (web::in_page()) {
    d.frontend = web::make_page_frontend();
    return d;
  }
  d.source = make_fd_source(0);
  ScriptedOptions s;
  s.realtime = realtime;
  s.final_screen = &std::cout;
  d.frontend = std::make_unique<ScriptedFrontend>(*d.source, s);
  return d;
}

// The page shows no terminal to say them on before its first screen; they come with the messages
// after the end.
void say_before_the_first_screen(const std::string&) {}

}  // namespace basrt
