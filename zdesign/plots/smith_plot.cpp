/*
 * Builds the Smith chart as a list of lines, texts and markers in the reflection coefficient's
 * plane. Impedances in ohms pass through gamma_of, while the grid works with values already
 * divided by z0. smith_plot sets up the areas first, because everything added afterwards names its
 * area by index, and then goes from the grids through the band curves to the markers and the
 * legend. Values that fall outside the shown plane are left out of curves and markers alike.
 */
#include "zdesign/plots/smith_plot.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "zdesign/plots/plot_style.h"

namespace zdesign::plots {

namespace {

using basrt::Drawing;
using basrt::DrawPoint;
using basrt::TextAlign;
using basrt::TextStyle;

constexpr double kWidth = 800;
constexpr double kHeight = 900;
constexpr double kReach = 1.12;  // the plane shown each way, room for the rim's values

// The grid's values, normalised to z0, as charts print them.
constexpr double kResistances[] = {0.2, 0.5, 1, 2, 5};
constexpr double kReactances[] = {0.2, 0.5, 1, 2, 5};

DrawPoint point_of(std::complex<double> g) {
  return {g.real(), g.imag()};
}

std::complex<double> gamma_normalised(std::complex<double> z) {
  return (z - 1.0) / (z + 1.0);
}

void add_path(Drawing& d, std::vector<DrawPoint> points, basrt::Rgb colour, double width,
              std::vector<double> dash = {}) {
  basrt::add_line(d, kGammaArea, std::move(points), {colour, width, std::move(dash)}, false);
}

void add_label(Drawing& d, DrawPoint at, std::string text, double size, basrt::Rgb colour,
               double dx, double dy, TextAlign align = TextAlign::kCentre, bool on_white = false) {
  TextStyle style;
  style.size = size;
  style.align = align;
  style.colour = colour;
  style.dx = dx;
  style.dy = dy;
  style.on_white = on_white;
  basrt::add_text(d, kGammaArea, at, std::move(text), style);
}

// Steps by whole degrees from 0 to 360 inclusive, so the last point falls on the first and the
// line closes by itself.
std::vector<DrawPoint> circle(double cx, double cy, double radius) {
  std::vector<DrawPoint> points;
  for (int k = 0; k <= 360; ++k) {
    const double a = 2 * M_PI * k / 360;
    points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return points;
}

// The curve of constant resistance r (or, with `admittance`, constant conductance): Γ over every
// reactance, a whole circle inside the rim.
std::vector<DrawPoint> resistance_circle(double r, bool admittance) {
  // Swapping impedance for admittance negates Γ, which moves the centre to the other side of the
  // origin. For r = 1 the centre is 0.5 and the radius 0.5, a circle from 0 to 1 on the real axis;
  // as a conductance it runs from -1 to 0.
  const double sign = admittance ? -1 : 1;
  return circle(sign * r / (1 + r), 0, 1 / (1 + r));
}

// The arc of constant reactance x (susceptance with `admittance`) inside the rim: Γ as the
// resistance runs from 0 to a large value.
std::vector<DrawPoint> reactance_arc(double x, bool admittance) {
  std::vector<DrawPoint> points;
  for (int k = 0; k <= 400; ++k) {
    const double t = k / 400.0;
    // Equal steps of t crowd the points where r is small and stretch them towards infinity: k =
    // 200 gives r = 1 and k = 399 gives r = 399. The last step would divide by zero, so a large
    // resistance stands in and ends the arc practically at Γ = 1.
    const double r = t < 1 ? t / (1 - t) : 1e9;
    std::complex<double> g = gamma_normalised({r, x});
    if (admittance) g = -g;
    points.push_back(point_of(g));
  }
  return points;
}

std::string grid_text(double v) {
  // The step passed decides the decimals, so 0.2 keeps its one decimal and 5 is written without
  // any.
  return tick_text(v, v < 1 ? 0.1 : 1);
}

void add_grid(Drawing& d, bool admittance) {
  const basrt::Rgb colour = admittance ? kLightGrid : kGrid;
  const double width = admittance ? 0.8 : 1;
  for (const double r : kResistances) add_path(d, resistance_circle(r, admittance), colour, width);
  for (const double x : kReactances) {
    add_path(d, reactance_arc(x, admittance), colour, width);
    add_path(d, reactance_arc(-x, admittance), colour, width);
  }
}

// The impedance grid's values: the resistances along the real axis, the reactances around the
// rim just outside it.
void add_grid_values(Drawing& d) {
  for (const double r : kResistances) {
    // With zero reactance Γ is real, so r = 0.2 is written at -0.667 and r = 1 at the centre.
    add_label(d, {(r - 1) / (r + 1), 0}, grid_text(r), 11, kInk, 0, -4);
  }
  add_label(d, {-1, 0}, "0", 11, kInk, -8, 4, TextAlign::kEnd);
  add_label(d, {1, 0}, "INF", 11, kInk, 6, 4, TextAlign::kStart);
  for (const double x : kReactances) {
    for (const double sign : {1.0, -1.0}) {
      const std::complex<double> g = gamma_normalised({0, sign * x});
      const std::string text = (sign > 0 ? "+J" : "-J") + grid_text(x);
      // With zero resistance Γ has length 1, so it also serves as the outward direction for a
      // shift of 16. The vertical part is negated because dy grows downward while the plane's y
      // grows upward; the 4 lowers the baseline so the text sits centred on its spot.
      add_label(d, point_of(g), text, 11, kInk, 16 * g.real(), -16 * g.imag() + 4);
    }
  }
}

// Whether `g` lies on the plane the chart shows: a negative resistance reflects beyond the rim.
bool on_chart(DrawPoint g) {
  // Comparisons with NaN are false, so an undefined Γ counts as off the chart too.
  return std::fabs(g.x) <= kReach && std::fabs(g.y) <= kReach;
}

std::vector<DrawPoint> band_curve(const std::vector<rf::BandPoint>& band, double z0) {
  std::vector<DrawPoint> points;
  for (const rf::BandPoint& p : band) {
    const DrawPoint g = p.z ? gamma_of(*p.z, z0) : DrawPoint{NAN, NAN};
    // A point that cannot be shown stays in the list as NaN. Dropping it would join its neighbours
    // with a straight line across the gap.
    points.push_back(on_chart(g) ? g : DrawPoint{NAN, NAN});
  }
  return points;
}

void add_markers(Drawing& d, const rf::DesignReport& r, double z0) {
  // All rings go in before the first dot, so the network's dots and labels come after every load
  // marker. Each marker is tested by itself: a point may show its ring and lack its dot.
  for (const rf::DesignPoint& p : r.points) {
    if (!on_chart(gamma_of(p.load, z0))) continue;
    d.add(
        basrt::draw::Marker{kGammaArea, gamma_of(p.load, z0), basrt::MarkerShape::kRing, 9, kLoad});
  }
  for (const rf::DesignPoint& p : r.points) {
    if (!on_chart(gamma_of(p.z, z0))) continue;
    const DrawPoint at = gamma_of(p.z, z0);
    d.add(basrt::draw::Marker{kGammaArea, at, basrt::MarkerShape::kDot, 8, kNetwork});
    add_label(d, at, mhz_text(p.freq_mhz) + " MHZ", 11, kNetwork, 7, -6, TextAlign::kStart, true);
  }
}

void add_worst_circle(Drawing& d, const rf::DesignReport& r) {
  const rf::DesignPoint* w = worst_point(r);
  // Written as a negated comparison so that NaN is refused along with total reflection. A perfect
  // match is refused too, as its circle would have no radius. A |Γ| of 0.2 passes and is labelled
  // with its VSWR of 1.5.
  if (w == nullptr || !(w->quality.gamma < 1) || w->quality.gamma <= 0) return;
  add_path(d, circle(0, 0, w->quality.gamma), kWorst, 1.6, {6, 4});
  add_label(d,
            {0, -w->quality.gamma},
            "VSWR " + vswr_text(w->quality.vswr) + " AT " + mhz_text(w->freq_mhz) + " MHZ",
            12,
            kWorst,
            0,
            16,
            TextAlign::kCentre,
            true);
}

void add_legend(Drawing& d, double y, bool banded) {
  TextStyle words;
  words.size = 12;
  // Both lambdas capture `y` by reference, so raising it further down moves the next text to the
  // second row.
  auto text = [&](double x, std::string line) {
    basrt::add_text(d, basrt::kPageArea, {x, y}, std::move(line), words);
  };
  auto sample = [&](double x, basrt::Rgb colour, double width, std::vector<double> dash) {
    basrt::add_line(
        d, basrt::kPageArea, {{x, y - 4}, {x + 30, y - 4}}, {colour, width, std::move(dash)});
  };
  if (banded) {
    sample(60, kNetwork, 2.2, {});
    text(96, "THE BAND THROUGH THE NETWORK");
    sample(330, kLoad, 1.5, {7, 4});
    text(366, "THE LOAD'S BAND");
  }
  sample(520, kWorst, 1.6, {6, 4});
  text(556, "VSWR OF THE WORST DESIGN POINT");
  y += 20;
  text(60,
       "IMPEDANCE GRID NORMALISED TO Z0, ADMITTANCE GRID LIGHTER; DOTS THROUGH THE "
       "NETWORK, RINGS THE LOAD");
}

}  // namespace

DrawPoint gamma_of(rf::Impedance z, double z0_ohms) {
  const std::complex<double> zl(z.r, z.x);
  // Both parts are in ohms here: 100 ohms against 50 gives 50 / 150, or 0.333 on the real axis.
  return point_of((zl - z0_ohms) / (zl + z0_ohms));
}

basrt::Drawing smith_plot(const rf::DesignReport& r) {
  const double z0 = rf::quality_z0(r.z0);
  Drawing d;
  d.width = kWidth;
  d.height = kHeight;
  d.areas.push_back(basrt::page_area(kWidth, kHeight));
  // The area is 680 units wide and high and spans 2.24 both ways, which keeps circles round. The
  // rim gets a radius of about 304, leaving some 36 outside it for the reactance values.
  d.areas.push_back({60, 100, 740, 780, -kReach, kReach, -kReach, kReach});
  TextStyle title;
  title.size = 17;
  title.align = TextAlign::kCentre;
  basrt::add_text(d, basrt::kPageArea, {kWidth / 2, 31}, "SMITH CHART OF THE DESIGN", title);
  title.size = 13;
  basrt::add_text(d, basrt::kPageArea, {kWidth / 2, 54}, network_line(r), title);
  // The admittance grid goes in first so that the impedance grid lies over it where they cross.
  add_grid(d, true);
  add_grid(d, false);
  add_path(d, {{-1, 0}, {1, 0}}, kGrid, 1);
  add_path(d, circle(0, 0, 1), kInk, 1.4);
  add_grid_values(d);
  const bool banded = !r.band_network.empty();
  if (banded) {
    add_path(d, band_curve(r.band_load, z0), kLoad, 1.5, {7, 4});
    add_path(d, band_curve(r.band_network, z0), kNetwork, 2.2);
  }
  add_worst_circle(d, r);
  add_markers(d, r, z0);
  add_legend(d, 830, banded);
  return d;
}

}  // namespace zdesign::plots
