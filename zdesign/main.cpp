#include <iostream>

#include "common/app/app.h"
#include "zdesign/program.h"

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{
      .name = "zdesign",
      .version = RADIOCALC_VERSION,
      .summary = "Designs impedance-matching networks and plots them on a Smith chart.",
      .graphics = true,
      .how_to_leave = "14 at the section menu, then anything but Y",
      .keys_example = "design.keys",
      .options = zdesign::command_line_options(),
      .examples = zdesign::command_line_examples()};
  const std::string program = info.name + " " + info.version;
  return basrt::run_main(
      argc,
      argv,
      info,
      basrt::ProgramSetup([&program](const basrt::ProgramOptionValues& values, std::ostream& err) {
        return zdesign::set_up(values, program, err);
      }));
}
