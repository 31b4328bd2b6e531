/*
 * Builds JSON text for single values, with no state kept between calls.
 */
#include "common/devices/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/float_chars.h"

namespace basrt {

std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[32];
  // The digits end at the returned pointer; no terminating NUL is relied on.
  const auto end = float_to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control characters below.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace basrt
