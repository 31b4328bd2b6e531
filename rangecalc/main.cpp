#include "common/app/app.h"
#include "rangecalc/program.h"

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{"rangecalc", RADIOCALC_VERSION, "Estimates the range of a VHF, UHF or L-band radio link."};
  return basrt::run_main(argc, argv, info, rangecalc::run_program);
}
