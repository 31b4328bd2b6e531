// The graph's drawing. Page coordinates are pixels of a 800 x 600 page, y downwards; the graph's
// units become page coordinates only through the plotting area.
#include "common/devices/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace basrt {

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 600;
constexpr double kLeft = 84;            // the y axis
constexpr double kRight = kWidth - 28;  // the end of the x axis
constexpr double kTitleLine = 21;       // between title lines
constexpr double kNoteLine = 17;        // between note lines
constexpr double kTopScaleRoom = 58;    // above the plotting area for the top scale
constexpr double kBottomRoom = 58;      // below the plotting area for the x axis
constexpr double kFirstTitleSize = 17;
constexpr double kTextSize = 13;
constexpr double kTickSize = 12;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kGrid{0.85, 0.85, 0.85};
constexpr Rgb kCurveColour{0.05, 0.25, 0.65};
constexpr Rgb kReferenceColour{0.4, 0.4, 0.4};
constexpr Rgb kLevelColour{0.75, 0.1, 0.1};

// The drawing being made, with the page's and the plotting area's calls by their canvas names.
struct Pen {
  Drawing& d;
  const PlotArea& f;  // the plotting area

  void colour(Rgb c) { d.add(draw::SetColour{c}); }
  void line_width(double w) { d.add(draw::SetLineWidth{w}); }
  void dash(std::vector<double> on_off) { d.add(draw::SetDash{std::move(on_off)}); }
  void font_size(double s) { d.add(draw::SetFontSize{s}); }
  void move_to(double x, double y) { d.add(draw::MoveTo{kPageArea, {x, y}}); }
  void line_to(double x, double y) { d.add(draw::LineTo{kPageArea, {x, y}}); }
  void rectangle(double x, double y, double w, double h) {
    d.add(draw::Rectangle{kPageArea, {x, y}, w, h, {}, TextAlign::kStart});
  }
  void frame() { rectangle(f.left, f.top, f.right - f.left, f.bottom - f.top); }
  void arc(double x, double y, double r) { d.add(draw::Arc{kPageArea, {x, y}, r, 0, 2 * M_PI}); }
  void text(const std::string& t, double x, double y, TextAlign align) {
    d.add(draw::Text{kPageArea, {x, y}, t, align});
  }
  void stroke() { d.add(draw::Stroke{}); }
  void fill() { d.add(draw::Fill{}); }
};

// The plotting area on the page and the graph's units in it.
PlotArea frame_of(const Graph& g) {
  PlotArea f;
  const double title_room =
      14 + kTitleLine * static_cast<double>(std::max<size_t>(g.title.size(), 1));
  f.top = title_room + (g.x_top ? kTopScaleRoom : 12);
  f.bottom = kHeight - kBottomRoom - kNoteLine * static_cast<double>(g.notes.size()) - 6;
  f.left = kLeft;
  f.right = kRight;
  f.x_min = g.x.min;
  f.x_max = g.x.max;
  f.y_min = g.y.min;
  f.y_max = g.y.max;
  return f;
}

// The values min, min + step, ... up to max, counted rather than added up so that they do not
// drift.
std::vector<double> ticks_of(const GraphAxis& a) {
  std::vector<double> ticks;
  if (!(a.step > 0) || !(a.max > a.min)) return ticks;
  const long count = std::lround(std::floor((a.max - a.min) / a.step + 1e-9));
  for (long k = 0; k <= count && k <= 1000; ++k)
    ticks.push_back(a.min + a.step * static_cast<double>(k));
  return ticks;
}

void draw_title(Pen& p, const Graph& g) {
  p.colour(kBlack);
  double y = 14 + kFirstTitleSize;
  for (size_t i = 0; i < g.title.size(); ++i) {
    p.font_size(i == 0 ? kFirstTitleSize : kTextSize);
    p.text(g.title[i], kWidth / 2, y, TextAlign::kCentre);
    y += kTitleLine;
  }
}

void draw_grid(Pen& p, const Graph& g) {
  const PlotArea& f = p.f;
  p.colour(kGrid);
  p.line_width(1);
  for (const double v : ticks_of(g.x)) {
    p.move_to(f.page_x(v), f.top);
    p.line_to(f.page_x(v), f.bottom);
  }
  for (const double v : ticks_of(g.y)) {
    p.move_to(f.left, f.page_y(v));
    p.line_to(f.right, f.page_y(v));
  }
  p.stroke();
}

