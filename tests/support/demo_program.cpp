// A small dialog for testing the run-time from outside: asks a name, prints it on the screen
// and the printer, waits for a key, pauses, and ends. Answering "CRASH" ends the dialog
// through an unexpected fault.
#include <stdexcept>

#include "common/app/app.h"

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{"demo", "1.0", "A small dialog that exercises the run-time."};
  return basrt::run_main(argc, argv, info, [](basrt::Console& con) {
    con.key_line_off();
    con.clear();
    const std::string name = con.input_text("WHAT IS YOUR NAME");
    if (name == "CRASH") throw std::logic_error("asked to crash");
    con.print("HELLO, ");
    con.print(name);
    con.end_line();
    con.lprint("NAME: ");
    con.lprint(name);
    con.lprint_end_line();
    con.print("PRESS ANY KEY");
    con.wait_key();
    con.pause(2);
    con.end_line();
    con.print("GOOD-BY");
    con.end_line();
  });
}
