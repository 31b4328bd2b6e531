// The matching dialog of zdesign as a state machine: start-up, the designs with their load entry,
// the section menu, the iteration menu under every trial, calculate mode, run another, good-bye.
#pragma once

#include <functional>

#include "zdesign/chart/chart.h"
#include "zdesign/design.h"
#include "zdesign/sections.h"

namespace zdesign {

// The operations of other parts that the dialog calls. The defaults are the program's own sections,
// chart and screen copy; a test may put others in their place to watch the dialog alone.
struct FlowOperations {
  std::function<void(Design&, int)> run_section = zdesign::run_section;
  std::function<void(Design&)> draw_chart_and_ask_plot_style =
      zdesign::draw_chart_and_ask_plot_style;
  std::function<void(Design&)> plot_impedances = zdesign::plot_impedances;
  std::function<void(Design&)> plot_vswr_circle = zdesign::plot_vswr_circle;
  std::function<void(Design&)> screen_copy = zdesign::screen_copy;
  // Around the dialog without changing it: before the count question of every load entry, once
  // the loads are entered, when a trial has been kept and when it has been discarded.
  std::function<void(Design&)> before_load_entry = [](Design&) {};
  std::function<void(Design&)> loads_entered = [](Design&) {};
  std::function<void(Design&)> section_kept = [](Design&) {};
  std::function<void(Design&)> trial_discarded = [](Design&) {};
};

// Runs the dialog from the start-up to the good-bye.
void run_dialog(Design& d, const FlowOperations& ops = {});

}  // namespace zdesign
