// The plot files of the design (--plot, --chart): after the load entry and every keep the
// drawing of the design report is written whole as SVG or PNG; a failed write ends the run with
// the status of a failed output file, the previous version kept.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "common/devices/graph_file.h"
#include "rf/design_report.h"

namespace zdesign::plots {

using DrawReport = basrt::Drawing (*)(const rf::DesignReport&);

class PlotFile : public rf::DesignObserver {
 public:
  PlotFile(std::string path, std::string target, basrt::GraphFormat format, DrawReport draw)
      : path_(std::move(path)), target_(std::move(target)), format_(format), draw_(draw) {}

  void design_reported(const rf::DesignReport& report) override;

 private:
  std::string path_;    // as given, named in a failure
  std::string target_;  // where it is written
  basrt::GraphFormat format_;
  DrawReport draw_;
};

// The file of `option` named `path`, drawn by `draw`; nullptr after saying on `err` why it cannot
// be kept (not .svg or .png, a place that cannot be written, cairo or the font missing).
std::shared_ptr<PlotFile> bind_plot_file(const std::string& option, const std::string& path,
                                         DrawReport draw, std::ostream& err);

}  // namespace zdesign::plots
