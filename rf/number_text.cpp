#include "rf/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/line_items.h"

namespace rf {

std::string shortest_single(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, error == std::errc() ? end : text);
}

std::string typed_number(float value) {
  std::string shortest = shortest_single(value);
  for (char& c : shortest) {
    if (c == 'e') c = 'E';
  }
  if (basrt::parse_number_prefix(shortest) == value) return shortest;
  char text[32];
  std::snprintf(text, sizeof text, "%.9G", static_cast<double>(value));
  return text;
}

std::string frequency_text(double mhz, bool is_single) {
  if (is_single) return shortest_single(static_cast<float>(mhz));
  // At least the digits before the point, so that 100 is not 1e+02.
  const int whole = std::isfinite(mhz) && std::fabs(mhz) >= 1
                        ? static_cast<int>(std::log10(std::fabs(mhz))) + 1
                        : 1;
  char text[40];
  for (int digits = std::min(whole, 17); digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, mhz);
    if (std::strtod(text, nullptr) == mhz) break;
  }
  return text;
}

std::string mhz_digits(double mhz, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, mhz);
  return text;
}

std::string hz_as_mhz_text(double hz) {
  return mhz_digits(hz / 1e6) + " MHz";
}

}  // namespace rf
