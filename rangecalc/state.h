// The program-wide state of rangecalc: every variable of the dialog under its own name, in one
// struct, with the console it talks through. Numbers are singles as the machine stores them;
// height numbers and menu arrays count from 1 (index 0 is never read).
#pragma once

#include <array>
#include <string>

#include "common/console.h"
#include "rangecalc/range.h"

namespace rangecalc {

struct Calculator {
  explicit Calculator(basrt::Console& console) : con(console) {}

  basrt::Console& con;

  // Program flow: colours, answers, texts set at start-up.
  int letter_colour = 7;
  int background_colour = 0;
  std::string choice;
  std::string units_choice = "N";
  std::string hardcopy_title;
  std::string band;
  std::string rule_line;
  std::string print_margin;

  // Operating parameters.
  float op_freq_mhz = 0;
  float tx_power_dbm = 0;
  float tx_power_w = 0;
  float rx_sens_dbm = 0;
  float rx_sens_uv = 0;
  float gain_lower_dbi = 0;
  float gain_upper_dbi = 0;
  float coax_loss_db = 0;
  float height_lower_sel = 0;
  float height_upper_sel = 0;
  float height_lower_ft = 0;
  float height_upper_ft = 0;

  // Tables: the height menu, the loaded band and its records [upper][lower], lower <= upper.
  std::array<float, 16> height_menu_ft{};
  float ref_freq_mhz = 0;
  float freq_min_mhz = 0;
  float freq_max_mhz = 0;
  std::array<std::array<std::string, 16>, 16> path_table{};

  // The decoded curve of the selected height pair: loss_1 .. loss_5 and range_1 .. range_5 at
  // index 0 .. 4, with its first and last range in statute miles.
  std::string path_record;
  PathCurve curve;
  float range_1_miles = 0;
  float range_5_miles = 0;

  // The result of the last computation, which the printed report shows again.
  RangeResult result;
};

}  // namespace rangecalc
