// A drawing made apart from any device: the operations of a canvas (colours, pens, paths, text,
// markers) in the order a renderer makes them, each placed in the units of a plot area (a
// rectangle of the page with the ranges of x and y it shows, y upwards), so that a program says
// what a plot holds in its own units and a renderer (cairo's files, the page's canvas) only turns
// the areas into its own coordinates. The page is measured in pixels, y downwards.
//
// Where a place depends on how wide a text is, the drawing says how (an alignment, a box that
// fits its texts, a label that takes the first corner it fits in) and the renderer measures the
// text with its own font. The drawing is plain data and goes to JSON and back whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

// A rectangle of the page and the plot units across it; the page itself (`page`) takes its
// units as pixels unchanged.
struct PlotArea {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
  double x_min = 0;
  double x_max = 1;
  double y_min = 0;
  double y_max = 1;
  bool page = false;

  double page_x(double x) const {
    return page ? x : left + (x - x_min) / (x_max - x_min) * (right - left);
  }
  double page_y(double y) const {
    return page ? y : bottom - (y - y_min) / (y_max - y_min) * (bottom - top);
  }
};

// The page itself as an area: plot units are the page's pixels, y downwards.
PlotArea page_area(double width, double height);

enum class TextAlign { kStart, kCentre, kEnd };

// The corner of a point a label takes.
enum class LabelPlace { kAboveLeft, kAboveRight, kBelowLeft, kBelowRight };

enum class MarkerShape { kRing, kDot, kSquare };

// The operations. Positions are in the units of `area` (an index into Drawing::areas); lengths
// (widths, radii, offsets) are pixels.
namespace draw {

struct SetColour {
  Rgb colour;
};
struct SetLineWidth {
  double width = 1;
};
struct SetDash {
  std::vector<double> dash;  // pixels on, off, ...; empty for a solid line
};
struct SetFontSize {
  double size = 13;
};
struct MoveTo {
  std::size_t area = 0;
  DrawPoint at;
};
struct LineTo {
  std::size_t area = 0;
  DrawPoint at;
};
// Moves to the first point and lines to the next ones, moving again after a point that is not
// finite (the line breaks there).
struct Polyline {
  std::size_t area = 0;
  std::vector<DrawPoint> points;
};
// A rectangle from `at` of width x height pixels; with `fit`, wider by the widest of those texts
// at the font size in use, moved left by all (kEnd) or half (kCentre) of that.
struct Rectangle {
  std::size_t area = 0;
  DrawPoint at;
  double width = 0;
  double height = 0;
  std::vector<std::string> fit;
  TextAlign align = TextAlign::kStart;
};
// An arc about `centre` from angle `from` to `to` (radians, clockwise on the page).
struct Arc {
  std::size_t area = 0;
  DrawPoint centre;
  double radius = 1;
  double from = 0;
  double to = 0;
};
// The next arc starts a piece of its own rather than joining the current point with a line.
struct NewSubPath {};
struct ClosePath {};
struct Stroke {};
struct Fill {};
struct FillPreserve {};  // fills and keeps the path for a stroke
struct Clip {};
struct Save {};
struct Restore {};
struct Translate {
  std::size_t area = 0;
  DrawPoint to;  // the new origin
};
struct Rotate {
  double angle = 0;  // radians, clockwise on the page
};
// Text at the font size in use, its baseline at `at`, its start, middle or end there. In cairo the
// text's move is part of the path being made (it draws nothing when the path is stroked).
struct Text {
  std::size_t area = 0;
  DrawPoint at;
  std::string text;
  TextAlign align = TextAlign::kStart;
};
// Lines of text beside the page point `at`, `gap` pixels off each way, on a box of `paper`: in
// the corner `place` asks for when the lines fit inside `within` less `margin`, else across from
// it, else beside it, else above or below it, else where asked. `size` is the font size in use.
// With W the widest line and H = line x their count, a corner fits when x -/+ (gap + W) and
// y -/+ (gap + H) lie inside; the first baseline is y - gap - H + size above, y + gap + size
// below; the box is W + 6 by H + 2 from (x + gap - 3 or x - gap - 3 - W, baseline - size - 1);
// the lines start at x + gap on the right and end at x - gap on the left.
struct Label {
  DrawPoint at;
  std::vector<std::string> lines;
  LabelPlace place = LabelPlace::kAboveRight;
  double left = 0, top = 0, right = 0, bottom = 0;  // `within`, page pixels
  double size = 13;
  double line = 17;  // between baselines
  double gap = 12;
  double margin = 4;
  Rgb paper{1, 1, 1};
  Rgb ink;
};
// A marker of `size` pixels across centred on `at`, in its colour, leaving the pen as it was.
struct Marker {
  std::size_t area = 0;
  DrawPoint at;
  MarkerShape shape = MarkerShape::kDot;
  double size = 7;
  Rgb colour;
};

using Op = std::variant<SetColour, SetLineWidth, SetDash, SetFontSize, MoveTo, LineTo, Polyline,
                        Rectangle, Arc, NewSubPath, ClosePath, Stroke, Fill, FillPreserve, Clip,
                        Save, Restore, Translate, Rotate, Text, Label, Marker>;

}  // namespace draw

// The area of the page itself, first in every drawing.
inline constexpr std::size_t kPageArea = 0;

// The page, white, and what is drawn on it in order (the later on top).
struct Drawing {
  double width = 800;
  double height = 600;
  std::vector<PlotArea> areas;  // operations name theirs by index; the page's first
  std::vector<draw::Op> ops;

  // One call for every kind of operation, so that the list's code is made once.
  void add(draw::Op op) { ops.push_back(std::move(op)); }

  // Every operation of type Op, in order.
  template <class Op>
  std::vector<const Op*> all() const {
    std::vector<const Op*> found;
    for (const draw::Op& op : ops) {
      if (const Op* o = std::get_if<Op>(&op)) found.push_back(o);
    }
    return found;
  }
};

// What several plots draw the same way, as operations.

struct Stroke {
  Rgb colour;
  double width = 1;          // pixels
  std::vector<double> dash;  // pixels on, off, ...; empty for a solid line
};

// The colour, width and dash of `stroke`.
void set_stroke(Drawing& d, const Stroke& stroke);

// A line through `points` of `area` in `stroke`, clipped to the area when `clip`; the pen is as
// it was after it.
void add_line(Drawing& d, std::size_t area, std::vector<DrawPoint> points, const Stroke& stroke,
              bool clip = true);

// Text placed at `at` of `area` moved by dx, dy pixels, read upwards when `vertical`, on a white
// box when `on_white`; the pen is as it was after it.
struct TextStyle {
  double size = 13;
  TextAlign align = TextAlign::kStart;
  Rgb colour;
  double dx = 0;
  double dy = 0;
  bool vertical = false;
  bool on_white = false;
};
void add_text(Drawing& d, std::size_t area, DrawPoint at, std::string text, const TextStyle& style);

// The drawing as one JSON object: {"width", "height", "areas": [{field: value}], "ops": [{"op":
// name, field: value}]}, each operation named in snake case ("set_colour", "fill_preserve") and
// its fields by their names above; a point is [x, y], a colour [r, g, b] from 0 to 1, an
// alignment, place or shape its name in snake case ("centre", "above_left"), a number that is
// not finite null. Numbers go out to the last bit. And back: nullopt when the text is not such a
// drawing (an operation naming an area it does not have among them).
std::string drawing_json(const Drawing& d);
std::optional<Drawing> drawing_from_json(std::string_view json);

}  // namespace basrt
