// The page's build draws no graph files: it cannot open cairo, so a graph is refused there, and
// the renderer is left out of the site.
#include "common/devices/graph_file.h"

namespace basrt {

namespace {

constexpr const char* kNoCairo = "cannot load libcairo.so.2: the page has no cairo";

}  // namespace

std::string graph_font_fault() {
  return kNoCairo;
}

std::string render_drawing(const Drawing&, GraphFormat, std::string& why) {
  why = kNoCairo;
  return "";
}

}  // namespace basrt
