// The first steps of zdesign's start-up: the program constants, the title screen and the
// hardware question. The chart (graphics hardware only) is drawn by the caller afterwards.
#pragma once

#include "zdesign/design.h"

namespace zdesign {

// Sets pi, clear_screen_text, cursor_down_text and marker_shape.
void set_constants(Design& d);

// Clears the screen and shows the program title, version and credit lines (rows 2 to 10).
void show_title_screen(Design& d);

// Shows the hardware menu from row 17 and reads hardware_config until it is exactly 1 or 2.
void ask_hardware_config(Design& d);

}  // namespace zdesign
