/*
 * Hands the program's description, option bindings and set-up callback to the shared runner, whose
 * result becomes the exit status.
 */
#include "common/app/app.h"
#include "zdesign/program.h"

int main(int argc, char** argv) {
  zdesign::Options options;
  return basrt::run_main(argc,
                         argv,
                         zdesign::program_info(),
                         zdesign::bind_options(options),
                         [&options](std::ostream& err) { return zdesign::set_up(options, err); });
}
