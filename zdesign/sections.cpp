// The thirteen matching sections as the dialog runs them: the title of each screen and its
// questions. Every section clears the screen, prints its title on row 1, asks its values one per
// row from row 2 on, and writes r_new(i), x_new(i) from r_cur(i), x_cur(i) for i = 1 .. freq_count
// through the section's computation.
#include "zdesign/sections.h"

#include <array>
#include <stdexcept>

namespace zdesign {

namespace {

bool ask_series_c(Design& d, SectionValues& v) {
  v.cap_pf = d.con.input_number("WHAT IS VALUE (IN PF)");
  return true;
}

bool ask_series_l(Design& d, SectionValues& v) {
  v.ind_uh = d.con.input_number("WHAT IS VALUE (IN UH)");
  return true;
}

// C, then L, as the tuned circuits ask them.
bool ask_c_then_l(Design& d, SectionValues& v) {
  v.cap_pf = d.con.input_number("WHAT IS VALUE OF C (IN PF)");
  v.ind_uh = d.con.input_number("WHAT IS VALUE OF L (IN UH)");
  return true;
}

bool ask_series_line(Design& d, SectionValues& v) {
  v.line_z0 = d.con.input_number("WHAT IS LINE IMPEDANCE (OHMS)");
  v.vel_factor = d.con.input_number("WHAT IS VELOCITY FACTOR");
  v.length_in = d.con.input_number("WHAT IS LENGTH (IN INCHES)");
  return true;
}

bool ask_shunt_c(Design& d, SectionValues& v) {
  v.cap_pf = d.con.input_number("WHAT IS VALUE OF C (IN PF)");
  return true;
}

bool ask_shunt_l(Design& d, SectionValues& v) {
  v.ind_uh = d.con.input_number("WHAT IS VALUE OF L (IN UH)");
  return true;
}

// The stub question stands behind the length answer on row 4; only O, o, S, s are taken, any
// other answer brings a bare question mark on the next line.
bool ask_stub(Design& d, SectionValues& v) {
  v.line_z0 = d.con.input_number("WHAT IS LINE IMPEDANCE (OHMS)");
  v.vel_factor = d.con.input_number("WHAT IS LINE VELOCITY FACTOR");
  v.length_in = d.con.input_number("WHAT IS LENGTH (IN INCHES)");
  d.con.locate(4, 40);
  d.con.print("OPEN (O) OR SHORTED (S) STUB");
  for (;;) {
    v.stub_type = d.con.input_text("");
    if (v.stub_type == "s") v.stub_type = "S";
    if (v.stub_type == "o") v.stub_type = "O";
    if (v.stub_type == "O" || v.stub_type == "S") return true;
  }
}

// A wrong direction answer starts the section again on a cleared screen.
bool ask_transformer(Design& d, SectionValues& v) {
  v.step_dir = d.con.input_text("STEP UP OR DOWN (U OR D)");
  if (v.step_dir != "U" && v.step_dir != "u" && !rf::is_step_down(v)) return false;
  v.ratio = d.con.input_number("WHAT TRANSFORMATION RATIO");
  return true;
}

bool ask_resistor(Design& d, SectionValues& v) {
  v.res_ohms = d.con.input_number("WHAT VALUE OF R");
  return true;
}

// clang-format off
const std::array<Section, 13> kSections = {{
    {rf::section_kind(1), "ADD SERIES CAPACITOR", ask_series_c},
    {rf::section_kind(2), "ADD SERIES INDUCTOR", ask_series_l},
    {rf::section_kind(3), "ADD SERIES TUNED (SERIES L-C)", ask_c_then_l},
    {rf::section_kind(4), "ADD SERIES TUNED (PARALLEL L-C)", ask_c_then_l},
    {rf::section_kind(5), "ADD SERIES TRANSMISSION LINE", ask_series_line},
    {rf::section_kind(6), "ADD SHUNT CAPACITOR", ask_shunt_c},
    {rf::section_kind(7), "ADD SHUNT INDUCTOR", ask_shunt_l},
    {rf::section_kind(8), "ADD SHUNT TUNED (SERIES L-C)", ask_c_then_l},
    {rf::section_kind(9), "ADD SHUNT TUNED (PARALLEL L-C)", ask_c_then_l},
    {rf::section_kind(10), "ADD SHUNT TRANSMISSION LINE", ask_stub},
    {rf::section_kind(11), "ADD TRANSFORMER", ask_transformer},
    {rf::section_kind(12), "ADD SERIES RESISTOR", ask_resistor},
    {rf::section_kind(13), "ADD SHUNT RESISTOR", ask_resistor},
}};
// clang-format on

// Clears the screen (code 12) and prints the title on row 1.
void show_title(Design& d, std::string_view title) {
  d.con.print(d.clear_screen_text.empty() ? std::string_view("\x0C") : d.clear_screen_text);
  d.con.print(title);
  d.con.end_line();
}

}  // namespace

std::span<const Section> sections() {
  return kSections;
}

const Section* section_of_choice(int choice) {
  for (const Section& s : kSections) {
    if (s.kind->choice == choice) return &s;
  }
  return nullptr;
}

void run_section(Design& d, int choice) {
  const Section* section = section_of_choice(choice);
  if (section == nullptr) throw std::out_of_range("section choice out of range");
  d.trial_section = section;
  do {
    show_title(d, section->title);
  } while (!section->ask(d, d.trial));
  // Runs for i = 1, 2, ... while i <= freq_count (2.5 visits 1 and 2).
  for (int i = 1; in_design(d, i); ++i) {
    const Impedance z = section->kind->at(d.trial, {d.r_cur[i], d.x_cur[i]}, d.freq_mhz[i]);
    d.r_new[i] = z.r;
    d.x_new[i] = z.x;
  }
}

}  // namespace zdesign
