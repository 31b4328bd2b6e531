// The two ways numbers are printed: the free number format (sign place, digits, one blank) and the
// pattern format (a field of `#`, `,` and `.` inside literal text). Both show the stored single
// widened exactly to double, to 16 significant digits.
#pragma once

#include <string>
#include <string_view>

namespace basrt {

// Free number format: " 100 ", " 14.19999980926514 ", "-.5 ", " 1.500000030061316E+020 ".
std::string format_free(float value);

// Pattern format: the literal text of `pattern` with its one numeric field replaced by `value`,
// or by "%" and the free-format text without its leading blank when the value does not fit.
std::string format_pattern(std::string_view pattern, float value);

}  // namespace basrt
