/*
 * Runs a program body on a console built from a scripted front-end, a printer sink and an
 * observer, then gathers what each of them saw into one Result. The observer adds to the Result
 * while the program runs; the status, messages, printer bytes and last screen are filled in after
 * it ends. The remaining functions cut the collected text into rows, cells and printer lines for
 * assertions.
 */
#include "tests/support/session.h"

#include <sstream>

#include "common/console.h"
#include "common/devices/screen_text.h"
#include "common/frontend/scripted.h"
#include "common/printer.h"

namespace session {

namespace {

class Collector : public basrt::WaitObserver {
 public:
  explicit Collector(Result& result) : result_(result) {}
  void on_wait(const basrt::Machine& m, basrt::WaitKind kind) override {
    // Stores a copy of the machine, so later changes by the program leave this entry as it was.
    result_.waits.push_back(Wait{kind, basrt::screen_text(m), m});
  }

 private:
  Result& result_;
};

const basrt::ProgramInfo kInfo{"program", "test", "a program under test"};

}  // namespace

const std::string& Result::screen(int index) const {
  // An index past the last wait gives the final screen too, just as -1 does.
  if (index < 0 || index >= static_cast<int>(waits.size())) return final_text;
  return waits[static_cast<size_t>(index)].text;
}

Result run(const basrt::ProgramBody& body, std::string keys, Options options) {
  Result result;
  auto source = basrt::make_string_source(std::move(keys));
  std::ostringstream screen_out;
  basrt::ScriptedOptions scripted;
  scripted.final_screen = &screen_out;
  basrt::ScriptedFrontend frontend(*source, scripted);
  basrt::MemoryPrinterSink memory;
  basrt::PrinterSink& printer = options.printer ? *options.printer : memory;
  Collector collector(result);
  basrt::Console console(frontend, printer, &collector);
  std::ostringstream errors;
  result.status = basrt::execute(console, kInfo, body, errors);
  frontend.finish(console.machine(), result.status);
  result.errors = errors.str();
  // With a sink from the options, memory receives nothing and this stays empty; the caller reads
  // its own sink.
  result.printer = memory.bytes();
  result.final_machine = console.machine();
  result.final_text = screen_out.str();
  return result;
}

std::string row(const std::string& screen, int row) {
  std::istringstream in(screen);
  std::string line;
  for (int r = 1; r <= row; ++r) {
    if (!std::getline(in, line)) return "";
  }
  return line;
}

std::string cells(const std::string& screen, int row_number, int col, int width) {
  std::string line = row(screen, row_number);
  // Pads first so that substr stays in range: row "AB", column 5, width 3 grows to 7 characters
  // and yields three blanks.
  line.resize(std::max<size_t>(line.size(), static_cast<size_t>(col - 1 + width)), ' ');
  return line.substr(static_cast<size_t>(col - 1), static_cast<size_t>(width));
}

std::vector<std::string> printer_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = bytes.find("\r\n", start)) != std::string_view::npos; start = at + 2) {
    lines.emplace_back(bytes.substr(start, at - start));
  }
  // Keeps a last line without CR LF; bytes that end in CR LF add no empty line.
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

}  // namespace session
