// The entry of rangecalc: one fresh state per run, so a process can run the dialog many times.
#include "rangecalc/program.h"

#include "rangecalc/flow.h"
#include "rangecalc/state.h"

namespace rangecalc {

void run_program(basrt::Console& console) {
  Calculator c(console);
  run_dialog(c);
}

}  // namespace rangecalc
