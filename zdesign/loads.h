// The first half of a design: characteristic impedance, frequency count, the frequencies and the
// load impedance at each, and the load review table.
#pragma once

#include "zdesign/design.h"

namespace zdesign {

// Asks the characteristic impedance into z0; every number is accepted.
void ask_characteristic_impedance(Design& d);

// Asks the number of frequencies after a blank line, again after another blank line until it
// lies in 1..10 (a fraction is accepted and acts as its whole part).
void ask_frequency_count(Design& d);

// Asks each frequency and the load resistance and reactance at it; the trial starts as a copy.
void enter_loads(Design& d);

// Clears the screen and lists the loads: heading on rows 2 and 4, one row per frequency from 6.
void show_load_review(Design& d);

// The column heading shared by the load review and the iteration table.
inline constexpr const char* kTableHeading = "     FREQ (MHZ)        RS (OHMS)       XS (OHMS)";

// Prints one table row (frequency, resistance, reactance) and ends the line; table_end_row moves
// to the row it ended on. A row is 45 characters, more when a value takes the overflow form:
// past 80 it wraps onto the next row.
void print_table_row(Design& d, float freq_mhz, float r_ohms, float x_ohms);

// Where a table's first row is printed: table_end_row counts on from the row above.
void start_table(Design& d, int first_row);

}  // namespace zdesign
