// The printer's file sink: opened on the first byte, appended to, every line written out at once
// so that nothing printed before a fault or a crash is lost.
#include "common/printer.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace basrt {

PrinterFault::PrinterFault(int error_number, int location, std::string cause)
    : std::runtime_error("printer fault " + std::to_string(error_number)),
      error_number_(error_number),
      location_(location),
      cause_(std::move(cause)) {}

int printer_error_for(int err) {
  if (err == ENOSPC || err == EDQUOT) return kPrinterOutOfPaper;
  if (err == ETIMEDOUT) return kPrinterTimeOut;
  return kPrinterOtherFault;
}

int MemoryPrinterSink::write(std::string_view bytes) {
  bytes_.append(bytes);
  return 0;
}

// --- the printer port ---------------------------------------------------------------------------

namespace {

constexpr int kPrinterWidth = 80;

// Control bytes pass to the printer unchanged and take no column; so does the byte after an ESC,
// which belongs to the printer command (ESC @ is the reset). Updates `escape_pending`.
bool takes_column(char ch, bool& escape_pending) {
  const bool command_byte = escape_pending;
  escape_pending = ch == '\x1B';
  return static_cast<uint8_t>(ch) >= 32 && !command_byte;
}

}  // namespace

void Printer::put(std::string_view text, int location) {
  last_location_ = location;
  if (column_ > 1 && column_ + width_of(text) - 1 > kPrinterWidth) break_line(location);
  for (char ch : text) {
    if (takes_column(ch, escape_pending_)) {
      if (column_ > kPrinterWidth) break_line(location);
      ++column_;
    }
    line_ += ch;
  }
}

void Printer::end_line(int location) {
  break_line(location);
}

void Printer::tab(int column, int location) {
  column = std::clamp(column, 1, kPrinterWidth);
  if (column_ > column) end_line(location);
  put(std::string(static_cast<size_t>(column - column_), ' '), location);
}

void Printer::flush() {
  send(last_location_);
}

int Printer::width_of(std::string_view text) const {
  bool escape_pending = escape_pending_;
  return static_cast<int>(std::count_if(
      text.begin(), text.end(), [&](char ch) { return takes_column(ch, escape_pending); }));
}

void Printer::break_line(int location) {
  line_ += "\r\n";
  column_ = 1;
  escape_pending_ = false;  // an ESC left open takes the CR as its command byte
  send(location);
}

void Printer::send(int location) {
  if (line_.empty()) return;
  const std::string line = std::move(line_);
  line_.clear();
  if (const int error = sink_.write(line)) throw PrinterFault(error, location, sink_.fault_cause());
}

}  // namespace basrt
