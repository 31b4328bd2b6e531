// A graph: lines, points and labelled marks over a linear x and y axis, with a second scale of
// x along the top. The program says what is drawn in its own units (plain data here); the graph
// decides where on the page it goes and how it looks, as a drawing of 800 x 600 pixels whose
// area 1 is the plotting area in the graph's units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/devices/drawing.h"

namespace basrt {

struct GraphPoint {
  double x = 0;
  double y = 0;
};

enum class GraphPen {
  kCurve,       // a strong solid line
  kReference,   // a thin dashed line, for what the curve is compared with
  kLevel,       // a solid line of the second colour
  kConnection,  // a thin dotted line, from a mark to an axis
};

// A line through `points` in order, clipped to the plotting area; `dots` marks every point.
struct GraphLine {
  std::vector<GraphPoint> points;
  GraphPen pen = GraphPen::kCurve;
  bool dots = false;
  std::string legend;  // its entry in the legend; "" for none
};

// What is drawn at a mark.
enum class MarkKind {
  kPoint,       // a ring at the point
  kArrowLeft,   // an arrow from the point to the left: what lies short of it
  kArrowRight,  // an arrow from the point to the right: what lies past it
};

struct GraphMark {
  GraphPoint at;
  MarkKind kind = MarkKind::kPoint;
  // The side of the mark its label takes, where it fits inside the plotting area (else the other
  // side across, or up and down).
  LabelPlace place = LabelPlace::kAboveRight;
  std::vector<std::string> label;  // one line each, on white
};

// An axis from `min` to `max` with a tick and its number every `step` from `min`.
struct GraphAxis {
  std::string title;
  double min = 0;
  double max = 1;
  double step = 1;
};

// A second scale along the top of the x axis: the same positions read in other units, scale
// value = factor * x, with a tick and its number at every multiple of `step` of the scale.
struct GraphScale {
  std::string title;
  double factor = 1;
  double step = 1;
};

struct Graph {
  std::vector<std::string> title;  // one line each, the first the largest
  GraphAxis x;
  GraphAxis y;
  std::optional<GraphScale> x_top;
  std::vector<GraphLine> lines;  // drawn in order, the later on top
  std::vector<GraphMark> marks;
  std::vector<std::string> notes;  // lines of text under the graph
};

// "" when the font can be loaded and drawn with, else what is wrong: checked at start-up by a
// program that will write graphs.
std::string graph_font_fault();

// The plotting area of the graph's drawing.
inline constexpr std::size_t kGraphArea = 1;

// A tick's number with as many decimals as the step needs: 20, 2.5, 0.25 ("0", not "-0").
std::string tick_text(double value, double step);

// The graph as a drawing.
Drawing graph_drawing(const Graph& graph);

}  // namespace basrt
