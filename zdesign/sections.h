// The thirteen matching sections as the dialog runs them, one row of the section table each: its
// computation and words (rf::SectionKind), the title of its screen and its questions. The menu,
// the section dialog and the flow all read this table.
#pragma once

#include <span>
#include <string_view>

#include "rf/section.h"
#include "zdesign/design.h"

namespace zdesign {

struct Section {
  const rf::SectionKind* kind;  // its number, menu words, computation and values' words
  std::string_view title;       // row 1 of its screen: "ADD SERIES CAPACITOR"
  // Asks its values from row 2 on, below the title, into `v`; false when an answer starts the
  // section again on a cleared screen.
  bool (*ask)(Design& d, SectionValues& v);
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

}  // namespace zdesign
