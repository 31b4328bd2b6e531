// The printer: a byte stream with its own column. The Printer keeps the column rules, the line
// being printed and the state of a printer command; the bytes go to a PrinterSink (a file or a PDF
// among the devices, or memory in tests). A fault of the sink surfaces as PrinterFault with the
// classic error number: 27 out of paper, 24 time-out, 57 other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace basrt {

class PrinterFault : public std::runtime_error {
 public:
  PrinterFault(int error_number, int location, std::string cause = "");
  int error_number() const { return error_number_; }
  int location() const { return location_; }
  const std::string& cause() const { return cause_; }  // as the sink's fault_cause()

 private:
  int error_number_;
  int location_;
  std::string cause_;
};

// The classic printer error numbers.
inline constexpr int kPrinterOutOfPaper = 27;
inline constexpr int kPrinterTimeOut = 24;
inline constexpr int kPrinterOtherFault = 57;

// The error number of a device that failed with `err` (an errno): out of paper for a full device
// or quota (ENOSPC, EDQUOT), a time-out for ETIMEDOUT (a device that took nothing for the stall
// time), 57 for anything else.
int printer_error_for(int err);

// Where the printer's bytes go. `write` takes one whole line (or the remainder at the end) and
// returns 0, or the error number of the fault: 27 no room, 24 stalled, 57 anything else.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual int write(std::string_view bytes) = 0;

  // Called at least every 100 ms while the device takes nothing (a printer that stalls); it may
  // throw to stop the wait (the user ends the program), and the exception passes on. A sink that
  // never waits has no use for it.
  virtual void set_while_stalled(std::function<void()> /*hook*/) {}

  // The file of the last fault and what the system said about it ("rangecalc.prn: No such file
  // or directory"); empty when no fault has a cause to tell.
  const std::string& fault_cause() const { return fault_cause_; }

 protected:
  // Keeps the cause of a fault and returns its error number, for `write` to return.
  int fault(int error_number, std::string cause) {
    fault_cause_ = std::move(cause);
    return error_number;
  }

 private:
  std::string fault_cause_;
};

// Keeps every byte in memory; used by tests and by the in-process session helper.
class MemoryPrinterSink : public PrinterSink {
 public:
  int write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The printer port: its own column (1..80; 81 once column 80 is written), the bytes of the line
// not yet passed on, and whether the last byte was ESC. Every line end passes the line to the
// sink at once, so that what was printed before a fault or a crash is kept. `location` names the
// printing statement; a fault of the sink is reported at the statement whose bytes it refused.
class Printer {
 public:
  explicit Printer(PrinterSink& sink) : sink_(sink) {}
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Text at the printer's column; text that would pass column 80 gets a line end first, and a
  // text longer than a line breaks after every 80th column.
  void put(std::string_view text, int location);
  // Sends 13, 10 and passes the line to the sink.
  void end_line(int location);
  // Blanks up to column n (1..80); ends the line first when already past it.
  void tab(int column, int location);
  // Passes an unfinished line on (at the end of the program); a fault is reported at the last
  // statement that printed.
  void flush();

 private:
  int width_of(std::string_view text) const;  // the columns `text` takes
  void break_line(int location);
  void send(int location);

  PrinterSink& sink_;
  int column_ = 1;
  std::string line_;             // bytes of the line not yet passed to the sink
  bool escape_pending_ = false;  // the last byte was ESC
  int last_location_ = 0;        // the last printing statement, for a fault at the final flush
};

}  // namespace basrt
