// Placeholder: the drawing operations are being written.
#include "graphics.h"

namespace basrt {

void enter_graphics_mode(Machine& m) {
  m.graphics = true;
  clear_graphics(m);
}
void clear_graphics(Machine& m) { clear_screen(m); }
void draw_point(Machine&, long double, long double) {}
void draw_line(Machine&, long double, long double, long double, long double) {}
void draw_circle(Machine&, long double, long double, long double) {}
void draw_arc(Machine&, long double, long double, long double, long double, long double) {}
void draw_commands(Machine&, std::string_view) {}
Image save_image(const Machine&, long double, long double, long double, long double) { return {}; }
void put_image(Machine&, long double, long double, const Image&) {}

}  // namespace basrt
