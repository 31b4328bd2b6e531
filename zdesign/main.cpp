/*
 * Hands the command line to run_main with zdesign's description and set_up.
 */
#include "common/app/app.h"
#include "zdesign/program.h"

int main(int argc, char** argv) {
  return basrt::run_main(argc, argv, zdesign::program_info(), basrt::ProgramSetup(zdesign::set_up));
}
