// The devices behind the keyboard and the screen, which differ from platform to platform: in a
// terminal (terminal_devices.cpp) the terminal when standard input is one, else a scripted
// keyboard on standard input, shown on the terminal when standard output is one; in WebAssembly
// (web_devices.cpp) the page, or under node the scripted keyboard alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/devices/paper.h"
#include "common/frontend.h"
#include "common/frontend/scripted.h"
#include "common/frontend/terminal/terminal_graphics.h"
#include "common/printer.h"

namespace basrt {

struct Devices {
  bool keys_from_terminal = false;
  std::unique_ptr<ByteSource> source;
  std::unique_ptr<Display> display;
  std::unique_ptr<Frontend> frontend;  // last, so that it goes first
};

Devices open_devices(bool realtime, GraphicsChoice graphics);

// The printer --printer names: a PDF for a path ending in .pdf, on `paper` or else the system's
// sheet; the bytes themselves in a file for any other path (app.cpp).
std::unique_ptr<PrinterSink> printer_for_path(const std::string& path, std::optional<Paper> paper);

// The printer of the platform for --printer PATH: printer_for_path in a terminal and under node;
// in a page, the same file and the page's printer panel and PDFs besides.
std::unique_ptr<PrinterSink> open_printer(const std::string& path, std::optional<Paper> paper);

// Says `notes` (what the program's set-up chose for the user: the load file's frequencies) where
// the user of the devices about to be opened sees them before the first screen; they are said
// again with the messages after the end, where a scripted run has them.
void say_before_the_first_screen(const std::string& notes);

}  // namespace basrt
