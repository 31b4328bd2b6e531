// Whole sessions as plain-text cases. A case is a keys file and a folder beside it:
//
//   tests/<program>/cases/NAME.keys      the keys typed, as standard input takes them
//   tests/<program>/cases/NAME/          what must come out, any of:
//     NNNNNN-line.txt, NNNNNN-key.txt    the screen at that wait, as --record writes it
//     final.txt                          the last screen, as written to standard output at the end
//     printer.prn                        every byte sent to the printer
//     status                             the exit status (0 when the file is absent)
//     NNNNNN-line.pbm, NNNNNN-key.pbm    the graphics screen at that wait, as --record writes it
//     any file an option of NAME.args writes, by the name the option gives it
//   tests/<program>/cases/NAME.args      (optional) the program's own options, one a line:
//                                        "--load ../../../examples/measured-antenna.s1p"
//
// An option's value that names a file of the case's folder is an output: the run writes it in a
// directory of its own and the two are compared (a Touchstone file to the digits the program
// computes in single precision, its "! WRITTEN" time left out); a value with a "/" is a path
// from the cases folder; any other value is taken as it is.
//
// Only the files present are compared, so a case names the screens that show its point. The
// expected files are written from the worked values and the screen layouts, or computed by an
// independent program (tools/measured_antenna_case.py), never copied from a run of the program
// under test.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/app/app.h"

namespace cases {

// A program's set-up from its own options given by name.
using SetupByName = std::function<std::optional<basrt::ProgramBody>(
    const basrt::ProgramOptionValues& values, std::ostream& err)>;

struct Case {
  std::string name;
  std::string keys_path;
  std::string expected_dir;
  std::string args_path;  // "" when the case has no options
};

void PrintTo(const Case& c, std::ostream* os);

// Every NAME.keys in `dir` with its folder, sorted by name.
std::vector<Case> list(const std::string& dir);

// A test name for the case: its name with every character but letters and digits as "_".
std::string test_name(const Case& c);

// Runs the program that `setup` makes from the case's options with the case's keys and compares
// every expected file; the empty text when all agree, else one report per difference with a line
// diff of the two texts.
std::string check(const SetupByName& setup, const Case& c);

// The lines of `expected` and `actual` side by side where they differ: " " kept, "-" expected
// only, "+" actual only, each with its line number; control bytes shown as \xNN.
std::string line_diff(const std::string& expected, const std::string& actual);

}  // namespace cases
