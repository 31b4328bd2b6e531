// Scripted rangecalc sessions for the tests: the keys of a whole calculation built from its
// parameters, and the result screens found among the screens at every wait.
#pragma once

#include <string>
#include <vector>

#include "tests/support/session.h"

namespace rangecalc_test {

// One calculation as the user types it. Numbers are given as typed.
struct Calculation {
  std::string title = "TEST LINK";
  std::string band = "V";
  std::string freq = "125";
  std::string power = "40";
  std::string sens = "-100";
  std::string gain_lower = "0";
  std::string gain_upper = "0";
  std::string coax = "0";
  std::string lower = "1";
  std::string upper = "1";
};

// The answers of one calculation, from the title to the upper height, each ended by LF.
inline std::string calculation_keys(const Calculation& k) {
  std::string keys;
  for (const std::string* answer : {&k.title,
                                    &k.band,
                                    &k.freq,
                                    &k.power,
                                    &k.sens,
                                    &k.gain_lower,
                                    &k.gain_upper,
                                    &k.coax,
                                    &k.lower,
                                    &k.upper}) {
    keys += *answer + "\n";
  }
  return keys;
}

// Colour menu left at once, the units question answered with `units`, then the calculation.
inline std::string start_keys(const Calculation& k, const std::string& units = "N") {
  return "\n" + units + "\n" + calculation_keys(k);
}

// Every screen at which a line input waited with `prompt` (ending in "?") as the whole cursor row.
inline std::vector<std::string> screens_asking(const session::Result& r,
                                               const std::string& prompt) {
  std::vector<std::string> screens;
  for (const session::Wait& w : r.waits) {
    if (session::row(w.text, w.machine.cursor.row) == prompt) screens.push_back(w.text);
  }
  return screens;
}

// The screens at which the option prompt waits, in order.
inline std::vector<std::string> result_screens(const session::Result& r) {
  return screens_asking(r, "YOUR CHOICE?");
}

inline std::string blanks(size_t n) {
  return std::string(n, ' ');
}

}  // namespace rangecalc_test
