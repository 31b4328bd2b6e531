// The text of the bench pane (--bench): the design report as lines of at most 35 columns to
// stand beside the 80 x 25 screen: the network so far (each kept section in the menu's words
// with its values, the section on trial marked), the quality at each design frequency, and over
// a load file's band the worst VSWR, the ranges within 2 and 1.5 and a small plot of VSWR
// against frequency in braille.
#pragma once

#include <string>
#include <vector>

#include "rf/design_report.h"

namespace zdesign {

inline constexpr int kBenchColumns = 35;

// The pane's lines (UTF-8; a braille character is one column).
std::vector<std::string> bench_lines(const rf::DesignReport& report);

// `vswr` at each of `mhz` as `rows` rows of `columns` braille characters, VSWR 1 at the bottom
// to `top` at the top (higher values on the top row), frequency from left to right; a value that
// is not finite leaves its column blank.
std::vector<std::string> braille_vswr(const std::vector<double>& mhz,
                                      const std::vector<double>& vswr, double top, int columns,
                                      int rows);

}  // namespace zdesign
