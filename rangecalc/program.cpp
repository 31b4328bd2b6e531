// The entry of rangecalc: one fresh state per run, so a process can run the dialog many times;
// and what the command line knows of it.
#include "rangecalc/program.h"

#include "rangecalc/flow.h"
#include "rangecalc/state.h"

namespace rangecalc {

void run_program(basrt::Console& console) {
  Calculator c(console);
  run_dialog(c);
}

basrt::ProgramInfo program_info() {
  return basrt::ProgramInfo{.name = "rangecalc",
                            .version = RADIOCALC_VERSION,
                            .summary = "Estimates the range of a VHF, UHF or L-band radio link.",
                            .graphics = false,
                            .how_to_leave = "Q at the result menu",
                            .keys_example = "link.keys"};
}

// An option of rangecalc's own is declared in program_info() and read here from `values`.
std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& /*values*/,
                                         std::ostream& /*err*/) {
  return basrt::ProgramBody(run_program);
}

}  // namespace rangecalc
