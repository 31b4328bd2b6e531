// Runs a program in-process against the scripted keyboard and collects what a user would see:
// the screen at every wait for input, the printer's bytes, the exit status and the messages.
// Screen assertions name rows and columns (both counting from 1).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/app/app.h"
#include "common/model/machine.h"
#include "tests/support/printers.h"

namespace session {

struct Wait {
  basrt::WaitKind kind;
  std::string text;        // 25 rows as --record writes them
  basrt::Machine machine;  // the whole machine at that moment (cells, cursor, bitmap)
};

struct Result {
  std::vector<Wait> waits;
  std::string printer;  // every byte sent to the printer
  int status = 0;
  std::string errors;  // what the program wrote to standard error
  basrt::Machine final_machine;
  std::string final_text;  // the last screen, as written to standard output at the end

  // The screen at wait `index` (from 0; -1 for the last screen at the end).
  const std::string& screen(int index) const;
};

struct Options {
  basrt::PrinterSink* printer = nullptr;  // default: memory
};

// Types `keys` (bytes, LF ending a line) into `body` and runs it to its end.
Result run(const basrt::ProgramBody& body, std::string keys, Options options = {});

// Row `row` (1..25) of a screen text, trailing blanks dropped.
std::string row(const std::string& screen, int row);

// `width` characters of row `row` from column `col`, blanks filling what is past the row's end.
std::string cells(const std::string& screen, int row, int col, int width);

// Splits printer bytes into lines at CR LF (the CR LF dropped).
std::vector<std::string> printer_lines(std::string_view bytes);

}  // namespace session
