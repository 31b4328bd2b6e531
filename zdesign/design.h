// The program-wide state of zdesign: every variable of the dialog under its own name, in one
// struct, with the console it talks through. Per-frequency arrays are indexed 1..10 (index 0 is
// never read), as the dialog counts frequencies from 1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/graphics.h"
#include "rf/section.h"

namespace zdesign {

using FreqArray = std::array<float, 11>;

using rf::Impedance;
using rf::KeptSection;
using rf::kPi;
using rf::SectionValues;

struct Section;

struct Design {
  explicit Design(basrt::Console& console) : con(console) {}

  basrt::Console& con;

  // Constants set at start-up.
  float pi = 0;
  std::string clear_screen_text;  // code 12
  std::string cursor_down_text;   // code 31
  std::string marker_shape;

  // The design: characteristic impedance, frequencies and impedances.
  float z0 = 0;
  float freq_count = 0;
  FreqArray freq_mhz{};
  FreqArray r_cur{};
  FreqArray x_cur{};
  FreqArray r_new{};
  FreqArray x_new{};

  // The last screen row that the load review or iteration table wrote: below freq_count + 7 only
  // when a value in overflow form made a row wider than the screen, so that it wrapped.
  int table_end_row = 0;

  // The dialog.
  float hardware_config = 0;
  float section_choice = 0;
  float iteration_choice = 0;
  std::string answer;
  std::string plot_load_answer;

  // The section on trial: its row of the section table and the values it was given (the
  // velocity factor is also the one calculate mode asks).
  const Section* trial_section = nullptr;
  SectionValues trial;

  // The network so far, kept by the program for what it publishes around the dialog: the load
  // as entered, the sections kept from the load outward, and whether r_new holds a section's
  // trial rather than the load.
  FreqArray r_load{};
  FreqArray x_load{};
  std::vector<KeptSection> kept;
  bool trial_in_table = false;

  // Calculate mode.
  float calc_choice = 0;
  float calc_freq_mhz = 0;
  float calc_x_ohms = 0;
  float calc_l_uh = 0;
  float calc_c_pf = 0;
  float calc_degrees = 0;
  float wavelength_in = 0;
  float calc_length_in = 0;

  // The Smith chart.
  std::string plot_mode;
  basrt::Image clean_chart;
  basrt::Image last_chart;
  basrt::Image top_strip;
  FreqArray plot_dx{};
  FreqArray plot_dy{};
  float vswr_value = 0;
  float vswr_radius = 0;
};

// Whether frequency index i belongs to the design. Every loop over the frequencies runs
// i = 1, 2, ... while i <= freq_count, so a fractional count such as 2.5 acts as 2. The dialog
// keeps the count within 1..10; the bound on the arrays holds whatever the count.
inline bool in_design(const Design& d, int i) {
  return i < static_cast<int>(d.freq_mhz.size()) && static_cast<float>(i) <= d.freq_count;
}

}  // namespace zdesign
