// The zdesign program: its program-wide state on the given console, and the dialog over it.
#include "zdesign/program.h"

#include "zdesign/flow.h"

namespace zdesign {

void run_program(basrt::Console& console) {
  Design d(console);
  run_dialog(d);
}

}  // namespace zdesign
