// Placeholder until the chart lands: nothing is drawn.
#include "chart/chart.h"

namespace zdesign {

void draw_chart_and_ask_plot_style(Design&) {}

}  // namespace zdesign
