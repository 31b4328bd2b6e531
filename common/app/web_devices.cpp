// The devices of the WebAssembly build: in a page the page's canvas and keyboard
// (common/frontend/web), and under node, where the comparisons with the native build run, a
// scripted keyboard on standard input with no display, as natively with a pipe.
#include <emscripten.h>

#include <iostream>
#include <vector>

#include "common/app/devices.h"
#include "common/devices/file_printer.h"
#include "common/devices/pdf_printer.h"
#include "common/frontend/web/page_frontend.h"

namespace basrt {

namespace {

// One printer feeding several sinks the same lines: in the page the .prn file, a PDF on each
// sheet (the page's setting picks the one it offers, at any time) and the printer panel.
class PrinterTee : public PrinterSink {
 public:
  explicit PrinterTee(std::vector<std::unique_ptr<PrinterSink>> sinks) : sinks_(std::move(sinks)) {}

  int write(std::string_view bytes) override {
    for (const auto& sink : sinks_) {
      if (const int error = sink->write(bytes)) return fault(error, sink->fault_cause());
    }
    return 0;
  }

 private:
  std::vector<std::unique_ptr<PrinterSink>> sinks_;
};

// "zdesign.prn" -> "zdesign-a4.pdf".
std::string pdf_beside(const std::string& path, const char* sheet) {
  const auto dot = path.rfind('.');
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "-" + sheet + ".pdf";
}

}  // namespace

Devices open_devices(bool realtime, GraphicsChoice) {
  Devices d;
  if (web::in_page()) {
    d.frontend = web::make_page_frontend();
    return d;
  }
  d.source = make_fd_source(0);
  ScriptedOptions s;
  s.realtime = realtime;
  s.final_screen = &std::cout;
  d.frontend = std::make_unique<ScriptedFrontend>(*d.source, s);
  return d;
}

// The page shows them in its notice line (and they come again with the messages after the end).
void say_before_the_first_screen(const std::string& words) {
  if (web::in_page()) web::say(words);
}

std::unique_ptr<PrinterSink> open_printer(const std::string& path, std::optional<Paper> paper) {
  if (!web::in_page() || is_pdf_path(path)) return printer_for_path(path, paper);
  std::vector<std::unique_ptr<PrinterSink>> sinks;
  sinks.push_back(make_file_printer(path));
  sinks.push_back(make_pdf_printer(pdf_beside(path, "a4"), Paper::a4));
  sinks.push_back(make_pdf_printer(pdf_beside(path, "letter"), Paper::letter));
  sinks.push_back(web::make_page_printer_panel());
  return std::make_unique<PrinterTee>(std::move(sinks));
}

}  // namespace basrt
