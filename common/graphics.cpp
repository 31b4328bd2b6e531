// Drawing on the 640 x 200 one-bit screen: points, lines, ellipses and their arcs, relative
// drawing, and saved rectangles. Pixels count from 0 at the top-left corner, x to the right and
// y downwards; angles count counterclockwise as seen on the screen, so a positive sine goes up.
//
// Coordinates are taken to whole pixels first (nearest, halves to the even neighbour); every
// shape is then laid out in whole pixels and only its pixels on the screen are visited, so a
// shape far off the screen, or an arc of a huge circle, costs no more than what it shows.
//
// The ellipse is the set of pixels (x + nearest(rx cos a), y - nearest(ry sin a)) over all
// angles a, which is the rule for the end points of an arc. Every arc, end points included, is
// therefore a part of the full ellipse's pixels, and the outline is closed: neighbouring columns
// of a quarter always share one row. The quarter is walked column by column: column u holds the
// rows that the curve passes through while its horizontal offset lies within u +- 1/2.
#include "common/graphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace basrt {

namespace {

// Far enough outside the screen for any drawing, small enough that the product of two
// differences of coordinates stays within 64 bits.
constexpr long long kFar = 1LL << 29;

// The vertical radius is the horizontal one times the screen's aspect, the single 0.4166667.
const Ext kAspect = 0.4166667f;

// pi to 64 bits: the long double constant wherever long double holds at least that many.
const Ext kHalfPi = static_cast<Ext>(std::numbers::pi_v<long double>) / 2;
const Ext kTwoPi = static_cast<Ext>(std::numbers::pi_v<long double>) * 2;

// The standard functions for long double; the software extended type's own are found by its
// namespace.
using std::cos;
using std::fabs;
using std::floor;
using std::fmod;
using std::isnan;
using std::llrint;
using std::sin;
using std::sqrt;

bool all_finite(std::initializer_list<Ext> values) {
  return std::all_of(values.begin(), values.end(), [](Ext v) { return !isnan(v); });
}

// The nearest whole pixel, halves to the even neighbour, held within +- kFar. llrint rounds as
// nearbyint does (to nearest, ties to even) but without nearbyint's cost of guarding the
// floating-point flags, which dominated the drawing of large circles.
long long nearest(Ext v) {
  const Ext far = static_cast<Ext>(kFar);
  return llrint(std::clamp(v, -far, far));
}

// A radius in whole pixels: a result of 0 counts as 1.
long long whole_radius(Ext r) {
  return std::max(nearest(fabs(r)), 1LL);
}

void plot(Bitmap& b, long long x, long long y) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
    b.set(static_cast<int>(x), static_cast<int>(y), 1);
}

void set_last_point(Machine& m, long long x, long long y) {
  m.last_point = Point{static_cast<int>(x), static_cast<int>(y)};
}

