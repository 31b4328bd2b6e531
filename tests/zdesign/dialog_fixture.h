// Shared pieces of the zdesign dialog tests: scripts of answers, and a dialog run whose sections
// and chart operations are stand-ins that log what the dialog asked of them.
//
// A script is a list of answers, one per wait for input: a typed line, or "" for a single key at
// a key wait. So the screen at wait k is the screen on which answer k is typed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/session.h"
#include "zdesign/design.h"
#include "zdesign/flow.h"

namespace dialog {

using Script = std::vector<std::string>;

// The keyboard bytes of a script: every answer ended by LF.
std::string keys(const Script& script);

// The answers of `a` followed by those of `b`.
Script joined(Script a, const Script& b);

// Hardware 1, z0 50, one frequency of 14 MHz with a load of 50 - j25, satisfied, not printed:
// the next wait is the section question of the section menu; `then` follows.
Script text_only_design(const Script& then = {});

// What a stand-in saw when the dialog called it.
struct Calls {
  std::vector<int> sections;                  // choice of each section run
  std::vector<std::array<float, 2>> seen;     // r_cur(1), x_cur(1) at the start of each section
  std::vector<float> plots;                   // iteration_choice at each plot
  std::vector<std::array<float, 2>> plotted;  // r_new(1), x_new(1) at each plot
  int vswr_circles = 0;
  int charts = 0;
};

// The design as it stood when the dialog ended (or the keyboard ran out).
struct Snapshot {
  float z0 = 0;
  float freq_count = 0;
  zdesign::FreqArray freq_mhz{}, r_cur{}, x_cur{}, r_new{}, x_new{};
};

struct Run {
  session::Result result;
  Calls calls;
  Snapshot design;

  // The screen on which answer k of the script is typed (-1: the last screen).
  const std::string& at(int k) const { return result.screen(k); }
};

// Runs the dialog with stand-ins: a section that clears the screen, prints "FAKE SECTION n" on
// row 1, asks "HOW MUCH" on row 2 and adds that much to every resistance and takes it from every
// reactance (999 raises an overflow instead); chart operations that only log; the program's own
// screen copy.
Run run_with_stand_ins(const Script& script);

// Runs the whole program with its own sections (the chart as it is).
Run run_program(const Script& script);

}  // namespace dialog
