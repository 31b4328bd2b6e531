/*
 * Builds lines and texts as runs of operations appended to a Drawing, each run between Save and
 * Restore so that its clip, origin and pen settings end with it.
 */
#include "common/devices/drawing.h"

#include <cmath>

namespace basrt {

// The y range runs from height down to 0, so that it agrees with y counted downwards.
PlotArea page_area(double width, double height) {
  PlotArea a{0, 0, width, height, 0, width, height, 0};
  a.page = true;
  return a;
}

void set_stroke(Drawing& d, const Stroke& stroke) {
  d.add(draw::SetColour{stroke.colour});
  d.add(draw::SetLineWidth{stroke.width});
  d.add(draw::SetDash{stroke.dash});
}

void add_line(Drawing& d, std::size_t area, std::vector<DrawPoint> points, const Stroke& stroke,
              bool clip) {
  d.add(draw::Save{});
  if (clip) {
    const PlotArea& a = d.areas.at(area);
    d.add(draw::Rectangle{
        kPageArea, {a.left, a.top}, a.right - a.left, a.bottom - a.top, {}, TextAlign::kStart});
    // Clip uses up the rectangle's path, so the polyline starts a fresh one.
    d.add(draw::Clip{});
  }
  set_stroke(d, stroke);
  d.add(draw::Polyline{area, std::move(points)});
  d.add(draw::Stroke{});
  d.add(draw::Restore{});
}

void add_text(Drawing& d, std::size_t area, DrawPoint at, std::string text,
              const TextStyle& style) {
  const PlotArea& a = d.areas.at(area);
  d.add(draw::Save{});
  // Moving before rotating keeps dx and dy in unrotated page pixels and turns the text about its
  // own anchor.
  d.add(draw::Translate{kPageArea, {a.page_x(at.x) + style.dx, a.page_y(at.y) + style.dy}});
  if (style.vertical) d.add(draw::Rotate{-M_PI / 2});
  d.add(draw::SetFontSize{style.size});
  if (style.on_white) {
    d.add(draw::SetColour{{1, 1, 1}});
    // At size 13 the box reaches from 13 above the baseline to 3.9 below, 2 pixels beyond the text
    // at each end.
    d.add(draw::Rectangle{kPageArea, {-2, -style.size}, 4, style.size * 1.3, {text}, style.align});
    d.add(draw::Fill{});
  }
  d.add(draw::SetColour{style.colour});
  d.add(draw::Text{kPageArea, {0, 0}, std::move(text), style.align});
  d.add(draw::Restore{});
}

}  // namespace basrt
