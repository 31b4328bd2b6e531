/*
 * Draws VSWR and return loss against frequency as two graphs, one above the other, on a shared
 * frequency axis. vswr_plot first gathers a load curve and a network curve, from the band when the
 * report has one and otherwise from the design points. The curves' values fix the axis limits, and
 * these are stored in the drawing's areas, which the helpers for axes and design marks read back.
 * The areas must therefore be in place before any of those helpers runs. Frames and grids are
 * added first, then the load, the network and the marks.
 */
#include "zdesign/plots/vswr_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zdesign/plots/plot_style.h"

namespace zdesign::plots {

namespace {

using basrt::Drawing;
using basrt::DrawPoint;
using basrt::PlotArea;
using basrt::TextAlign;
using basrt::TextStyle;

constexpr double kWidth = 800;
constexpr double kHeight = 680;
constexpr double kLeft = 84;
constexpr double kRight = 772;

// One curve: the quality at each of its frequencies, in order.
struct Sample {
  double mhz;
  rf::Quality q;
};
using Curve = std::vector<Sample>;

Curve curve_of(const std::vector<rf::BandPoint>& band, double z0) {
  Curve c;
  for (const rf::BandPoint& p : band) {
    // A frequency without an impedance breaks the line.
    rf::Quality none;
    none.vswr = NAN;
    none.return_loss_db = NAN;
    // NaN is put in both plotted fields, as either graph would otherwise draw a value that was
    // never computed.
    c.push_back({p.freq_mhz, p.z ? rf::quality_of(*p.z, z0) : none});
  }
  return c;
}

// Without a band, the design frequencies in order of frequency.
Curve design_curve(const rf::DesignReport& r, bool load) {
  const double z0 = rf::quality_z0(r.z0);
  Curve c;
  for (const rf::DesignPoint& p : r.points)
    c.push_back({p.freq_mhz, load ? rf::quality_of(p.load, z0) : p.quality});
  // The line joins samples in list order, so unsorted design frequencies would make it run back
  // and forth. The stable sort leaves samples of equal frequency in the report's order.
  std::stable_sort(
      c.begin(), c.end(), [](const Sample& a, const Sample& b) { return a.mhz < b.mhz; });
  return c;
}

// The highest finite value of `pick` over the curves, within [floor, cap].
template <class Pick>
double top_of(const std::vector<const Curve*>& curves, Pick pick, double floor, double cap) {
  double top = floor;
  for (const Curve* c : curves) {
    for (const Sample& s : *c) {
      const double v = pick(s.q);
      // An infinite VSWR from total reflection, or the NaN of a gap, has no say in the scale. With
      // floor 2 and cap 10, a highest value of 1.3 gives 2 and one of 14 gives 10; curves with no
      // finite value give the floor.
      if (std::isfinite(v)) top = std::max(top, std::min(v, cap));
    }
  }
  return top;
}

// `v` rounded up to a whole step of the ticks from 0 to it.
double ticks_top(double v) {
  // For 3.3 the step is 0.5, and 6.6 steps round up to 7, so the axis ends at 3.5. The small
  // subtraction keeps a value already on a tick from gaining another step through rounding. `v`
  // must be above 0, which the floors given to top_of ensure.
  const double step = ticks_between(0, v).step;
  return std::ceil(v / step - 1e-9) * step;
}

// The frequency axis: the band's, else the design frequencies', widened when it is one frequency.
std::pair<double, double> frequency_span(const Curve& c) {
  // The curve must hold at least one sample, since the search starts from its first.
  double low = c.front().mhz, high = c.front().mhz;
  for (const Sample& s : c) {
    low = std::min(low, s.mhz);
    high = std::max(high, s.mhz);
  }
  if (high > low) return {low, high};
  // An axis of no width would have no ticks and no scale. A single 146 MHz is widened by 5 percent
  // each way, to 138.7 and 153.3; the 0.001 still gives some width at or near zero.
  const double pad = std::max(std::fabs(low) * 0.05, 0.001);
  return {low - pad, high + pad};
}

void add_text(Drawing& d, std::size_t area, DrawPoint at, std::string text, TextAlign align,
              double size = 12, basrt::Rgb colour = kInk) {
  TextStyle style;
  style.size = size;
  style.align = align;
  style.colour = colour;
  basrt::add_text(d, area, at, std::move(text), style);
}

void add_line(Drawing& d, std::size_t area, std::vector<DrawPoint> points, basrt::Rgb colour,
              double width, std::vector<double> dash = {}) {
  basrt::add_line(d, area, std::move(points), {colour, width, std::move(dash)});
}

void add_marker(Drawing& d, std::size_t area, DrawPoint at) {
  d.add(basrt::draw::Marker{area, at, basrt::MarkerShape::kDot, 8, kNetwork});
}

// The grid, frame, ticks and axis title of `area`.
void add_axes(Drawing& d, std::size_t area, const std::string& y_title, bool x_numbers) {
  // The limits come from the drawing itself, so the grid and the curves added to this area share
  // one scale.
  const PlotArea& a = d.areas[area];
  const Ticks xs = ticks_between(a.x_min, a.x_max);
  const Ticks ys = ticks_between(a.y_min, a.y_max);
  for (const double x : xs.at) add_line(d, area, {{x, a.y_min}, {x, a.y_max}}, kGrid, 1);
  for (const double y : ys.at) add_line(d, area, {{a.x_min, y}, {a.x_max, y}}, kGrid, 1);
  add_line(d,
           area,
           {{a.x_min, a.y_min},
            {a.x_max, a.y_min},
            {a.x_max, a.y_max},
            {a.x_min, a.y_max},
            {a.x_min, a.y_min}},
           kInk,
           1.2);
  // One style serves both axes: the y numbers end 7 to the left of the frame, then the offsets are
  // reset to centre the x numbers below it.
  TextStyle tick;
  tick.size = 12;
  tick.align = TextAlign::kEnd;
  tick.dx = -7;
  tick.dy = 4;
  for (const double y : ys.at) basrt::add_text(d, area, {a.x_min, y}, tick_text(y, ys.step), tick);
  // Only the lower graph asks for these numbers, as both graphs have the same frequency limits and
  // ticks.
  if (x_numbers) {
    tick.align = TextAlign::kCentre;
    tick.dx = 0;
    tick.dy = 18;
    for (const double x : xs.at)
      basrt::add_text(d, area, {x, a.y_min}, tick_text(x, xs.step), tick);
  }
  TextStyle title;
  title.align = TextAlign::kCentre;
  title.vertical = true;
  // The title is placed in page coordinates, halfway down the area: for the VSWR graph from 110 to
  // 330 that is 220.
  basrt::add_text(d, basrt::kPageArea, {24, (a.top + a.bottom) / 2}, y_title, title);
}

template <class Pick>
std::vector<DrawPoint> points_of(const Curve& c, Pick pick) {
  std::vector<DrawPoint> points;
  // Every sample gives a point, NaN included, so a gap in the curve survives into the line.
  for (const Sample& s : c) points.push_back({s.mhz, pick(s.q)});
  return points;
}

double vswr_of(const rf::Quality& q) {
  return q.vswr;
}
double return_loss_of(const rf::Quality& q) {
  return q.return_loss_db;
}

// The worst VSWR as the title names it.
std::string worst_line(const rf::DesignReport& r) {
  // The band's worst value is preferred, as it can lie between design frequencies. If the band
  // yields none, the worst design point is named instead, and a report without points gives an
  // empty line.
  if (r.band_quality && r.band_quality->worst_vswr) {
    return "WORST VSWR " + vswr_text(*r.band_quality->worst_vswr) + " AT " +
           mhz_text(r.band_quality->worst_at_mhz) + " MHZ, IN THE BAND OF THE DESIGN FREQUENCIES";
  }
  const rf::DesignPoint* w = worst_point(r);
  if (w == nullptr) return "";
  return "WORST VSWR " + vswr_text(w->quality.vswr) + " AT " + mhz_text(w->freq_mhz) +
         " MHZ, OF THE DESIGN FREQUENCIES";
}

void add_design_marks(Drawing& d, const rf::DesignReport& r) {
  for (const rf::DesignPoint& p : r.points) {
    for (const std::size_t area : {kVswrArea, kReturnLossArea}) {
      const PlotArea& a = d.areas[area];
      add_line(d, area, {{p.freq_mhz, a.y_min}, {p.freq_mhz, a.y_max}}, kInk, 0.8, {2, 3});
      // The marks take the quality stored with each design point, not a value read off the band
      // curve.
      const DrawPoint at{p.freq_mhz, area == kVswrArea ? p.quality.vswr : p.quality.return_loss_db};
      // A value off the axis (a return loss of a near-perfect match) keeps only its line.
      if (at.y >= a.y_min && at.y <= a.y_max) add_marker(d, area, at);
    }
  }
}

void add_legend(Drawing& d, double y) {
  add_line(d, 0, {{kLeft, y - 4}, {kLeft + 30, y - 4}}, kNetwork, 2.2);
  add_text(d, 0, {kLeft + 36, y}, "THROUGH THE NETWORK", TextAlign::kStart);
  add_line(d, 0, {{kLeft + 240, y - 4}, {kLeft + 270, y - 4}}, kLoad, 1.5, {7, 4});
  add_text(d, 0, {kLeft + 276, y}, "THE LOAD ALONE", TextAlign::kStart);
  add_marker(d, basrt::kPageArea, {kLeft + 450, y - 4});
  add_text(d, 0, {kLeft + 460, y}, "A DESIGN FREQUENCY", TextAlign::kStart);
}

std::string ranges_text(const std::vector<rf::FrequencyRange>& ranges) {
  if (ranges.empty()) return "NONE";
  std::string text;
  for (const rf::FrequencyRange& g : ranges) {
    // The separator goes before every range but the first, and the unit is written once at the
    // end, as in "144.000 TO 146.000, 147.000 TO 148.000 MHZ".
    if (!text.empty()) text += ", ";
    text += mhz_text(g.low_mhz) + " TO " + mhz_text(g.high_mhz);
  }
  return text + " MHZ";
}

}  // namespace

basrt::Drawing vswr_plot(const rf::DesignReport& r) {
  const double z0 = rf::quality_z0(r.z0);
  const bool banded = !r.band_network.empty();
  // Both curves are chosen by the same flag, so band samples are never set against design points.
  const Curve load = banded ? curve_of(r.band_load, z0) : design_curve(r, true);
  const Curve network = banded ? curve_of(r.band_network, z0) : design_curve(r, false);
  const std::vector<const Curve*> both{&load, &network};
  Drawing d;
  d.width = kWidth;
  d.height = kHeight;
  d.areas.push_back(basrt::page_area(kWidth, kHeight));
  // The network curve alone sets the frequency limits, for the load curve as well.
  const auto [low, high] = frequency_span(network);
  const double vswr_top = top_of(both, vswr_of, 2, 10);
  const double rl_top = top_of(both, return_loss_of, 20, 60);
  // Areas are addressed by their position: the page was added first, then come VSWR and return
  // loss, and this order must agree with kVswrArea and kReturnLossArea. The VSWR axis starts at 1,
  // the value of a perfect match, and the return loss axis at 0, total reflection.
  d.areas.push_back({kLeft, 110, kRight, 330, low, high, 1, ticks_top(vswr_top)});
  d.areas.push_back({kLeft, 360, kRight, 560, low, high, 0, ticks_top(rl_top)});
  add_text(d, 0, {kWidth / 2, 31}, "VSWR AND RETURN LOSS", TextAlign::kCentre, 17);
  add_text(d, 0, {kWidth / 2, 52}, network_line(r), TextAlign::kCentre, 13);
  add_text(d, 0, {kWidth / 2, 73}, worst_line(r), TextAlign::kCentre, 13, kWorst);
  add_legend(d, 97);
  add_axes(d, kVswrArea, "VSWR", false);
  add_axes(d, kReturnLossArea, "RETURN LOSS (DB)", true);
  add_text(d, 0, {(kLeft + kRight) / 2, 600}, "FREQUENCY (MHZ)", TextAlign::kCentre, 13);
  // The load's dashed curves are added before the network's, so the network's stay on top where
  // the two meet.
  add_line(d, kVswrArea, points_of(load, vswr_of), kLoad, 1.5, {7, 4});
  add_line(d, kReturnLossArea, points_of(load, return_loss_of), kLoad, 1.5, {7, 4});
  add_line(d, kVswrArea, points_of(network, vswr_of), kNetwork, 2.2);
  add_line(d, kReturnLossArea, points_of(network, return_loss_of), kNetwork, 2.2);
  add_design_marks(d, r);
  // The ranges come from the band's quality, so a report without it ends at the axis title.
  if (r.band_quality) {
    add_text(d,
             0,
             {kLeft, 630},
             "VSWR UP TO 2: " + ranges_text(r.band_quality->within_2),
             TextAlign::kStart);
    add_text(d,
             0,
             {kLeft, 650},
             "VSWR UP TO 1.5: " + ranges_text(r.band_quality->within_1_5),
             TextAlign::kStart);
  }
  return d;
}

}  // namespace zdesign::plots
