// Placeholder until plotting lands.
#include "chart/chart.h"

namespace zdesign {

void plot_impedances(Design&) {}
void plot_vswr_circle(Design&) {}
void screen_copy(Design&) {}

}  // namespace zdesign
