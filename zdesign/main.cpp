#include "common/app/app.h"
#include "zdesign/program.h"

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{"zdesign", RADIOCALC_VERSION, "Designs impedance-matching networks and plots them on a Smith chart."};
  return basrt::run_main(argc, argv, info, zdesign::run_program);
}
