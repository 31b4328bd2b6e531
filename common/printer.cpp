// The printer's file sink: opened on the first byte, appended to, every line written out at once
// so that nothing printed before a fault or a crash is lost.
#include "common/printer.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/devices/append_file.h"

namespace basrt {

PrinterFault::PrinterFault(int error_number, int location, std::string cause)
    : std::runtime_error("printer fault " + std::to_string(error_number)),
      error_number_(error_number),
      location_(location),
      cause_(std::move(cause)) {}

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
  return static_cast<int>(std::count_if(text.begin(), text.end(),
                                        [&](char ch) { return takes_column(ch, escape_pending); }));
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

namespace {

constexpr int kOutOfPaper = 27;
constexpr int kTimeOut = 24;
constexpr int kOtherFault = 57;

int error_number_for(int err) {
  if (err == ETIMEDOUT) return kTimeOut;
  return (err == ENOSPC || err == EDQUOT) ? kOutOfPaper : kOtherFault;
}

// Appends to a path that may be a FIFO or a device: a printer that stops taking bytes is noticed
// as a time-out instead of hanging the dialog.
class FilePrinterSink : public PrinterSink {
 public:
  FilePrinterSink(std::string path, double stall_seconds) : file_(std::move(path), stall_seconds) {}

  void set_while_stalled(std::function<void()> hook) override {
    file_.set_while_stalled(std::move(hook));
  }

  int write(std::string_view bytes) override {
    const int error = file_.append(bytes);
    if (error == 0) return 0;
    return fault(error_number_for(error), file_.path() + ": " + file_.describe(error));
  }

 private:
  AppendFile file_;
};

}  // namespace

std::unique_ptr<PrinterSink> make_file_printer(std::string path, double stall_seconds) {
  return std::make_unique<FilePrinterSink>(std::move(path), stall_seconds);
}

}  // namespace basrt
