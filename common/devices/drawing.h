// A drawing made apart from any device: paths, text and markers, each placed in the units of a
// plot area (a rectangle of the page with the ranges of x and y it shows, y upwards), so that a
// program says what a plot holds in its own units and a renderer (cairo's files here) only turns
// the areas into its own coordinates. The page is measured in pixels, y downwards.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace basrt {

struct DrawPoint {
  double x = 0;
  double y = 0;
};

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// A rectangle of the page and the plot units across it.
struct PlotArea {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
  double x_min = 0;
  double x_max = 1;
  double y_min = 0;
  double y_max = 1;

  double page_x(double x) const { return left + (x - x_min) / (x_max - x_min) * (right - left); }
  double page_y(double y) const { return bottom - (y - y_min) / (y_max - y_min) * (bottom - top); }
};

// The page itself as an area: plot units are the page's pixels, y downwards.
PlotArea page_area(double width, double height);

struct Stroke {
  Rgb colour;
  double width = 1;          // pixels
  std::vector<double> dash;  // pixels on, off, ...; empty for a solid line
};

// A line through the points in order, broken where a point is not finite; clipped to its area
// when `clip`.
struct DrawPath {
  std::size_t area = 0;
  std::vector<DrawPoint> points;
  Stroke stroke;
  bool clip = true;
};

enum class TextAlign { kStart, kCentre, kEnd };

// Text with its baseline at `at` (moved by dx, dy pixels), its start, middle or end there;
// `vertical` turns it to read upwards; `on_white` clears a box behind it.
struct DrawText {
  std::size_t area = 0;
  DrawPoint at;
  std::string text;
  double size = 13;
  TextAlign align = TextAlign::kStart;
  Rgb colour;
  double dx = 0;
  double dy = 0;
  bool vertical = false;
  bool on_white = false;
};

enum class MarkerShape { kRing, kDot, kSquare };

// A marker of `size` pixels across, centred on `at`.
struct DrawMarker {
  std::size_t area = 0;
  DrawPoint at;
  MarkerShape shape = MarkerShape::kDot;
  double size = 7;
  Rgb colour;
};

// The page, white, and what is drawn on it in the order it was added (the later on top).
struct Drawing {
  double width = 800;
  double height = 600;
  std::vector<PlotArea> areas;  // items name theirs by index
  std::vector<DrawPath> paths;
  std::vector<DrawText> texts;
  std::vector<DrawMarker> markers;

  enum class Kind { kPath, kText, kMarker };
  struct Item {
    Kind kind;
    std::size_t index;  // in paths, texts or markers
  };
  std::vector<Item> order;

  void add(DrawPath p) {
    order.push_back({Kind::kPath, paths.size()});
    paths.push_back(std::move(p));
  }
  void add(DrawText t) {
    order.push_back({Kind::kText, texts.size()});
    texts.push_back(std::move(t));
  }
  void add(DrawMarker m) {
    order.push_back({Kind::kMarker, markers.size()});
    markers.push_back(std::move(m));
  }
};

}  // namespace basrt
