// Drawing on the 640 x 200 one-bit screen. Coordinates arrive as numbers and are taken to the
// nearest pixel, halves to the even neighbour; whatever falls outside the screen is not drawn.
// Everything draws in the foreground colour (1).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/model/machine.h"
#include "common/numeric.h"

namespace basrt {

// A saved rectangle of pixels, eight to a byte: a program keeps several whole charts at once
// (zdesign its clean chart, its last chart and the strip above it), at a byte per pixel the most
// of its memory.
struct Image {
  int width = 0;
  int height = 0;
  // Packed as the bitmap is, one run of pixels row after row: pixel k (x + y * width) is bit
  // 7 - k % 8 of byte k / 8, so that a row goes to and from the bitmap in spans; spare bits 0.
  std::vector<uint8_t> bits;

  // An image of width x height pixels, all 0.
  static Image blank(int width, int height);
  uint8_t at(int x, int y) const {
    const size_t k = index(x, y);
    return static_cast<uint8_t>((bits[k / 8] >> (7 - k % 8)) & 1);
  }
  void set(int x, int y, uint8_t v) {
    const size_t k = index(x, y);
    const auto mask = static_cast<uint8_t>(0x80u >> (k % 8));
    bits[k / 8] = static_cast<uint8_t>(v != 0 ? bits[k / 8] | mask : bits[k / 8] & ~mask);
  }
  bool empty() const { return bits.empty(); }
  bool operator==(const Image&) const = default;

 private:
  size_t index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
};

// Switches the display to the graphics screen, cleared.
void enter_graphics_mode(Machine& m);

// Switches the display back to the text screen, blank, with the bitmap cleared.
void leave_graphics_mode(Machine& m);

// All pixels 0, text cursor to row 1, column 1, last point to (320,100).
void clear_graphics(Machine& m);

// Sets one pixel; the point becomes the last point.
void draw_point(Machine& m, Ext x, Ext y);

// A straight line with both ends included, clipped; (x2, y2) becomes the last point.
void draw_line(Machine& m, Ext x1, Ext y1, Ext x2, Ext y2);

// An ellipse around (x, y) with horizontal radius r and vertical radius r x 5/12, each taken to
// the nearest whole pixel (0 counts as 1); the centre becomes the last point. The aspect 5/12 is
// the screen's single-precision 0.4166667, so a vertical radius that falls on a half exactly with
// 5/12 (r = 6 gives 2.5) goes up.
void draw_circle(Machine& m, Ext x, Ext y, Ext r);

// The arc of that ellipse counterclockwise from `start` to `end` (radians from the positive x
// direction, counterclockwise as seen on the screen). The end points lie at
// (x + nearest(rx cos a), y - nearest(ry sin a)); the arc's pixels are among the full ellipse's.
// An end below the start goes on past the positive x direction; a span of a full turn or more
// draws the whole ellipse. The centre becomes the last point.
void draw_arc(Machine& m, Ext x, Ext y, Ext r, Ext start, Ext end);

// Relative drawing: U D L R E F G H (either case), each with an optional count (default 1), from
// the last point; each move draws a line to its new position, which becomes the last point.
// Other characters are passed over.
void draw_commands(Machine& m, std::string_view commands);

// The pixels of the rectangle with corners (x1, y1) and (x2, y2), both included. Only the part on
// the screen is saved; a rectangle wholly off the screen gives an empty image.
Image save_image(const Machine& m, Ext x1, Ext y1, Ext x2, Ext y2);

// Writes the image's pixels with its top-left corner at (x, y), clipped.
void put_image(Machine& m, Ext x, Ext y, const Image& image);

// The graphics services as a program calls them: the operations above on the screen of one
// machine, which the Console hands out beside its text services. A program draws through this
// and never holds the machine itself.
class Graphics {
 public:
  explicit Graphics(Machine& m) : m_(m) {}
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Switches the display to the graphics screen, cleared.
  void enter_mode() { enter_graphics_mode(m_); }
  void point(Ext x, Ext y) { draw_point(m_, x, y); }
  void line(Ext x1, Ext y1, Ext x2, Ext y2) { draw_line(m_, x1, y1, x2, y2); }
  void circle(Ext x, Ext y, Ext r) { draw_circle(m_, x, y, r); }
  void arc(Ext x, Ext y, Ext r, Ext start, Ext end) { draw_arc(m_, x, y, r, start, end); }
  void draw(std::string_view commands) { draw_commands(m_, commands); }
  Image save(Ext x1, Ext y1, Ext x2, Ext y2) const { return save_image(m_, x1, y1, x2, y2); }
  void put(Ext x, Ext y, const Image& image) { put_image(m_, x, y, image); }

 private:
  Machine& m_;
};

}  // namespace basrt
