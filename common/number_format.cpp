// The free number format and the pattern format. Both start from the stored single widened
// exactly to double and from its 16-significant-digit decimal text, correctly rounded (glibc's
// printf converts exactly; a tie at the 17th digit goes to the even digit). The pattern format
// rounds that text, never the binary value, so what it shows agrees with the free format digits.
#include "common/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace basrt {
namespace {

// The magnitude as 16 significant digits d0 d1 ... d15 meaning d0.d1...d15 x 10^exponent.
struct Digits16 {
  std::string digits;
  int exponent = 0;
};

Digits16 sixteen_digits(double magnitude) {
  if (magnitude == 0) return {std::string(16, '0'), 0};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15e", magnitude);
  // buf is "d.ddddddddddddddde+XX".
  Digits16 d;
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, 15);
  d.exponent = std::atoi(buf + 18);
  return d;
}

std::string exponent_form(const std::string& digits, int exponent) {
  std::string out(1, digits[0]);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + buf;
}

// Fixed form without a 0 before the point: "14.19999980926514", ".5", "9.5".
std::string fixed_form(const std::string& digits, int exponent) {
  if (exponent < 0) return "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  std::string out = digits.substr(0, whole);
  if (out.size() < whole) out.append(whole - out.size(), '0');
  if (digits.size() > whole) out += "." + digits.substr(whole);
  return out;
}

// The free-format magnitude text, without sign place and trailing blank.
std::string free_magnitude(double magnitude) {
  if (magnitude < 1e16 && magnitude == std::floor(magnitude)) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.0f", magnitude);
    return buf;
  }
  Digits16 d = sixteen_digits(magnitude);
  const size_t last = d.digits.find_last_not_of('0');
  d.digits.erase(last + 1);
  const int places = static_cast<int>(d.digits.size()) - 1 - d.exponent;
  if (places <= 16 && d.exponent < 16) return fixed_form(d.digits, d.exponent);
  return exponent_form(d.digits, d.exponent);
}

// Where the numeric field of a pattern lies and what positions it has.
struct Field {
  size_t begin = std::string_view::npos;
  size_t end = 0;
  int integer_positions = 0;
  int decimal_positions = 0;
  bool has_point = false;
  bool grouped = false;
};

// The field starts at the first `#`, or at a point directly followed by `#`; it runs over `#`,
// commas left of the point and one point.
Field find_field(std::string_view pattern) {
  Field f;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool point_start = pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '#';
    if (pattern[i] == '#' || point_start) {
      f.begin = i;
      break;
    }
  }
  if (f.begin == std::string_view::npos) return f;
  size_t i = f.begin;
  for (; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '#') {
      ++(f.has_point ? f.decimal_positions : f.integer_positions);
    } else if (c == ',' && !f.has_point) {
      ++f.integer_positions;
      f.grouped = true;
    } else if (c == '.' && !f.has_point) {
      f.has_point = true;
    } else {
      break;
    }
  }
  f.end = i;
  return f;
}

// Adds 1 to a string of decimal digits, growing it on a carry out of the first digit.
void increment_digits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The magnitude rounded to `decimals` places on its 16-digit text, as whole-number digits of
// magnitude x 10^decimals (no leading zeros, "0" for zero).
std::string scaled_rounded(double magnitude, int decimals) {
  const Digits16 d = sixteen_digits(magnitude);
  const int kept = d.exponent + 1 + decimals;
  std::string out;
  if (kept >= 16) {
    out = d.digits + std::string(static_cast<size_t>(kept - 16), '0');
  } else if (kept > 0) {
    out = d.digits.substr(0, static_cast<size_t>(kept));
    if (d.digits[static_cast<size_t>(kept)] >= '5') increment_digits(out);
  } else {
    out = (kept == 0 && d.digits[0] >= '5') ? "1" : "0";
  }
  const size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

std::string group_in_threes(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The overflow mark and the free format without its leading blank: "%1181100 ", "%-10 ".
std::string overflow_text(float value) {
  const std::string free = format_free(value);
  return "%" + (free[0] == ' ' ? free.substr(1) : free);
}

// The text of the field, or "%" and the free format when the value does not fit.
std::string format_field(const Field& f, float value) {
  const double v = static_cast<double>(value);
  if (!std::isfinite(v)) return overflow_text(value);
  const std::string scaled = scaled_rounded(std::fabs(v), f.decimal_positions);
  const size_t decimals = static_cast<size_t>(f.decimal_positions);
  std::string padded = scaled;
  if (padded.size() <= decimals) padded.insert(0, decimals + 1 - padded.size(), '0');
  std::string whole = padded.substr(0, padded.size() - decimals);
  const std::string fraction = padded.substr(padded.size() - decimals);
  // A value below 1 shows its 0 only where the field has an integer position.
  if (whole == "0" && f.integer_positions == 0) whole.clear();

  const std::string sign = v < 0 ? "-" : "";
  const size_t room = static_cast<size_t>(f.integer_positions);
  const size_t n = whole.size();
  std::string integer = sign + whole;
  if (f.grouped && n + n / 3 <= room) {
    const std::string grouped = sign + group_in_threes(whole);
    if (grouped.size() <= room) integer = grouped;
  }
  if (integer.size() > room) return overflow_text(value);
  std::string out(room - integer.size(), ' ');
  out += integer;
  if (f.has_point) out += "." + fraction;
  return out;
}

}  // namespace

std::string format_free(float value) {
  const double v = static_cast<double>(value);
  // A stored single is never infinite or NaN (the checked store refuses them); this only keeps
  // the digit conversion on finite values.
  if (!std::isfinite(v)) return std::isnan(v) ? " NAN " : (v < 0 ? "-INF " : " INF ");
  return (v < 0 ? "-" : " ") + free_magnitude(std::fabs(v)) + " ";
}

std::string format_pattern(std::string_view pattern, float value) {
  const Field f = find_field(pattern);
  // A pattern without a field is all literal text; the number follows it in free format.
  if (f.begin == std::string_view::npos) return std::string(pattern) + format_free(value);
  std::string out(pattern.substr(0, f.begin));
  out += format_field(f, value);
  out += pattern.substr(f.end);
  return out;
}

}  // namespace basrt
