// The page's front-end: the machine's screen drawn on the page's canvas, the keys of the page's
// keyboard, the printer's lines in the page's panel. The page's script (site/radiocalc.js) is the
// other half; the two talk through the functions of page_frontend.cpp.
#pragma once

#include <memory>
#include <string>

#include "common/frontend.h"
#include "common/printer.h"

namespace basrt::web {

// True when the program runs in a page (a window with a document), false under node.
bool in_page();

std::unique_ptr<Frontend> make_page_frontend();

// Shows words in the page's notice line (what the program says before its first screen).
void say(const std::string& text);

// A printer sink that hands every line printed to the page's printer panel.
std::unique_ptr<PrinterSink> make_page_printer_panel();

}  // namespace basrt::web
