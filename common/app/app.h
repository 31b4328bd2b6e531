// Running a program: the command line that binds the emulated devices, the choice of front-ends,
// and the way each kind of ending becomes an exit status and a message.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "common/app/exit_status.h"
#include "common/console.h"

namespace basrt {

struct ProgramInfo {
  std::string name;     // "rangecalc" or "zdesign"
  std::string version;  // shown by --version
  std::string summary;  // one line for --help
  bool graphics = false;     // has a graphics screen (print-screen key, PNG dumps, PBM records)
  std::string how_to_leave = "";  // for --help: the answers that end the program
  std::string keys_example = "session.keys";  // a saved session in --help's examples
};

using ProgramBody = std::function<void(Console&)>;

// Runs `body` on `console` and turns its ending into an exit status: a normal end 0; a printer
// fault reports "Error N  at pgm-ctr: L" on a new screen line, 1; the end of input writes
// "NAME: input ended" to `err`, 3; a keys log or record file that failed "NAME: " and the
// fault, 4; a failed allocation "NAME: out of memory", 5; an interruption its status. Flushes the printer at a normal end. Does not call the front-end's
// finish.
int execute(Console& console, const ProgramInfo& info, const ProgramBody& body, std::ostream& err);

// The whole main(): parses the options, picks the front-ends (terminal or scripted keyboard, a
// terminal display or none), runs the program and finishes the front-end.
int run_main(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body);

}  // namespace basrt
