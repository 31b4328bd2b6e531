// Placeholder until the dialog lands.
#include "program.h"

namespace zdesign {

void run_program(basrt::Console& console) {
  console.key_line_off();
  console.clear();
  console.print("GOOD-BY");
  console.end_line();
}

}  // namespace zdesign
