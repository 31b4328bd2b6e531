/*
 * Hands rangecalc's description and its option binding to the shared runner.
 */
#include "common/app/app.h"
#include "rangecalc/program.h"

int main(int argc, char** argv) {
  return basrt::run_main(
      argc, argv, rangecalc::program_info(), basrt::ProgramSetup(rangecalc::set_up));
}
