// The stand-ins and runners of dialog_fixture.h.
#include "tests/zdesign/dialog_fixture.h"

#include "common/numeric.h"
#include "zdesign/program.h"

namespace dialog {

std::string keys(const Script& script) {
  std::string bytes;
  for (const std::string& answer : script) bytes += answer + "\n";
  return bytes;
}

Script joined(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Script text_only_design(const Script& then) {
  // Seven answers, numbered 0 to 6, so then[0] is answer 7 and at(8) is the screen it leads to.
  return joined({"1", "50", "1", "14", "50,-25", "Y", "N"}, then);
}

namespace {

Snapshot snapshot(const zdesign::Design& d) {
  return Snapshot{d.z0, d.freq_count, d.freq_mhz, d.r_cur, d.x_cur, d.r_new, d.x_new};
}

void fake_section(zdesign::Design& d, int choice, Calls& calls) {
  // Logged before the question below, so the call still counts when the script ends there.
  calls.sections.push_back(choice);
  calls.seen.push_back({d.r_cur[1], d.x_cur[1]});
  // The literal is split because F and A are hex digits and would otherwise join the \x0C escape.
  d.con.print(
      "\x0C"
      "FAKE SECTION " +
      std::to_string(choice));
  d.con.end_line();
  const float amount = d.con.input_number("HOW MUCH");
  if (amount == 999) throw basrt::ArithmeticError(basrt::ArithmeticFault::kOverflow);
  for (int i = 1; zdesign::in_design(d, i); ++i) {
    d.r_new[i] = d.r_cur[i] + amount;
    d.x_new[i] = d.x_cur[i] - amount;
  }
}

// Takes the snapshot however the dialog ends, also when the keyboard runs out.
struct SnapshotOnExit {
  const zdesign::Design& d;
  Snapshot& out;
  ~SnapshotOnExit() { out = snapshot(d); }
};

}  // namespace

Run run_with_stand_ins(const Script& script) {
  Run run;
  zdesign::FlowOperations ops;
  ops.run_section = [&](zdesign::Design& d, int choice) { fake_section(d, choice, run.calls); };
  ops.draw_chart_and_ask_plot_style = [&](zdesign::Design&) { ++run.calls.charts; };
  ops.plot_impedances = [&](zdesign::Design& d) {
    run.calls.plots.push_back(d.iteration_choice);
    run.calls.plotted.push_back({d.r_new[1], d.x_new[1]});
  };
  ops.plot_vswr_circle = [&](zdesign::Design&) { ++run.calls.vswr_circles; };
  run.result = session::run(
      [&](basrt::Console& con) {
        zdesign::Design d(con);
        // Declared after d, so it is destroyed first and still reads a live design.
        SnapshotOnExit guard{d, run.design};
        zdesign::run_dialog(d, ops);
      },
      keys(script));
  return run;
}

Run run_program(const Script& script) {
  Run run;
  run.result = session::run(zdesign::run_program, keys(script));
  return run;
}

}  // namespace dialog