void draw_axes(Pen& p, const Graph& g) {
  const PlotArea& f = p.f;
  p.colour(kBlack);
  p.line_width(1.2);
  p.frame();
  p.stroke();
  p.line_width(1);
  p.font_size(kTickSize);
  // The numbers' moves fall inside the ticks' path, as the canvas has them.
  for (const double v : ticks_of(g.x)) {
    p.move_to(f.page_x(v), f.bottom);
    p.line_to(f.page_x(v), f.bottom + 5);
    p.text(tick_text(v, g.x.step), f.page_x(v), f.bottom + 19, TextAlign::kCentre);
  }
  for (const double v : ticks_of(g.y)) {
    p.move_to(f.left - 5, f.page_y(v));
    p.line_to(f.left, f.page_y(v));
    p.text(tick_text(v, g.y.step), f.left - 8, f.page_y(v) + 4, TextAlign::kEnd);
  }
  p.stroke();
  p.font_size(kTextSize);
  p.text(g.x.title, (f.left + f.right) / 2, f.bottom + 40, TextAlign::kCentre);
  p.d.add(draw::Save{});
  p.d.add(draw::Translate{kPageArea, {22, (f.top + f.bottom) / 2}});
  p.d.add(draw::Rotate{-M_PI / 2});
  p.text(g.y.title, 0, 0, TextAlign::kCentre);
  p.d.add(draw::Restore{});
}

// The second scale: ticks above the plotting area at the multiples of its step.
void draw_top_scale(Pen& p, const GraphScale& s) {
  const PlotArea& f = p.f;
  if (!(s.factor > 0) || !(s.step > 0)) return;
  p.colour(kBlack);
  p.line_width(1);
  p.font_size(kTickSize);
  const long first = std::lround(std::ceil(s.factor * f.x_min / s.step - 1e-9));
  const long last = std::lround(std::floor(s.factor * f.x_max / s.step + 1e-9));
  for (long k = first; k <= last && k - first <= 1000; ++k) {
    const double value = s.step * static_cast<double>(k);
    const double x = f.page_x(value / s.factor);
    p.move_to(x, f.top);
    p.line_to(x, f.top - 5);
    p.text(tick_text(value, s.step), x, f.top - 9, TextAlign::kCentre);
  }
  p.stroke();
  p.font_size(kTextSize);
  p.text(s.title, (f.left + f.right) / 2, f.top - 30, TextAlign::kCentre);
}

void set_pen(Pen& p, GraphPen pen) {
  switch (pen) {
    case GraphPen::kCurve:
      set_stroke(p.d, {kCurveColour, 2.2, {}});
      break;
    case GraphPen::kReference:
      set_stroke(p.d, {kReferenceColour, 1.5, {7, 4}});
      break;
    case GraphPen::kLevel:
      set_stroke(p.d, {kLevelColour, 1.8, {}});
      break;
    case GraphPen::kConnection:
      set_stroke(p.d, {kBlack, 1.2, {1.5, 3}});
      break;
  }
}

