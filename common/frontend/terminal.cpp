// Placeholder until the terminal front-end lands: no terminal support, so the runner falls back
// to the scripted keyboard and no display.
#include "terminal.h"

namespace basrt {

std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions&) { return nullptr; }
std::unique_ptr<Display> make_terminal_display(const TerminalOptions&) { return nullptr; }

}  // namespace basrt
