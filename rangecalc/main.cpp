/*
 * Gives basrt::run_main the program's description and options, which live in main because the
 * bindings and lambda refer to them.
 */
#include "common/app/app.h"
#include "rangecalc/program.h"

int main(int argc, char** argv) {
  rangecalc::Options options;
  return basrt::run_main(argc,
                         argv,
                         rangecalc::program_info(),
                         rangecalc::bind_options(options),
                         [&options](std::ostream& err) { return rangecalc::set_up(options, err); });
}
