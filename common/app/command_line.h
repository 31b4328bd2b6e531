// The command line of every program: each option declared once with what it does with its value,
// the parser that takes the words of argv into the settings the options are bound to, and the
// usage line and option rows of --help, all read from those declarations.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace basrt {

// Whether an option's value names a file the program reads or writes: an output that is the same
// file as an input or another output is refused at start.
enum class FileUse { kNone, kInput, kOutput };

// One option of the command line, declared once: the usage line, the rows of --help, the parser
// and the manual-page test all read this declaration.
struct CommandLineOption {
  std::string name;               // with its dashes: "--load"
  std::string value;              // in the usage line and the help: "FILE"; "" when it takes none
  std::vector<std::string> help;  // its lines in --help; NAME stands for the program's name
  bool graphics_only = false;     // only on a program with a graphics screen (the run-time's own)
  std::string also = "";          // another spelling the parser takes: "-h"
  FileUse file = FileUse::kNone;  // a program's own option naming a file it reads or writes
};

// Takes an option's value ("" for an option without one) into the settings it is bound to;
// returns "" or why the value is refused ("option '--q' takes a number above 0, not 'x'").
using TakeValue = std::function<std::string(const std::string& value)>;

// An option bound to the field of the settings its value goes to.
struct BoundOption {
  CommandLineOption option;
  TakeValue take;
};

// Binders for the common kinds of value.
TakeValue text_into(std::optional<std::string>& field);
TakeValue flag_into(bool& field);

// The declarations of `options`, in their order.
std::vector<CommandLineOption> declarations(const std::vector<BoundOption>& options);

// A file named on the command line by an option that reads or writes one.
struct GivenFile {
  std::string option;
  std::string path;
  FileUse use = FileUse::kNone;
};

// What the parser found besides the values the options took.
struct ParsedCommandLine {
  std::vector<GivenFile> files;  // in the order given
};

// Takes the words of argv[1..] into `options` ("--name VALUE", "--name=VALUE", a flag alone; the
// last of a repeated option wins). A word that names no option, a missing value, a value given to
// a flag and a value its option refuses end the parse: nullopt with `why` set.
std::optional<ParsedCommandLine> parse_command_line(int argc, char** argv,
                                                    const std::vector<BoundOption>& options,
                                                    std::string& why);

// The same for values given by option name (a program's own options set up by a test, say):
// each value taken by its option as the parser would; false with `why` for a name that is no
// option or a value refused.
bool take_option_values(const std::vector<BoundOption>& options,
                        const std::map<std::string, std::string>& values, std::string& why);

// "usage: NAME [--printer PATH] ...", continued under the first option before column 80.
std::string usage_line(const std::string& program, const std::vector<CommandLineOption>& options);

// The rows of --help: each option in a column of 18, its lines beside it (NAME as `program`).
void print_option_rows(std::ostream& out, const std::string& program,
                       const std::vector<CommandLineOption>& options);

}  // namespace basrt
