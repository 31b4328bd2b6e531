#include "common/app/app.h"
#include "rangecalc/program.h"

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{
      .name = "rangecalc",
      .version = RADIOCALC_VERSION,
      .summary = "Estimates the range of a VHF, UHF or L-band radio link.",
      .graphics = false,
      .how_to_leave = "Q at the result menu",
      .keys_example = "link.keys"};
  return basrt::run_main(argc, argv, info, rangecalc::run_program);
}
