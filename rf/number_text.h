// Numbers as the network's files and messages write them: a single in the shortest digits that read
// back as the same single, as typed or as a file writes it, and frequencies in MHz.
#pragma once

#include <string>

namespace rf {

// A single as short as it reads back as the same single: 14.2, not 14.1999998 ("1e-05" style
// exponents, as C++ writes them).
std::string shortest_single(float value);

// The shortest text that the line input reads back as exactly `value`, as a user would type it
// (an exponent with a capital E: 1E-05).
std::string typed_number(float value);

// A frequency in MHz as the written files write it: a single as short as it reads back as the same
// single (14.2), a double with the digits it takes to read back as the same double, at least those
// before the point (100, not 1e+02; 100.000000001).
std::string frequency_text(double mhz, bool is_single);

// A frequency in MHz to `digits` significant digits, as printf's %g writes it: 146.000001.
std::string mhz_digits(double mhz, int digits = 9);

// A frequency given in hertz, in MHz to nine significant digits and its unit: "146 MHz".
std::string hz_as_mhz_text(double hz);

}  // namespace rf