// floor(a / b) for b > 0.
long long floor_div(long long a, long long b) {
  return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

// Along the axis that changes most, one pixel per step; the other coordinate is the exact line
// rounded half up, so a line and its reverse cover the same pixels. Only the steps that fall on
// the screen along that axis are taken.
void plot_line(Bitmap& b, long long x1, long long y1, long long x2, long long y2) {
  const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long long dx = x2 - x1;
  const long long dy = y2 - y1;
  const long long limit = (steep ? kHeight : kWidth) - 1;
  if (!steep && dy == 0) {
    // A row of pixels: one span.
    const long long first = std::max(x1, 0LL);
    const long long last = std::min(x2, limit);
    if (y1 >= 0 && y1 < kHeight && first <= last)
      b.fill_span(static_cast<int>(y1), static_cast<int>(first), static_cast<int>(last + 1), 1);
    return;
  }
  for (long long x = std::max(x1, 0LL); x <= std::min(x2, limit); ++x) {
    const long long y = y1 + (dx == 0 ? 0 : floor_div(2 * (x - x1) * dy + dx, 2 * dx));
    if (steep) {
      plot(b, y, x);
    } else {
      plot(b, x, y);
    }
  }
}

struct Ellipse {
  long long cx, cy, rx, ry;
  Ext inverse_rx;  // 1 / rx: a product is much cheaper than a quotient in every column
};

Ellipse make_ellipse(Ext x, Ext y, Ext r) {
  const long long rx = whole_radius(r);
  return Ellipse{nearest(x), nearest(y), rx, whole_radius(r * kAspect), 1 / static_cast<Ext>(rx)};
}

// The vertical offset of the curve at horizontal offset u (0 <= u <= rx).
Ext height_at(const Ellipse& e, Ext u) {
  const Ext t = std::clamp(u * e.inverse_rx, Ext(0), Ext(1));
  return e.ry * sqrt(1 - t * t);
}

// The pixels of one quarter of the ellipse whose horizontal offsets lie in [ul, uh]
// (0 <= ul <= uh <= rx). The quarter lies right of the centre for sx = 1, left for -1, above it
// for sy = 1, below for -1.
void plot_quarter(Bitmap& b, const Ellipse& e, int sx, int sy, Ext ul, Ext uh) {
  const long long u_screen_lo = sx > 0 ? -e.cx : e.cx - (kWidth - 1);
  const long long u_screen_hi = sx > 0 ? kWidth - 1 - e.cx : e.cx;
  const long long v_screen_lo = sy > 0 ? e.cy - (kHeight - 1) : -e.cy;
  const long long v_screen_hi = sy > 0 ? e.cy : kHeight - 1 - e.cy;
  const long long u_first = std::max(nearest(ul), u_screen_lo);
  const long long u_last = std::min(nearest(uh), u_screen_hi);
  if (u_first > u_last) return;
  // A column's lower boundary is the next column's upper one, so each height is worked out once.
  long long v_top = nearest(height_at(e, std::max(static_cast<Ext>(u_first) - Ext(0.5), ul)));
  for (long long u = u_first; u <= u_last; ++u) {
    const long long v_bottom = nearest(height_at(e, std::min(static_cast<Ext>(u) + Ext(0.5), uh)));
    const long long v_lo = std::max(v_bottom, v_screen_lo);
    const long long v_hi = std::min(v_top, v_screen_hi);
    // Both ranges are within the screen already.
    for (long long v = v_lo; v <= v_hi; ++v)
      b.set(static_cast<int>(e.cx + sx * u), static_cast<int>(e.cy - sy * v), 1);
    v_top = v_bottom;
  }
}

void plot_ellipse(Bitmap& b, const Ellipse& e) {
  const Ext rx = static_cast<Ext>(e.rx);
  plot_quarter(b, e, 1, 1, 0, rx);
  plot_quarter(b, e, -1, 1, 0, rx);
  plot_quarter(b, e, -1, -1, 0, rx);
  plot_quarter(b, e, 1, -1, 0, rx);
}

// The pixel of angle a, as fixed for the end points of an arc.
void plot_angle_point(Bitmap& b, const Ellipse& e, Ext a) {
  plot(b, e.cx + nearest(e.rx * cos(a)), e.cy - nearest(e.ry * sin(a)));
}

// The arc from `start` counterclockwise over `span` radians (0 <= span < 2 pi), split at the
// quarter boundaries; within a quarter the horizontal offset changes monotonically.
void plot_arc(Bitmap& b, const Ellipse& e, Ext start, Ext span) {
  start = fmod(start, kTwoPi);
  if (start < 0) start += kTwoPi;
  const Ext end = start + span;
  for (long long q = static_cast<long long>(floor(start / kHalfPi)); q * kHalfPi <= end; ++q) {
    const Ext a1 = std::max(start, q * kHalfPi);
    const Ext a2 = std::min(end, (q + 1) * kHalfPi);
    if (a1 > a2) continue;
    const Ext u1 = e.rx * fabs(cos(a1));
    const Ext u2 = e.rx * fabs(cos(a2));
    const int quarter = static_cast<int>(q % 4);
    const int sx = quarter == 0 || quarter == 3 ? 1 : -1;
    const int sy = quarter <= 1 ? 1 : -1;
    plot_quarter(b, e, sx, sy, std::min(u1, u2), std::max(u1, u2));
  }
}

// Moves of the relative drawing: the direction of each command letter.
bool move_of(char command, int& dx, int& dy) {
  switch (command) {
    case 'U':
      dx = 0, dy = -1;
      return true;
    case 'D':
      dx = 0, dy = 1;
      return true;
    case 'L':
      dx = -1, dy = 0;
      return true;
    case 'R':
      dx = 1, dy = 0;
      return true;
    case 'E':
      dx = 1, dy = -1;
      return true;
    case 'F':
      dx = 1, dy = 1;
      return true;
    case 'G':
      dx = -1, dy = 1;
      return true;
    case 'H':
      dx = -1, dy = -1;
      return true;
    default:
      return false;
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void enter_graphics_mode(Machine& m) {
  m.graphics = true;
  clear_graphics(m);
}

void leave_graphics_mode(Machine& m) {
  m.bitmap.clear();
  m.last_point = Point{};
  m.graphics = false;
  clear_screen(m);
}

void clear_graphics(Machine& m) {
  m.bitmap.clear();
  m.last_point = Point{};
  clear_screen(m);
}

void draw_point(Machine& m, Ext x, Ext y) {
  if (!all_finite({x, y})) return;
  const long long px = nearest(x);
  const long long py = nearest(y);
  plot(m.bitmap, px, py);
  set_last_point(m, px, py);
}

void draw_line(Machine& m, Ext x1, Ext y1, Ext x2, Ext y2) {
  if (!all_finite({x1, y1, x2, y2})) return;
  const long long ex = nearest(x2);
  const long long ey = nearest(y2);
  plot_line(m.bitmap, nearest(x1), nearest(y1), ex, ey);
  set_last_point(m, ex, ey);
}

void draw_circle(Machine& m, Ext x, Ext y, Ext r) {
  if (!all_finite({x, y, r})) return;
  const Ellipse e = make_ellipse(x, y, r);
  plot_ellipse(m.bitmap, e);
  set_last_point(m, e.cx, e.cy);
}

void draw_arc(Machine& m, Ext x, Ext y, Ext r, Ext start, Ext end) {
  if (!all_finite({x, y, r, start, end})) return;
  const Ellipse e = make_ellipse(x, y, r);
  Ext span = end - start;
  if (span < 0) span = fmod(span, kTwoPi) + kTwoPi;
  if (span >= kTwoPi) {
    plot_ellipse(m.bitmap, e);
  } else {
    plot_arc(m.bitmap, e, start, span);
  }
  // The end points exactly as the angle rule gives them, whatever rounding the walk met.
  plot_angle_point(m.bitmap, e, start);
  plot_angle_point(m.bitmap, e, end);
  set_last_point(m, e.cx, e.cy);
}

void draw_commands(Machine& m, std::string_view commands) {
  size_t i = 0;
  while (i < commands.size()) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
    long long count = 0;
    bool has_count = false;
    for (; i < commands.size() && is_digit(commands[i]); ++i) {
      count = std::min(count * 10 + (commands[i] - '0'), kFar);
      has_count = true;
    }
    int dx = 0;
    int dy = 0;
    if (!move_of(letter, dx, dy)) continue;  // blanks, separators and unused commands
    if (!has_count) count = 1;
    const long long x1 = m.last_point.x;
    const long long y1 = m.last_point.y;
    const long long x2 = std::clamp(x1 + dx * count, -kFar, kFar);
    const long long y2 = std::clamp(y1 + dy * count, -kFar, kFar);
    plot_line(m.bitmap, x1, y1, x2, y2);
    set_last_point(m, x2, y2);
  }
}

Image save_image(const Machine& m, Ext x1, Ext y1, Ext x2, Ext y2) {
  if (!all_finite({x1, y1, x2, y2})) return {};
  const long long left = std::max(std::min(nearest(x1), nearest(x2)), 0LL);
  const long long right = std::min(std::max(nearest(x1), nearest(x2)), kWidth - 1LL);
  const long long top = std::max(std::min(nearest(y1), nearest(y2)), 0LL);
  const long long bottom = std::min(std::max(nearest(y1), nearest(y2)), kHeight - 1LL);
  if (left > right || top > bottom) return {};
  Image image =
      Image::blank(static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1));
  const auto w = static_cast<size_t>(image.width);
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    copy_pixels(m.bitmap.bits.data(),
                (static_cast<size_t>(top) + y) * kWidth + static_cast<size_t>(left),
                image.bits.data(),
                y * w,
                w);
  }
  return image;
}

Image Image::blank(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.bits.assign((static_cast<size_t>(width) * static_cast<size_t>(height) + 7) / 8, 0);
  return image;
}

void put_image(Machine& m, Ext x, Ext y, const Image& image) {
  if (!all_finite({x, y})) return;
  const long long left = nearest(x);
  const long long top = nearest(y);
  // The image's columns that fall on the screen, the same in every row.
  const long long first = std::max(0LL, -left);
  const long long end = std::min<long long>(image.width, kWidth - left);
  if (first >= end) return;
  const auto w = static_cast<size_t>(image.width);
  for (int iy = 0; iy < image.height; ++iy) {
    const long long sy = top + iy;
    if (sy < 0 || sy >= kHeight) continue;
    copy_pixels(image.bits.data(),
                static_cast<size_t>(iy) * w + static_cast<size_t>(first),
                m.bitmap.bits.data(),
                static_cast<size_t>(sy) * kWidth + static_cast<size_t>(left + first),
                static_cast<size_t>(end - first));
  }
}

}  // namespace basrt
