// The zdesign dialog, run on a console, and its command line.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/app/app.h"
#include "common/console.h"

namespace zdesign {

// What the command line adds around the dialog.
struct ProgramSettings {
  // Typed for the user at the first load entry: the count, each frequency and each "R,X".
  std::vector<std::string> load_lines;
  // Keeps the matched network's file: takes the whole file after the load entry and after every
  // keep, and returns "" or what went wrong. Empty when no file is kept.
  std::function<std::string(const std::string& bytes)> write_network;
  std::string network_path;          // named in a write failure
  std::string program;               // "zdesign 1.0.0", named in the file
  std::function<std::string()> now;  // the time written into the file
};

// Runs the whole dialog from start-up to its end.
void run_program(basrt::Console& console);
// The same with what the command line adds.
void run_program_with(basrt::Console& console, const ProgramSettings& settings);

// zdesign as the command line knows it: its name, its help and its own options (--load,
// --load-at, --touchstone).
basrt::ProgramInfo program_info();

// Makes the dialog from the values of zdesign's own options: reads the load file of --load (with
// --load-at) and binds --touchstone; a refusal is one line on `err` and no body.
std::optional<basrt::ProgramBody> set_up(const basrt::ProgramOptionValues& values,
                                         std::ostream& err);

}  // namespace zdesign
