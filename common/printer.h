// The printer: a byte stream with its own column. The column rules live here, on the machine's
// printer column; the bytes go to a PrinterSink (a file, or memory in tests). A fault of the sink
// surfaces as PrinterFault with the classic error number: 27 out of paper, 24 time-out, 57 other.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace basrt {

class PrinterFault : public std::runtime_error {
 public:
  PrinterFault(int error_number, int location);
  int error_number() const { return error_number_; }
  int location() const { return location_; }

 private:
  int error_number_;
  int location_;
};

// Where the printer's bytes go. `write` takes one whole line (or the remainder at the end) and
// returns 0, or the error number of the fault: 27 no room, 24 stalled, 57 anything else.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual int write(std::string_view bytes) = 0;
};

// Keeps every byte in memory; used by tests and by the in-process session helper.
class MemoryPrinterSink : public PrinterSink {
 public:
  int write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Appends to a file, created with the first byte. A write that cannot complete within
// `stall_seconds` is a time-out (24); ENOSPC and EDQUOT are out of paper (27).
std::unique_ptr<PrinterSink> make_file_printer(std::string path, double stall_seconds = 10.0);

}  // namespace basrt
