// Numbers and strings as JSON text, for the documents written for a front-end (a drawing, the
// design report, the solver's answer).
#pragma once

#include <string>

namespace basrt {

// `v` in the shortest form that reads back to the same double, or null when it is not finite.
std::string json_number(double v);

// `s` as a JSON string: quotes and backslashes escaped, control characters as \u00XX.
std::string json_string(const std::string& s);

}  // namespace basrt
