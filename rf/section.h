// The vocabulary of a matching network: an impedance at one frequency, the thirteen matching
// sections with the values each is given, and a section with its values as a network keeps it.
//
// A section's computation turns the impedance at one frequency into the impedance looking into
// the section, from its values alone, so it can be run at any frequency. Units: MHz, pF, uH,
// inches, ohms, degrees. Each formula is evaluated in basrt::Ext in the order of its parentheses
// and every named quantity is stored as a single before the next step uses it: the rounding at
// each store is part of the result, so a network computed here gives the dialog's digits. A
// formula whose stored result fails raises basrt::ArithmeticError (a zero divisor always as a
// division by zero, 0 / 0 included).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// The single 3.141593 that every formula takes for pi.
inline constexpr float kPi = 3.141593f;

// An impedance at one frequency, ohms.
struct Impedance {
  float r = 0;
  float x = 0;
};

// The values a matching section is given, as they were typed (the stub's letter as a capital):
// all that its computation at any frequency needs.
struct SectionValues {
  float cap_pf = 0;
  float ind_uh = 0;
  float line_z0 = 0;
  float vel_factor = 0;
  float length_in = 0;
  std::string stub_type;  // "O" open or "S" shorted
  std::string step_dir;   // "U", "u", "D" or "d"
  float ratio = 0;        // the transformer's impedance ratio
  float res_ohms = 0;
};

// One of the thirteen sections: its number and words in the section menu, its computation at one
// frequency and how its values are named.
struct SectionKind {
  int choice;                   // its number in the section menu, 1 .. 13
  std::string_view menu_words;  // its line of the menu: " 1 SERIES C"
  // The impedance looking into the section at `freq_mhz` with `z` beyond it.
  Impedance (*at)(const SectionValues& v, Impedance z, float freq_mhz);
  // Its values as the network's files name them: "100 PF".
  std::string (*values_text)(const SectionValues& v);
  // Its values as a user types them at its questions, in the order they are asked: "100";
  // "50", "1", "12.5", "S" for a stub.
  std::vector<std::string> (*answers)(const SectionValues& v);
};

// The thirteen, in the order of the menu.
std::span<const SectionKind> section_kinds();

// The kind of menu choice `choice`; nullptr for any number that names no section.
const SectionKind* section_kind(int choice);

// A section of a network with its values, as a design keeps it.
struct KeptSection {
  const SectionKind* section = nullptr;
  SectionValues values;
};

// A kept section in the words of the section menu, with the values it was given:
// " 1 SERIES C: 100 PF".
std::string describe(const KeptSection& kept);

// Whether the transformer steps down (its ratio taken as the reciprocal).
bool is_step_down(const SectionValues& v);

// The electrical length in degrees, stored as a single, of the series line (choice 5, length
// first) and of the stub (choice 10, frequency first) at `freq_mhz`.
float series_line_degrees(const SectionValues& v, float freq_mhz);
float stub_degrees(const SectionValues& v, float freq_mhz);

}  // namespace rf
