// The printer's file sink: opened on the first byte, appended to, every line written out at once
// so that nothing printed before a fault or a crash is lost.
#include "common/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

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
  return (err == ENOSPC || err == EDQUOT) ? kOutOfPaper : kOtherFault;
}

using Clock = std::chrono::steady_clock;

// Appends to a path. The descriptor is non-blocking so that a printer that stops taking bytes
// (a FIFO nobody reads) is noticed as a time-out instead of hanging the dialog.
class FilePrinterSink : public PrinterSink {
 public:
  FilePrinterSink(std::string path, double stall_seconds)
      : path_(std::move(path)),
        stall_(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(stall_seconds))) {}
  ~FilePrinterSink() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int write(std::string_view bytes) override {
    const auto deadline = Clock::now() + stall_;
    if (fd_ < 0) {
      if (const int error = open_until(deadline)) return error;
    }
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fault_of(errno);
      if (!wait_writable(deadline)) return stalled();
    }
    return 0;
  }

 private:
  int fault_of(int err) { return fault(error_number_for(err), path_ + ": " + std::strerror(err)); }
  int stalled() {
    std::ostringstream why;
    why << path_ << ": no byte taken for " << std::chrono::duration<double>(stall_).count()
        << " seconds";
    return fault(kTimeOut, why.str());
  }

  // A FIFO without a reader refuses a non-blocking open with ENXIO: keep trying until the
  // deadline, as a printer that is switched on late.
  int open_until(Clock::time_point deadline) {
    for (;;) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
      if (fd_ >= 0) return 0;
      if (errno == EINTR) continue;
      if (errno != ENXIO) return fault_of(errno);
      if (Clock::now() >= deadline) return stalled();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool wait_writable(Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLOUT, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return true;  // let write() report the error
    }
  }

  std::string path_;
  Clock::duration stall_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterSink> make_file_printer(std::string path, double stall_seconds) {
  return std::make_unique<FilePrinterSink>(std::move(path), stall_seconds);
}

}  // namespace basrt
