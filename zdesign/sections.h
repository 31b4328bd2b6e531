// The thirteen matching sections, one row of the section table each: its words in the section
// menu, the title of its screen, its questions, its computation at one frequency and how the
// network file names its values. The menu, the section dialog, the network file and the flow all
// read this table.
//
// A section's computation turns the impedance at one frequency into the impedance looking into
// the section, from the values it was given alone, so it can be run at any frequency with the
// values a kept section keeps. A formula whose stored result fails raises basrt::ArithmeticError
// (a zero divisor always as a division by zero, 0 / 0 included).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "zdesign/design.h"

namespace zdesign {

struct Section {
  int choice;                   // its number in the section menu, 1 .. 13
  std::string_view menu_words;  // its line of the menu: " 1 SERIES C"
  std::string_view title;       // row 1 of its screen: "ADD SERIES CAPACITOR"
  // Asks its values from row 2 on, below the title, into `v`; false when an answer starts the
  // section again on a cleared screen.
  bool (*ask)(Design& d, SectionValues& v);
  // The impedance looking into the section at `freq_mhz` with `z` beyond it.
  Impedance (*at)(const SectionValues& v, Impedance z, float freq_mhz);
  // Its values as the network file names them: "100 PF".
  std::string (*values_text)(const SectionValues& v);
};

// The table, in the order of the menu.
std::span<const Section> sections();

// The row of menu choice `choice`; nullptr for any number that names no section.
const Section* section_of_choice(int choice);

// Runs section `choice` (1..13 of the section menu) on a cleared screen: its title, its questions
// into trial (the section into trial_section), and the trial impedances r_new, x_new from r_cur,
// x_cur for i = 1 .. freq_count. It does not show the iteration table. A failure leaves r_cur,
// x_cur untouched and r_new, x_new possibly part-written. Any other choice raises
// std::out_of_range.
void run_section(Design& d, int choice);

// A kept section in the words of the section menu, with the values it was given:
// " 1 SERIES C: 100 PF".
std::string describe(const KeptSection& kept);

// The electrical length in degrees, stored as a single, of the series line (choice 5, length
// first) and of the stub (choice 10, frequency first) at `freq_mhz`.
float series_line_degrees(const SectionValues& v, float freq_mhz);
float stub_degrees(const SectionValues& v, float freq_mhz);

}  // namespace zdesign
