// Running a program: the command line that binds the emulated devices, the choice of front-ends,
// and the way each kind of ending becomes an exit status and a message.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/app/command_line.h"
#include "common/app/exit_status.h"
#include "common/console.h"

namespace basrt {

struct ProgramInfo {
  std::string name;       // "rangecalc" or "zdesign"
  std::string version;    // shown by --version
  std::string summary;    // one line for --help
  bool graphics = false;  // has a graphics screen (print-screen key, PNG dumps, PBM records)
  std::string how_to_leave = "";                // for --help: the answers that end the program
  std::string keys_example = "session.keys";    // a saved session in --help's examples
  std::vector<CommandLineOption> options = {};  // the program's own options, in the help's order
                                                // (declarations(...) of the bound ones)
  std::vector<std::string> examples = {};       // more command lines for --help's examples
};

// Every option the program of `info` takes, in the order of its help: the devices' options (those
// of a graphics screen only on a program that has one), the program's own, --help and --version.
std::vector<CommandLineOption> command_line_options(const ProgramInfo& info);

using ProgramBody = std::function<void(Console&)>;

// Values given for a program's own options by name, as a test sets them up (take_option_values).
using ProgramOptionValues = std::map<std::string, std::string>;

// Makes the program's body once its own options have taken their values into its settings, before
// any device is opened or anything drawn. A refusal returns nullopt after one line on `err`, which
// goes to standard error at once, and the run ends with kExitUsage; otherwise what `err` was told
// goes to standard error with the other messages after the last screen.
using ProgramSetup = std::function<std::optional<ProgramBody>(std::ostream& err)>;

// A file the program keeps up to date could not be written: the run ends at once with `status`,
// the last screen kept, and the message goes to standard error.
class ProgramFault : public std::runtime_error {
 public:
  ProgramFault(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Runs `body` on `console` and turns its ending into an exit status: a normal end 0; a printer
// fault reports "Error N  at pgm-ctr: L" on a new screen line, 1; the end of input writes
// "NAME: input ended" to `err`, 3; a keys log or record file that failed "NAME: " and the
// fault, 4; a ProgramFault "NAME: " and its message, its status; a failed allocation
// "NAME: out of memory", 5; an interruption its status. Flushes the printer at a normal end.
// Does not call the front-end's finish.
int execute(Console& console, const ProgramInfo& info, const ProgramBody& body, std::ostream& err);

// The whole main(): parses the options, picks the front-ends (terminal or scripted keyboard, a
// terminal display or none), runs the program and finishes the front-end.
int run_main(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body);

// The same for a program with options of its own, bound to its settings (`own`, whose
// declarations are info.options): `setup` turns the settings into the body before anything is
// shown.
int run_main(int argc, char** argv, const ProgramInfo& info, const std::vector<BoundOption>& own,
             const ProgramSetup& setup);

}  // namespace basrt
