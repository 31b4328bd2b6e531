// Placeholder: the number formats are being written.
#include "number_format.h"

#include <cstdio>

namespace basrt {

std::string format_free(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%.16g ", value < 0 ? "" : " ", static_cast<double>(value));
  return buf;
}

std::string format_pattern(std::string_view pattern, float value) {
  return std::string(pattern) + format_free(value);
}

}  // namespace basrt
