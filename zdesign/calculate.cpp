// Calculate mode. The sub-mode question stands on row 5; the values are asked from row 9. Every
// result is stored through the checked store, so a zero frequency (or a result too large for a
// single) replaces the result lines with the failure's name instead of showing a value.
#include "zdesign/calculate.h"

#include <cmath>

#include "common/numeric.h"

namespace zdesign {

using basrt::Ext;

namespace {

using basrt::store_single;
using basrt::wide;

void ask_calc_choice(Design& d) {
  basrt::Console& con = d.con;
  con.print(d.clear_screen_text);
  con.print("DO YOU WISH TO CALCULATE  (1) L-C VALUES");
  con.end_line();
  con.print(d.cursor_down_text);
  con.print("                      OR  (2) LINE LENGTHS");
  con.print(d.cursor_down_text);
  con.end_line();
  do {
    d.calc_choice = con.input_number("WHAT IS YOUR CHOICE (1 OR 2)");
  } while (d.calc_choice != 1 && d.calc_choice != 2);
  con.print(d.cursor_down_text);
  con.print(d.cursor_down_text);
  con.end_line();
}

// X = 2 pi f L with L in microhenries and X = 1 / (2 pi f C) with C in picofarads, f in MHz.
void compute_lc_values(Design& d) {
  d.calc_l_uh = store_single(
      [&] { return wide(d.calc_x_ohms) / ((2 * wide(d.pi)) * wide(d.calc_freq_mhz)); });
  d.calc_c_pf = store_single(
      [&] { return 1000000 / (((2 * wide(d.pi)) * wide(d.calc_x_ohms)) * wide(d.calc_freq_mhz)); });
}

void print_lc_values(Design& d) {
  basrt::Console& con = d.con;
  con.print(d.cursor_down_text);
  con.print("USE INDUCTANCE OF ");
  con.print_using("#####.###", d.calc_l_uh);
  con.print(" UH ");
  con.print("OR CAPACITANCE OF ");
  con.print_using("#######.##", d.calc_c_pf);
  con.print(" PF");
  con.end_line();
  con.print(d.cursor_down_text);
  con.print("FOR REACTANCE OF ");
  con.print_using("#######.##", d.calc_x_ohms);
  con.print(" OHMS AT ");
  con.print_using("#####.###", d.calc_freq_mhz);
  con.print(" MHZ");
  con.end_line();
}

void ask_lc_values(Design& d) {
  basrt::Console& con = d.con;
  d.calc_freq_mhz = con.input_number("INPUT OPERATING FREQUENCY (MHZ)");
  do {
    d.calc_x_ohms = con.input_number("INPUT DESIRED REACTANCE (OHMS)");
  } while (d.calc_x_ohms == 0);
  // Capacitive reactances may be typed with their sign.
  d.calc_x_ohms = std::fabs(d.calc_x_ohms);
}

// 300 / f is the free-space wavelength in metres; 39.37 inches to the metre. The length is
// brought to the nearest hundredth of an inch, halves upward.
void compute_line_length(Design& d) {
  d.wavelength_in = store_single([&] { return (Ext(39.37) * 300) / wide(d.calc_freq_mhz); });
  d.calc_length_in = store_single([&] {
    return basrt::floor(((((wide(d.wavelength_in) * 100) * wide(d.calc_degrees)) / 360) *
                         wide(d.trial.vel_factor)) +
                        Ext(0.5)) /
           100;
  });
}

void ask_line_values(Design& d) {
  basrt::Console& con = d.con;
  d.calc_freq_mhz = con.input_number("INPUT OPERATING FREQUENCY (MHZ)");
  d.trial.vel_factor = con.input_number("INPUT VELOCITY FACTOR OF YOUR LINE");
  do {
    d.calc_degrees = con.input_number("INPUT ELECTRICAL LENGTH DESIRED IN DEGREES (0-360)");
  } while (d.calc_degrees < 0 || d.calc_degrees > 360);
}

void print_line_length(Design& d) {
  basrt::Console& con = d.con;
  con.print(d.cursor_down_text);
  con.print("ONE WAVELENGTH IN AIR =");
  con.print_using("######.##", d.wavelength_in);
  con.print(" INCHES AT ");
  con.print_using("#####.###", d.calc_freq_mhz);
  con.print(" MHZ");
  con.end_line();
  con.print(d.cursor_down_text);
  con.print_using("###.##", d.calc_degrees);
  con.print(" DEGREES WITH VEL FACTOR OF ");
  con.print_using("##.###", d.trial.vel_factor);
  con.print(" = ");
  con.print_using("######.##", d.calc_length_in);
  con.print(" INCHES");
  con.end_line();
}

// Both results are computed before either is shown, so a failure shows no value at all.
void run_sub_mode(Design& d) {
  try {
    if (d.calc_choice == 1) {
      ask_lc_values(d);
      compute_lc_values(d);
      print_lc_values(d);
    } else {
      ask_line_values(d);
      compute_line_length(d);
      print_line_length(d);
    }
  } catch (const basrt::ArithmeticError& e) {
    d.con.print(d.cursor_down_text);
    d.con.print(basrt::fault_message(e.fault()));
    d.con.end_line();
  }
}

}  // namespace

void run_calculate_mode(Design& d) {
  ask_calc_choice(d);
  run_sub_mode(d);
  d.con.print(d.cursor_down_text);
  d.con.print(d.cursor_down_text);
  d.con.print("PRESS ANY KEY TO RETURN TO MATCHING NETWORK MENU");
  d.con.end_line();
  d.con.wait_key();
}

}  // namespace zdesign
