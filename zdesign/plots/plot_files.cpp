/*
 * Turns each design report that changes what is kept into a picture on disk. bind_plot_file
 * settles format, target and font once and hands back a PlotFile; design_reported then redraws the
 * whole picture through the stored draw function and replaces the target. A failure while binding
 * yields nullptr and a message, while a later one is thrown.
 */
#include "zdesign/plots/plot_files.h"

#include <ostream>

#include "common/app/app.h"
#include "common/devices/output_file.h"

namespace zdesign::plots {

void PlotFile::design_reported(const rf::DesignReport& report) {
  // The trial is shown on the screen and in a pane; the files follow what is kept.
  if (report.event != rf::DesignEvent::kLoadEntered && report.event != rf::DesignEvent::kKept)
    return;
  std::string why;
  const std::string bytes = basrt::render_drawing(draw_(report), format_, why);
  // Both steps report through `why`, so bytes from a failed rendering never reach the target.
  if (why.empty()) why = basrt::replace_output_file(target_, bytes);
  if (!why.empty()) {
    throw basrt::ProgramFault(
        basrt::kExitDeviceFault,
        "cannot write plot file '" + path_ + "': " + why + "; its previous version is kept");
  }
}

std::shared_ptr<PlotFile> bind_plot_file(const std::string& option, const std::string& path,
                                         DrawReport draw, std::ostream& err) {
  const auto format = basrt::graph_format_of(path);
  if (!format) {
    err << "zdesign: " << option << " takes a file name ending in .svg or .png, not '" << path
        << "'\n";
    return nullptr;
  }
  std::string why;
  const std::string target = basrt::output_file_target(path, why);
  if (target.empty()) {
    err << "zdesign: cannot write plot file '" << path << "': " << why << "\n";
    return nullptr;
  }
  // Asked while binding, so a missing font shows before the first drawing is due.
  if (const std::string font = basrt::graph_font_fault(); !font.empty()) {
    err << "zdesign: cannot draw plot file '" << path << "': " << font << "\n";
    return nullptr;
  }
  return std::make_shared<PlotFile>(path, target, *format, draw);
}

}  // namespace zdesign::plots