bool finite_point(const GraphPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The line, broken where a point is not a finite number; clipped to the plotting area.
void draw_line(Pen& p, const GraphLine& line) {
  p.d.add(draw::Save{});
  p.frame();
  p.d.add(draw::Clip{});
  set_pen(p, line.pen);
  draw::Polyline curve{kGraphArea, {}};
  for (const GraphPoint& q : line.points) curve.points.push_back({q.x, q.y});
  p.d.add(std::move(curve));
  p.stroke();
  if (line.dots) {
    for (const GraphPoint& q : line.points) {
      if (!finite_point(q)) continue;
      p.d.add(draw::NewSubPath{});
      p.d.add(draw::Arc{kGraphArea, {q.x, q.y}, 3.6, 0, 2 * M_PI});
    }
    p.fill();
  }
  p.d.add(draw::Restore{});
}

double clamp(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

void draw_arrow(Pen& p, double x, double y, double length) {
  const double tip = x + length;
  const double head = length > 0 ? -8 : 8;
  p.move_to(x, y);
  p.line_to(tip, y);
  p.stroke();
  p.move_to(tip, y);
  p.line_to(tip + head, y - 5);
  p.line_to(tip + head, y + 5);
  p.d.add(draw::ClosePath{});
  p.fill();
}

// A mark and its label, the label on the side the mark asks for where it fits inside the
// plotting area, else across from it.
void draw_mark(Pen& p, const GraphMark& m) {
  const PlotArea& f = p.f;
  if (!finite_point(m.at)) return;
  const double x = clamp(f.page_x(m.at.x), f.left, f.right);
  const double y = clamp(f.page_y(m.at.y), f.top, f.bottom);
  p.colour(kBlack);
  p.dash({});
  p.line_width(1.6);
  if (m.kind == MarkKind::kPoint) {
    p.d.add(draw::NewSubPath{});
    p.arc(x, y, 6.5);
    p.stroke();
  } else {
    const double room = m.kind == MarkKind::kArrowLeft ? x - f.left - 2 : f.right - x - 2;
    const double length = std::max(12.0, std::min(56.0, room));
    draw_arrow(p, x, y, m.kind == MarkKind::kArrowLeft ? -length : length);
  }
  p.font_size(kTextSize);
  draw::Label label;
  label.at = {x, y};
  label.lines = m.label;
  label.place = m.place;
  label.left = f.left;
  label.top = f.top;
  label.right = f.right;
  label.bottom = f.bottom;
  label.size = kTextSize;
  label.line = kNoteLine;
  label.paper = kWhite;
  label.ink = kBlack;
  p.d.add(std::move(label));
}

// The legend in the upper left corner of the plotting area, on white: a curve that rises with
// the distance leaves that corner free. Its box is as wide as its widest entry.
void draw_legend(Pen& p, const Graph& g) {
  std::vector<const GraphLine*> entries;
  std::vector<std::string> words;
  for (const auto& line : g.lines) {
    if (line.legend.empty()) continue;
    entries.push_back(&line);
    words.push_back(line.legend);
  }
  if (entries.empty()) return;
  p.font_size(kTextSize);
  const double box_h = kNoteLine * static_cast<double>(entries.size()) + 10;
  const double left = p.f.left + 8;
  const double top = p.f.top + 8;
  p.colour(kWhite);
  p.d.add(draw::Rectangle{kPageArea, {left, top}, 58, box_h, words, TextAlign::kStart});
  p.d.add(draw::FillPreserve{});
  set_stroke(p.d, {kGrid, 1, {}});
  p.stroke();
  double y = top + 5 + kNoteLine / 2;
  for (const auto* e : entries) {
    set_pen(p, e->pen);
    p.move_to(left + 8, y);
    p.line_to(left + 40, y);
    p.stroke();
    if (e->dots) {
      p.arc(left + 24, y, 3.6);
      p.fill();
    }
    p.colour(kBlack);
    p.text(e->legend, left + 48, y + 4.5, TextAlign::kStart);
    y += kNoteLine;
  }
}

void draw_notes(Pen& p, const Graph& g) {
  p.colour(kBlack);
  p.font_size(kTextSize);
  double y = p.f.bottom + kBottomRoom + 4;
  for (const auto& note : g.notes) {
    p.text(note, p.f.left, y, TextAlign::kStart);
    y += kNoteLine;
  }
}

}  // namespace

std::string tick_text(double value, double step) {
  int decimals = 0;
  for (double s = step; decimals < 6 && std::fabs(s - std::round(s)) > 1e-9 * std::fabs(step);
       s *= 10) {
    ++decimals;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::strcmp(text, "-0") == 0 ? "0" : text;
}

Drawing graph_drawing(const Graph& g) {
  Drawing d;
  d.width = kWidth;
  d.height = kHeight;
  d.areas = {page_area(kWidth, kHeight), frame_of(g)};
  Pen p{d, d.areas[kGraphArea]};
  draw_title(p, g);
  draw_grid(p, g);
  for (const auto& line : g.lines) draw_line(p, line);
  for (const auto& mark : g.marks) draw_mark(p, mark);
  draw_legend(p, g);
  draw_axes(p, g);
  if (g.x_top) draw_top_scale(p, *g.x_top);
  draw_notes(p, g);
  return d;
}

}  // namespace basrt
