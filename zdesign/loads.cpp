// Load entry and review. Frequencies count from 1; every loop runs i = 1, 2, ... while
// i <= freq_count, so a fractional count acts as its whole part.
#include "zdesign/loads.h"

#include <algorithm>
#include <string>

#include "common/number_format.h"

namespace zdesign {

void ask_characteristic_impedance(Design& d) {
  d.z0 = d.con.input_number("WHAT IS THE CHARACTERISTIC IMPEDANCE (IN OHMS)");
}

void ask_frequency_count(Design& d) {
  do {
    d.con.end_line();
    d.freq_count = d.con.input_number("HOW MANY FREQUENCIES (1-10)");
    d.con.end_line();
  } while (d.freq_count < 1 || d.freq_count > 10);
}

void enter_loads(Design& d) {
  basrt::Console& con = d.con;
  for (int i = 1; in_design(d, i); ++i) {
    con.print("INPUT FREQUENCY");
    con.print_number(static_cast<float>(i));
    d.freq_mhz[i] = con.input_number("IN MHZ");
    con.print("INPUT RS, XS  OF LOAD AT ");
    con.print_number(d.freq_mhz[i]);
    const std::vector<float> load = con.input_numbers("MHZ", 2);
    d.r_cur[i] = load[0];
    d.x_cur[i] = load[1];
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] = d.x_cur[i];
  }
}

void print_table_row(Design& d, float freq_mhz, float r_ohms, float x_ohms) {
  const std::string row = basrt::format_pattern("    #####.###", freq_mhz) +
                          basrt::format_pattern("       #####.###", r_ohms) +
                          basrt::format_pattern("       #####.###", x_ohms);
  d.con.print(row);
  d.con.end_line();
  // Past row 24 the screen scrolls, and the row's text ends on row 23 above the cursor.
  const int rows = static_cast<int>((row.size() + basrt::kCols - 1) / basrt::kCols);
  d.table_end_row = std::min(d.table_end_row + rows, basrt::kScrollRows - 1);
}

void start_table(Design& d, int first_row) {
  d.table_end_row = first_row - 1;
}

void show_load_review(Design& d) {
  basrt::Console& con = d.con;
  con.clear();
  con.end_line();
  con.print("     THESE WERE YOUR LOAD IMPEDANCE INPUTS:");
  con.end_line();
  con.end_line();
  con.print(kTableHeading);
  con.end_line();
  con.end_line();
  start_table(d, 6);
  for (int i = 1; in_design(d, i); ++i) print_table_row(d, d.freq_mhz[i], d.r_cur[i], d.x_cur[i]);
}

}  // namespace zdesign
