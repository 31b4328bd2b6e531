#include "common/devices/file_printer.h"

#include <functional>
#include <string_view>

#include "common/devices/append_file.h"

namespace basrt {

namespace {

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
    return fault(printer_error_for(error), file_.path() + ": " + file_.describe(error));
  }

 private:
  AppendFile file_;
};

}  // namespace

std::unique_ptr<PrinterSink> make_file_printer(std::string path, double stall_seconds) {
  return std::make_unique<FilePrinterSink>(std::move(path), stall_seconds);
}

}  // namespace basrt
