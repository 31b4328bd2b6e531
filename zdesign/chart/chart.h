// The Smith chart: its one-time drawing at start-up with graphics hardware, and the plot, VSWR
// circle and screen copy operations that the matching dialog calls.
#pragma once

#include <optional>
#include <vector>

#include "zdesign/design.h"

namespace zdesign {

// With hardware_config 2: switches to the graphics screen, draws the chart, saves clean_chart and
// last_chart, shows the screen-dump notice and asks the plot style into plot_mode.
void draw_chart_and_ask_plot_style(Design& d);

// Plots r_new, x_new on the clean chart (iteration_choice 4) or the last chart, waits for a key,
// saves last_chart, clears the screen and puts the top strip back.
void plot_impedances(Design& d);

// The same with `trace`, a band of impedances in the order of their frequencies, drawn after the
// markers as a dotted line through the points where they map as the markers do; a point that is
// missing or does not map breaks the line. It belongs to the chart from then on, as the markers
// do.
void plot_impedances_with_trace(Design& d, const std::vector<std::optional<Impedance>>& trace);

// Blanks the iteration menu, asks a VSWR and draws its circle on the last chart; ends like plot.
void plot_vswr_circle(Design& d);

// Prints ESC @ and screen rows 1 .. freq_count + 7 at 79 characters each, then two line ends.
void screen_copy(Design& d);

}  // namespace zdesign
