// The drawing operations of the 640 x 200 screen: pixel-exact fixtures for what is fixed (points,
// line ends, ellipse extremes and radii, arc end points, the marker drawing, saved rectangles),
// geometric checks for what is free (outlines closed and near the true curve, arcs within the
// ellipse), clipping at the four edges against shifted copies drawn wholly on the screen, text
// over graphics, and the recorded PBM files.
#include "common/graphics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/frontend/record.h"
#include "common/frontend/scripted.h"
#include "common/model/font.h"
#include "common/printer.h"
#include "tests/support/printers.h"

namespace {

using basrt::Machine;
using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

constexpr long double kPi = std::numbers::pi_v<long double>;
// The chart's pi, the single 3.141593.
constexpr long double kChartPi = 3.141593f;

Machine graphics_machine() {
  Machine m;
  basrt::enter_graphics_mode(m);
  return m;
}

Pixels lit(const Machine& m) {
  Pixels out;
  for (int y = 0; y < basrt::kHeight; ++y)
    for (int x = 0; x < basrt::kWidth; ++x)
      if (m.bitmap.at(x, y)) out.insert({x, y});
  return out;
}

Pixels shifted(const Pixels& pixels, int dx, int dy) {
  Pixels out;
  for (auto [x, y] : pixels) out.insert({x + dx, y + dy});
  return out;
}

Pixels on_screen(const Pixels& pixels) {
  Pixels out;
  for (auto [x, y] : pixels)
    if (x >= 0 && x < basrt::kWidth && y >= 0 && y < basrt::kHeight) out.insert({x, y});
  return out;
}

bool includes(const Pixels& big, const Pixels& small) {
  return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

// The pixels of text cell (row, col), rows top down, bit 7 the leftmost pixel.
basrt::Glyph cell_of(const Machine& m, int row, int col) {
  basrt::Glyph g{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (m.bitmap.at(8 * (col - 1) + x, 8 * (row - 1) + y))
        g[static_cast<size_t>(y)] = static_cast<uint8_t>(g[static_cast<size_t>(y)] | 0x80 >> x);
  return g;
}

template <typename Draw>
Pixels drawn(Draw draw) {
  Machine m = graphics_machine();
  draw(m);
  return lit(m);
}

// ---- points and the last point ----------------------------------------------------------------

TEST(Point, TakesTheNearestPixelWithHalvesToEven) {
  struct Case {
    long double x, y;
    Pixel pixel;
  };
  const Case cases[] = {
      {10.5L, 2.5L, {10, 2}},
      {11.5L, 3.5L, {12, 4}},
      {0.4L, 0.6L, {0, 1}},
      {-0.5L, -0.5L, {0, 0}},
      {639.4L, 199.4L, {639, 199}},
      {100.49L, 50.51L, {100, 51}},
  };
  for (const Case& c : cases) {
    Machine m = graphics_machine();
    basrt::draw_point(m, c.x, c.y);
    EXPECT_EQ(lit(m), Pixels{c.pixel}) << c.x << "," << c.y;
    EXPECT_EQ(m.last_point.x, c.pixel.first);
    EXPECT_EQ(m.last_point.y, c.pixel.second);
  }
}

TEST(Point, OffTheScreenIsNotDrawnButBecomesTheLastPoint) {
  const long double cases[][2] = {
      {-1, 0}, {640, 0}, {0, 200}, {0, -0.6L}, {639.5L, 10}, {1e30L, 5}};
  for (const auto& c : cases) {
    Machine m = graphics_machine();
    basrt::draw_point(m, c[0], c[1]);
    EXPECT_TRUE(lit(m).empty()) << c[0] << "," << c[1];
  }
  Machine m = graphics_machine();
  basrt::draw_point(m, -5, 250);
  EXPECT_EQ(m.last_point.x, -5);
  EXPECT_EQ(m.last_point.y, 250);
}

TEST(LastPoint, FollowsPointLineCircleAndClear) {
  Machine m = graphics_machine();
  EXPECT_EQ(m.last_point.x, 320);
  EXPECT_EQ(m.last_point.y, 100);
  basrt::draw_line(m, 10, 20, 30.4L, 41.6L);
  EXPECT_EQ(m.last_point.x, 30);
  EXPECT_EQ(m.last_point.y, 42);
  basrt::draw_circle(m, 429, 100, 109);
  EXPECT_EQ(m.last_point.x, 429);
  EXPECT_EQ(m.last_point.y, 100);
  basrt::draw_arc(m, 537, -125, 544, kChartPi * 1.258L, kChartPi * 1.374L);
  EXPECT_EQ(m.last_point.x, 537);
  EXPECT_EQ(m.last_point.y, -125);
  basrt::draw_point(m, 5, 6);
  basrt::clear_graphics(m);
  EXPECT_EQ(m.last_point.x, 320);
  EXPECT_EQ(m.last_point.y, 100);
  EXPECT_TRUE(lit(m).empty());
}

// ---- lines -------------------------------------------------------------------------------------

struct LineCase {
  int x1, y1, x2, y2;
};

const LineCase kLines[] = {
    {103, 100, 537, 100},
    {320, 98, 320, 102},
    {5, 5, 5, 5},
    {0, 0, 639, 199},
    {639, 0, 0, 199},
    {10, 10, 17, 13},
    {10, 10, 13, 17},
    {50, 60, 20, 50},
    {200, 150, 190, 20},
    {300, 100, 301, 101},
};

TEST(Line, IncludesBothEndsAndStaysOnTheExactLine) {
  for (const LineCase& c : kLines) {
    const Pixels px = drawn([&](Machine& m) { basrt::draw_line(m, c.x1, c.y1, c.x2, c.y2); });
    const int dx = c.x2 - c.x1;
    const int dy = c.y2 - c.y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    EXPECT_TRUE(px.count({c.x1, c.y1}));
    EXPECT_TRUE(px.count({c.x2, c.y2}));
    EXPECT_EQ(px.size(), static_cast<size_t>(steps + 1));  // one pixel per step of the long axis
    for (auto [x, y] : px) {
      if (steps == 0) break;
      // Distance from the exact line along the short axis, at most half a pixel.
      if (std::abs(dx) >= std::abs(dy)) {
        const double exact = c.y1 + static_cast<double>(x - c.x1) * dy / dx;
        EXPECT_LE(std::fabs(y - exact), 0.5 + 1e-9) << x << "," << y;
      } else {
        const double exact = c.x1 + static_cast<double>(y - c.y1) * dx / dy;
        EXPECT_LE(std::fabs(x - exact), 0.5 + 1e-9) << x << "," << y;
      }
    }
    const Pixels reverse = drawn([&](Machine& m) { basrt::draw_line(m, c.x2, c.y2, c.x1, c.y1); });
    EXPECT_EQ(reverse, px);
  }
}

TEST(Line, ClipsAtEveryEdgeAsTheVisiblePartOfTheWholeLine) {
  // Each line crosses an edge; the same line shifted onto the screen shows all of it, and
  // shifting that back must give exactly the pixels the clipped line drew.
  struct Case {
    LineCase line;
    int dx, dy;  // a shift that brings the whole line onto the screen
  };
  const Case cases[] = {
      {{-60, 30, 100, 90}, 70, 0},      // left edge
      {{600, 20, 700, 150}, -100, 0},   // right edge
      {{100, -50, 160, 80}, 0, 60},     // top edge
      {{300, 150, 420, 260}, 0, -70},   // bottom edge
      {{-30, -40, 50, 100}, 40, 50},    // a corner, steep
      {{-5000, 100, 5000, 102}, 0, 0},  // far off both sides
  };
  for (const Case& c : cases) {
    const LineCase& l = c.line;
    const Pixels clipped = drawn([&](Machine& m) { basrt::draw_line(m, l.x1, l.y1, l.x2, l.y2); });
    SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2);
    EXPECT_FALSE(clipped.empty());
    if (c.dx == 0 && c.dy == 0) {
      // Too long to shift onto the screen: its middle tenth, one pixel in every column, lies
      // on row 101 (the exact line runs from 100.9 to 101.03 there).
      Pixels row_101;
      for (int x = 0; x < basrt::kWidth; ++x) row_101.insert({x, 101});
      EXPECT_EQ(clipped, row_101);
      continue;
    }
    const Pixels whole = drawn([&](Machine& m) {
      basrt::draw_line(m, l.x1 + c.dx, l.y1 + c.dy, l.x2 + c.dx, l.y2 + c.dy);
    });
    EXPECT_EQ(clipped, on_screen(shifted(whole, -c.dx, -c.dy)));
  }
}

TEST(Line, WhollyOffTheScreenDrawsNothing) {
  EXPECT_TRUE(drawn([](Machine& m) { basrt::draw_line(m, -10, -10, -100, 300); }).empty());
  EXPECT_TRUE(drawn([](Machine& m) { basrt::draw_line(m, 700, 0, 650, 199); }).empty());
  EXPECT_TRUE(drawn([](Machine& m) { basrt::draw_line(m, 0, 1e12L, 639, 1e12L); }).empty());
}

// ---- ellipses ----------------------------------------------------------------------------------

struct Radii {
  long double r;
  int rx, ry;
};

// The vertical radius is r times the single 0.4166667, each rounded half to even; with r = 6 and
// r = 30 the product lies just above a half (2.5000001, 12.500001) and goes up.
const Radii kRadii[] = {
    {217, 217, 90},
    {109, 109, 45},
    {544, 544, 227},
    {72.33f, 72, 30},
    {108.5L, 108, 45},
    {0, 1, 1},
    {0.4L, 1, 1},
    {1.2L, 1, 1},
    {6, 6, 3},
    {2, 2, 1},
    {30, 30, 13},
    {100.5L, 100, 42},
};

// The smallest box around the pixels.
struct Box {
  int left, top, right, bottom;
};
Box box_of(const Pixels& px) {
  Box b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (auto [x, y] : px) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

TEST(Circle, RadiiAreRoundedAndTheFourExtremesAreExact) {
  for (const Radii& c : kRadii) {
    if (c.ry > 99) continue;  // taller than the screen: see the chart arcs below
    const Pixels px = drawn([&](Machine& m) { basrt::draw_circle(m, 320, 100, c.r); });
    SCOPED_TRACE(testing::Message() << "r " << c.r);
    const Box b = box_of(px);
    EXPECT_EQ(b.left, 320 - c.rx);
    EXPECT_EQ(b.right, 320 + c.rx);
    EXPECT_EQ(b.top, 100 - c.ry);
    EXPECT_EQ(b.bottom, 100 + c.ry);
    EXPECT_TRUE(px.count({320 - c.rx, 100}));
    EXPECT_TRUE(px.count({320 + c.rx, 100}));
    EXPECT_TRUE(px.count({320, 100 - c.ry}));
    EXPECT_TRUE(px.count({320, 100 + c.ry}));
  }
}

TEST(Circle, RadiusZeroIsTheRingAroundTheCentre) {
  const Pixels px = drawn([](Machine& m) { basrt::draw_circle(m, 320, 100, 0); });
  const Pixels ring{
      {319, 99}, {320, 99}, {321, 99}, {319, 100}, {321, 100}, {319, 101}, {320, 101}, {321, 101}};
  EXPECT_EQ(px, ring);
}

// Whether the ellipse (x/rx)^2 + (y/ry)^2 = 1 passes through the pixel's square: the square
// holds points both inside and outside (or on) the curve.
bool touches_curve(int x, int y, int rx, int ry) {
  auto range_of_square = [](double lo, double hi) {
    const double a = lo * lo;
    const double b = hi * hi;
    const double low = (lo <= 0 && hi >= 0) ? 0 : std::min(a, b);
    return std::pair{low, std::max(a, b)};
  };
  const auto [x_lo, x_hi] = range_of_square((x - 0.5) / rx, (x + 0.5) / rx);
  const auto [y_lo, y_hi] = range_of_square((y - 0.5) / ry, (y + 0.5) / ry);
  return x_lo + y_lo <= 1 + 1e-9 && x_hi + y_hi >= 1 - 1e-9;
}

TEST(Circle, OutlineIsClosedAndEveryPixelTouchesTheTrueEllipse) {
  for (int r = 0; r <= 230; r += (r < 20 ? 1 : 7)) {
    Machine m = graphics_machine();
    basrt::draw_circle(m, 320, 100, r);
    const int rx = std::max(r, 1);
    const int ry =
        std::max(static_cast<int>(std::nearbyint(r * static_cast<double>(0.4166667f))), 1);
    SCOPED_TRACE(testing::Message() << "r " << r);
    for (auto [x, y] : lit(m))
      ASSERT_TRUE(touches_curve(x - 320, y - 100, rx, ry)) << x << "," << y;
    // Flood the background from the centre, also through diagonal gaps: it must stay inside.
    std::vector<Pixel> todo{{320, 100}};
    std::vector<bool> seen(basrt::kWidth * basrt::kHeight, false);
    seen[100 * basrt::kWidth + 320] = true;
    bool escaped = false;
    while (!todo.empty() && !escaped) {
      auto [x, y] = todo.back();
      todo.pop_back();
      for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (std::abs(nx - 320) > rx || std::abs(ny - 100) > ry || nx < 0 || ny < 0 ||
              nx >= basrt::kWidth || ny >= basrt::kHeight) {
            escaped = true;
            continue;
          }
          const size_t at = static_cast<size_t>(ny * basrt::kWidth + nx);
          if (m.bitmap.at(nx, ny) || seen[at]) continue;
          seen[at] = true;
          todo.push_back({nx, ny});
        }
    }
    EXPECT_FALSE(escaped);
  }
}

TEST(Circle, HoldsEveryPixelThatTheAngleRuleGives) {
  for (long double r : {0.0L, 1.0L, 3.0L, 10.0L, 72.33L, 217.0L}) {
    const Pixels px = drawn([&](Machine& m) { basrt::draw_circle(m, 320, 100, r); });
    const long double rx = std::max(std::nearbyint(r), 1.0L);
    const long double ry = std::max(std::nearbyint(r * static_cast<long double>(0.4166667f)), 1.0L);
    Pixels sampled;
    for (int i = 0; i < 20000; ++i) {
      const long double a = 2 * kPi * i / 20000;
      sampled.insert({320 + static_cast<int>(std::nearbyint(rx * std::cos(a))),
                      100 - static_cast<int>(std::nearbyint(ry * std::sin(a)))});
    }
    EXPECT_TRUE(includes(px, sampled)) << "r " << r;
  }
}

TEST(Circle, ClipsAtEveryEdgeAsTheVisiblePartOfTheWholeEllipse) {
  struct Case {
    int x, y, r, dx, dy;
  };
  const Case cases[] = {
      {10, 100, 60, 100, 0},
      {630, 100, 60, -100, 0},
      {320, 5, 100, 0, 60},
      {320, 195, 100, 0, -60},
      {0, 0, 40, 60, 40},
  };
  for (const Case& c : cases) {
    const Pixels clipped = drawn([&](Machine& m) { basrt::draw_circle(m, c.x, c.y, c.r); });
    const Pixels whole =
        drawn([&](Machine& m) { basrt::draw_circle(m, c.x + c.dx, c.y + c.dy, c.r); });
    EXPECT_EQ(clipped, on_screen(shifted(whole, -c.dx, -c.dy))) << c.x << "," << c.y;
  }
  EXPECT_TRUE(drawn([](Machine& m) { basrt::draw_circle(m, 320, 100, 5000); }).empty());
  EXPECT_TRUE(drawn([](Machine& m) { basrt::draw_circle(m, -400, 100, 50); }).empty());
}

// ---- arcs --------------------------------------------------------------------------------------

TEST(Arc, EndPointsAtTheQuarterAngles) {
  // Centre (320,100), radius 100: rx 100, ry 42.
  struct Case {
    long double start, end;
    Pixel first, last;
  };
  const Case cases[] = {
      {0, kPi / 2, {420, 100}, {320, 58}},
      {kPi / 2, kPi, {320, 58}, {220, 100}},
      {kPi, 3 * kPi / 2, {220, 100}, {320, 142}},
      {3 * kPi / 2, 2 * kPi, {320, 142}, {420, 100}},
      {kChartPi, kChartPi * 1.45L, {220, 100}, {304, 141}},
  };
  for (const Case& c : cases) {
    const Pixels px = drawn([&](Machine& m) { basrt::draw_arc(m, 320, 100, 100, c.start, c.end); });
    EXPECT_TRUE(px.count(c.first)) << c.start;
    EXPECT_TRUE(px.count(c.last)) << c.end;
  }
}

TEST(Arc, QuartersAreTheEllipseWithinTheirQuadrant) {
  const Pixels circle = drawn([](Machine& m) { basrt::draw_circle(m, 320, 100, 100); });
  const struct {
    int quarter, sx, sy;
  } quarters[] = {{0, 1, -1}, {1, -1, -1}, {2, -1, 1}, {3, 1, 1}};
  Pixels all;
  for (auto q : quarters) {
    const long double start = q.quarter * kPi / 2;
    const Pixels arc =
        drawn([&](Machine& m) { basrt::draw_arc(m, 320, 100, 100, start, start + kPi / 2); });
    Pixels expected;
    for (auto [x, y] : circle)
      if ((x - 320) * q.sx >= 0 && (y - 100) * q.sy >= 0) expected.insert({x, y});
    EXPECT_EQ(arc, expected) << "quarter " << q.quarter;
    all.insert(arc.begin(), arc.end());
  }
  EXPECT_EQ(all, circle);
}

TEST(Arc, RunsCounterclockwiseFromStartToEnd) {
  const Pixels circle = drawn([](Machine& m) { basrt::draw_circle(m, 320, 100, 100); });
  auto where = [&](auto keep) {
    Pixels out;
    for (auto [x, y] : circle)
      if (keep(x - 320, 100 - y)) out.insert({x, y});
    return out;
  };
  // From straight down, past the positive x direction, to straight up: the right half.
  EXPECT_EQ(drawn([](Machine& m) { basrt::draw_arc(m, 320, 100, 100, 3 * kPi / 2, kPi / 2); }),
            where([](int x, int) { return x >= 0; }));
  // From up to down the other way round: the left half.
  EXPECT_EQ(drawn([](Machine& m) { basrt::draw_arc(m, 320, 100, 100, kPi / 2, 3 * kPi / 2); }),
            where([](int x, int) { return x <= 0; }));
  // The upper half, with the chart's pi a hair past the true one at the end.
  EXPECT_EQ(drawn([](Machine& m) { basrt::draw_arc(m, 320, 100, 100, 0, kChartPi); }),
            where([](int, int y) { return y >= 0; }));
  // A full turn or more is the whole ellipse.
  EXPECT_EQ(drawn([](Machine& m) { basrt::draw_arc(m, 320, 100, 100, 0, kChartPi * 2); }), circle);
}

// The chart's arcs, their end points worked out from the angle rule (rx 217, ry 90; rx 544,
// ry 227) with the single pi.
struct ChartArc {
  int x, y, r;
  long double start, end;
  Pixel first, last;
};
const ChartArc kChartArcs[] = {
    {537, 10, 217, kChartPi, kChartPi * 1.45L, {320, 10}, {503, 99}},
    {537, 190, 217, kChartPi * 0.55L, kChartPi, {503, 101}, {320, 190}},
    {537, 325, 544, kChartPi * 0.626L, kChartPi * 0.742L, {327, 116}, {162, 161}},
    {537, -125, 544, kChartPi * 1.258L, kChartPi * 1.374L, {162, 39}, {327, 84}},
};

TEST(Arc, ChartArcsHaveTheirEndPointsAndLieOnTheirEllipse) {
  for (const ChartArc& c : kChartArcs) {
    SCOPED_TRACE(testing::Message() << "centre " << c.x << "," << c.y);
    const Pixels arc =
        drawn([&](Machine& m) { basrt::draw_arc(m, c.x, c.y, c.r, c.start, c.end); });
    const Pixels circle = drawn([&](Machine& m) { basrt::draw_circle(m, c.x, c.y, c.r); });
    EXPECT_TRUE(arc.count(c.first));
    EXPECT_TRUE(arc.count(c.last));
    EXPECT_TRUE(includes(circle, arc));
    // Nothing beyond the box of the two end points: each arc stays within one quadrant.
    const Box b = box_of(arc);
    EXPECT_EQ(b.left, std::min(c.first.first, c.last.first));
    EXPECT_EQ(b.right, std::max(c.first.first, c.last.first));
    EXPECT_EQ(b.top, std::min(c.first.second, c.last.second));
    EXPECT_EQ(b.bottom, std::max(c.first.second, c.last.second));
  }
}

TEST(Arc, ClipsAtEveryEdgeAsTheVisiblePartOfTheWholeArc) {
  struct Case {
    int x, y, r;
    long double start, end;
    int dx, dy;
  };
  const Case cases[] = {
      {20, 100, 90, kPi / 2, 3 * kPi / 2, 100, 0},          // left edge
      {620, 100, 90, 3 * kPi / 2, kPi / 2, -100, 0},        // right edge
      {320, 60, 200, 0.2L, 2.9L, 0, 50},                    // top edge
      {320, 140, 200, kPi + 0.2L, 2 * kPi - 0.2L, 0, -50},  // bottom edge
      {-20, -10, 60, 4.9L, 0.5L, 100, 60},                  // a corner, through angle 0
  };
  for (const Case& c : cases) {
    const Pixels clipped =
        drawn([&](Machine& m) { basrt::draw_arc(m, c.x, c.y, c.r, c.start, c.end); });
    const Pixels whole =
        drawn([&](Machine& m) { basrt::draw_arc(m, c.x + c.dx, c.y + c.dy, c.r, c.start, c.end); });
    EXPECT_FALSE(clipped.empty());
    EXPECT_EQ(clipped, on_screen(shifted(whole, -c.dx, -c.dy))) << c.x << "," << c.y;
  }
}

// ---- relative drawing --------------------------------------------------------------------------

TEST(Draw, MarkerShapeGivesItsSeventeenPixelsAndEndsOnThePoint) {
  Machine m = graphics_machine();
  basrt::draw_commands(m, "U2D4U2R4L8R4E1G2E1H1F2H1");
  // The vertical bar 98..102, the horizontal bar 316..324 and the four diagonal neighbours.
  Pixels expected;
  for (int y = 98; y <= 102; ++y) expected.insert({320, y});
  for (int x = 316; x <= 324; ++x) expected.insert({x, 100});
  expected.insert({{321, 99}, {319, 101}, {319, 99}, {321, 101}});
  ASSERT_EQ(expected.size(), 17u);
  EXPECT_EQ(lit(m), expected);
  EXPECT_EQ(m.last_point.x, 320);
  EXPECT_EQ(m.last_point.y, 100);
}

TEST(Draw, MovesFromTheLastPointWithCounts) {
  Machine m = graphics_machine();
  basrt::draw_point(m, 10, 10);
  basrt::draw_commands(m, "R12DLU3e2f10g");
  // R12 to (22,10), D to (22,11), L to (21,11), U3 to (21,8), E2 to (23,6), F10 to (33,16),
  // G to (32,17).
  EXPECT_EQ(m.last_point.x, 32);
  EXPECT_EQ(m.last_point.y, 17);
  const Pixels px = lit(m);
  for (Pixel p : {Pixel{10, 10},
                  Pixel{16, 10},
                  Pixel{22, 10},
                  Pixel{22, 11},
                  Pixel{21, 11},
                  Pixel{21, 8},
                  Pixel{22, 7},
                  Pixel{23, 6},
                  Pixel{28, 11},
                  Pixel{33, 16},
                  Pixel{32, 17}})
    EXPECT_TRUE(px.count(p)) << p.first << "," << p.second;
  // New pixels per move: 13, 1, 1, 2 (U3 runs back over the R12 row), 2, 10, 1.
  EXPECT_EQ(px.size(), 30u);
}

TEST(Draw, ClipsMovesOffTheScreenAndKeepsTrackOfThePosition) {
  Machine m = graphics_machine();
  basrt::draw_point(m, 2, 100);
  basrt::draw_commands(m, "L10R20");
  // The move left leaves the screen and comes back: x 0..12 on row 100.
  Pixels expected;
  for (int x = 0; x <= 12; ++x) expected.insert({x, 100});
  EXPECT_EQ(lit(m), expected);
  EXPECT_EQ(m.last_point.x, 12);
}

// ---- saved rectangles --------------------------------------------------------------------------

void draw_chart_like(Machine& m) {
  basrt::draw_circle(m, 320, 100, 217);
  basrt::draw_line(m, 103, 100, 537, 100);
  for (const ChartArc& c : kChartArcs) basrt::draw_arc(m, c.x, c.y, c.r, c.start, c.end);
  basrt::draw_circle(m, 429, 100, 109);
}

TEST(Image, SaveThenPutGivesBackTheSamePixels) {
  Machine m = graphics_machine();
  draw_chart_like(m);
  basrt::draw_point(m, 80, 9);  // both corners lit, so that an off-by-one shows
  basrt::draw_point(m, 560, 191);
  const basrt::Bitmap before = m.bitmap;
  const basrt::Image chart = basrt::save_image(m, 80, 9, 560, 191);
  EXPECT_EQ(chart.width, 481);
  EXPECT_EQ(chart.height, 183);
  EXPECT_EQ(basrt::save_image(m, 560, 191, 80, 9), chart);  // corners in either order
  basrt::clear_graphics(m);
  basrt::put_image(m, 80, 9, chart);
  EXPECT_EQ(m.bitmap, before);
}

TEST(Image, PutWritesBackgroundPixelsToo) {
  Machine m = graphics_machine();
  const basrt::Image empty = basrt::save_image(m, 0, 0, 9, 9);
  basrt::draw_line(m, 0, 5, 20, 5);
  basrt::put_image(m, 0, 0, empty);
  Pixels expected;
  for (int x = 10; x <= 20; ++x) expected.insert({x, 5});
  EXPECT_EQ(lit(m), expected);
}

TEST(Image, PutIsClippedAtTheEdges) {
  Machine source = graphics_machine();
  basrt::draw_line(source, 0, 0, 9, 0);  // top row
  basrt::draw_line(source, 0, 0, 0, 9);  // left column
  basrt::draw_point(source, 9, 9);
  const basrt::Image image = basrt::save_image(source, 0, 0, 9, 9);
  {
    Machine m = graphics_machine();
    basrt::put_image(m, 635, 195, image);
    Pixels expected;
    for (int x = 635; x <= 639; ++x) expected.insert({x, 195});
    for (int y = 195; y <= 199; ++y) expected.insert({635, y});
    EXPECT_EQ(lit(m), expected);
  }
  {
    Machine m = graphics_machine();
    basrt::put_image(m, -5, -5, image);
    EXPECT_EQ(lit(m), (Pixels{{4, 4}}));
  }
}

TEST(Image, SaveKeepsOnlyThePartOnTheScreen) {
  Machine m = graphics_machine();
  const basrt::Image part = basrt::save_image(m, 630, 190, 700, 250);
  EXPECT_EQ(part.width, 10);
  EXPECT_EQ(part.height, 10);
  const basrt::Image none = basrt::save_image(m, 700, 0, 800, 10);
  EXPECT_EQ(none.width, 0);
  EXPECT_TRUE(none.empty());
}

// ---- the packed bitmap and its spans -----------------------------------------------------------

// A bitmap with about half its pixels lit at random, so that a span written or left alone shows.
const basrt::Bitmap& speckled(unsigned seed) {
  static std::map<unsigned, basrt::Bitmap> made;
  auto [at, fresh] = made.try_emplace(seed);
  if (fresh) {
    std::mt19937 random(seed);
    for (uint8_t& byte : at->second.bits) byte = static_cast<uint8_t>(random());
  }
  return at->second;
}

TEST(PackedBitmap, PixelXOfRowYIsBitSevenMinusXMod8OfByteY80PlusXOver8) {
  // The layout that the PBM record, the 1-bit PNG rows and the page read the bytes in.
  const std::pair<int, int> cases[] = {
      {0, 0}, {7, 0}, {8, 0}, {639, 0}, {0, 1}, {13, 57}, {639, 199}};
  for (auto [x, y] : cases) {
    SCOPED_TRACE(testing::Message() << "(" << x << "," << y << ")");
    basrt::Bitmap b;
    b.set(x, y, 1);
    const size_t byte = static_cast<size_t>(y * 80 + x / 8);
    for (size_t i = 0; i < b.bits.size(); ++i)
      EXPECT_EQ(b.bits[i], i == byte ? 0x80 >> (x % 8) : 0) << i;
    EXPECT_EQ(b.row(y)[x / 8], 0x80 >> (x % 8));
    EXPECT_EQ(b.at(x, y), 1);
    b.set(x, y, 0);
    EXPECT_EQ(b, basrt::Bitmap{});
  }
}

TEST(PackedBitmap, SpansAreFilledAndCopiedAtEveryAlignment) {
  // Every start within two bytes and every length up to three bytes, against the same pixels
  // set one at a time; a span may end anywhere in a row and cross into the next.
  const basrt::Bitmap from = speckled(1);
  for (size_t start = 0; start < 16; ++start) {
    for (size_t count = 0; count <= 24; ++count) {
      SCOPED_TRACE(testing::Message() << "start " << start << " count " << count);
      const size_t at = 5 * basrt::kWidth - 12 + start;  // near the end of row 4
      for (const uint8_t v : {uint8_t{0}, uint8_t{1}}) {
        basrt::Bitmap filled = speckled(2);
        basrt::Bitmap expected = filled;
        basrt::fill_pixels(filled.bits.data(), at, count, v);
        for (size_t k = at; k < at + count; ++k)
          expected.set(static_cast<int>(k % basrt::kWidth), static_cast<int>(k / basrt::kWidth), v);
        EXPECT_EQ(filled, expected) << "value " << int{v};
      }
      for (size_t from_at = 640 + 3; from_at < 640 + 11; ++from_at) {
        basrt::Bitmap copied = speckled(3);
        basrt::Bitmap expected = copied;
        basrt::copy_pixels(from.bits.data(), from_at, copied.bits.data(), at, count);
        for (size_t k = 0; k < count; ++k) {
          const size_t src = from_at + k;
          const size_t dst = at + k;
          expected.set(static_cast<int>(dst % basrt::kWidth),
                       static_cast<int>(dst / basrt::kWidth),
                       from.at(static_cast<int>(src % basrt::kWidth),
                               static_cast<int>(src / basrt::kWidth)));
        }
        EXPECT_EQ(copied, expected) << "from " << from_at;
      }
    }
  }
}

TEST(PackedBitmap, ARowOfPixelsLightsExactlyItsSpanAtEveryAlignment) {
  for (int x1 = 0; x1 < 17; ++x1) {
    for (int length = 0; length <= 20; ++length) {
      Machine m = graphics_machine();
      m.bitmap = speckled(4);
      basrt::Bitmap expected = m.bitmap;
      for (int x = x1; x <= x1 + length; ++x) expected.set(x, 77, 1);
      basrt::draw_line(m, x1 + length, 77, x1, 77);
      EXPECT_EQ(m.bitmap, expected) << x1 << ".." << x1 + length;
    }
  }
}

TEST(Image, SaveAndPutKeepEveryPixelAtEveryAlignment) {
  const basrt::Bitmap screen = speckled(5);
  for (int left = 0; left < 9; ++left) {
    for (int width = 1; width <= 19; width += 3) {
      SCOPED_TRACE(testing::Message() << "left " << left << " width " << width);
      Machine m = graphics_machine();
      m.bitmap = screen;
      const basrt::Image image = basrt::save_image(m, 600 + left, 3, 600 + left + width - 1, 6);
      ASSERT_EQ(image.width, width);
      ASSERT_EQ(image.height, 4);
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          EXPECT_EQ(image.at(x, y), screen.at(600 + left + x, 3 + y)) << x << "," << y;
      // Put elsewhere, at every offset within a byte, partly off the left or the right edge.
      std::vector<int> places;
      for (int to = -5; to < 13; ++to) places.push_back(to);
      for (int to = 625; to < 640; ++to) places.push_back(to);
      for (const int to : places) {
        Machine put = graphics_machine();
        put.bitmap = speckled(6);
        basrt::Bitmap expected = put.bitmap;
        for (int y = 0; y < image.height; ++y)
          for (int x = 0; x < image.width; ++x)
            if (to + x >= 0 && to + x < basrt::kWidth)
              expected.set(to + x, 190 + y, image.at(x, y));
        basrt::put_image(put, to, 190, image);
        EXPECT_EQ(put.bitmap, expected) << "to " << to;
      }
    }
  }
}

// ---- the screen, text over graphics ------------------------------------------------------------

TEST(Mode, EnteringClearsTheScreenAndLeavingGivesABlankTextScreen) {
  Machine m;
  m.bitmap.set(5, 5, 1);
  m.cursor.row = 7;
  basrt::enter_graphics_mode(m);
  EXPECT_TRUE(m.graphics);
  EXPECT_TRUE(lit(m).empty());
  EXPECT_EQ(m.cursor.row, 1);
  EXPECT_EQ(m.cursor.col, 1);
  basrt::write_cell(m, 3, 4, 'A');
  EXPECT_EQ(basrt::char_at(m, 3, 4), 'A');
  basrt::leave_graphics_mode(m);
  EXPECT_FALSE(m.graphics);
  EXPECT_TRUE(lit(m).empty());
  EXPECT_EQ(basrt::char_at(m, 3, 4), ' ');
}

// A console over a scripted keyboard, for text in graphics mode and for the recorded screens.
struct ScriptedConsole {
  explicit ScriptedConsole(std::string keys, basrt::WaitObserver* observer = nullptr)
      : source(basrt::make_string_source(std::move(keys))),
        frontend(*source, basrt::ScriptedOptions{false, nullptr, &final_screen}),
        console(frontend, printer, observer) {}
  std::ostringstream final_screen;
  std::unique_ptr<basrt::ByteSource> source;
  basrt::ScriptedFrontend frontend;
  basrt::MemoryPrinterSink printer;
  basrt::Console console;
};

TEST(Text, ACharacterReplacesItsWholeCell) {
  ScriptedConsole s("");
  const Machine& m = s.console.machine();
  s.console.graphics().enter_mode();
  s.console.graphics().line(0, 0, 639, 7);  // through every cell of row 1
  s.console.locate(1, 3);
  s.console.print("A");
  EXPECT_EQ(cell_of(m, 1, 3), basrt::glyph_for('A'));
  EXPECT_EQ(s.console.char_at(1, 3), 'A');
  EXPECT_EQ(s.console.char_at(1, 4), 0);  // the line's pixels match no character
  s.console.locate(1, 3);
  s.console.print(" ");
  EXPECT_EQ(cell_of(m, 1, 3), basrt::Glyph{});
  EXPECT_EQ(s.console.char_at(1, 3), 0);
}

TEST(Text, ScrollingMovesPixelRowsUpByOneTextRow) {
  ScriptedConsole s("");
  const Machine& m = s.console.machine();
  basrt::Graphics& g = s.console.graphics();
  s.console.key_line_off();
  g.enter_mode();
  g.point(100, 8);    // row 2 of text
  g.point(101, 190);  // row 24
  g.point(102, 195);  // row 25, outside the scrolling region
  s.console.locate(24, 1);
  s.console.print("X");
  s.console.end_line();  // from row 24: scrolls
  Pixels expected{{100, 0}, {101, 182}, {102, 195}};
  const basrt::Glyph& x_glyph = basrt::glyph_for('X');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x_glyph[static_cast<size_t>(y)] >> (7 - x) & 1) expected.insert({x, 176 + y});
  EXPECT_EQ(lit(m), expected);
  EXPECT_EQ(s.console.char_at(23, 1), 'X');
}

// ---- recorded screens --------------------------------------------------------------------------

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Record, GraphicsModeWritesTheBitmapAsP4BesideTheText) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("graphics_record_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  basrt::RecordObserver recorder(dir.string());
  ScriptedConsole s("x\ny", &recorder);
  s.console.key_line_off();
  s.console.input_line("TEXT");  // first wait: text mode, no bitmap file
  s.console.graphics().enter_mode();
  s.console.print("A");
  s.console.graphics().point(9, 1);
  s.console.graphics().point(639, 199);
  s.console.wait_key();

  EXPECT_TRUE(std::filesystem::exists(dir / "000001-line.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "000001-line.pbm"));
  const std::string pbm = read_file(dir / "000002-key.pbm");
  const std::string header = "P4\n640 200\n";
  ASSERT_EQ(pbm.size(), header.size() + 80 * 200);
  EXPECT_EQ(pbm.substr(0, header.size()), header);
  const auto byte = [&](int x, int y) {
    return static_cast<unsigned char>(pbm[header.size() + static_cast<size_t>(y * 80 + x / 8)]);
  };
  EXPECT_EQ(byte(0, 0), 0x30);  // the top row of A, "..##...."
  EXPECT_EQ(byte(0, 4), 0xFC);  // its bar, "######.."
  EXPECT_EQ(byte(8, 1), 0x40);  // the point (9,1)
  EXPECT_EQ(byte(639, 199), 0x01);
  size_t set_bits = 0;
  for (size_t i = header.size(); i < pbm.size(); ++i)
    set_bits += static_cast<size_t>(__builtin_popcount(static_cast<unsigned char>(pbm[i])));
  size_t a_bits = 0;
  for (uint8_t row : basrt::glyph_for('A')) a_bits += static_cast<size_t>(__builtin_popcount(row));
  EXPECT_EQ(set_bits, a_bits + 2);
  EXPECT_EQ(read_file(dir / "000002-key.txt").substr(0, 2), "A\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  std::filesystem::remove_all(dir);
}

}  // namespace
