// The floating-point texts of the WebAssembly build, whose C++ library has only the integer
// to_chars and from_chars: the shortest digits found by printf's correctly rounded ones, read back
// by strtod, and strtod for the parse, held to what from_chars takes.
#include "common/float_chars.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace basrt {

namespace {

// The shortest digits that read back as `value` (a float or a double), in fixed or exponent
// form, whichever is shorter (fixed on a tie), as printf would write them.
template <class Real>
std::to_chars_result shortest_to_chars(char* first, char* last, Real value) {
  constexpr int kMaxDigits = sizeof(Real) == sizeof(float) ? 9 : 17;
  const auto reads_back = [value](const char* digits) {
    if constexpr (sizeof(Real) == sizeof(float)) return std::strtof(digits, nullptr) == value;
    return std::strtod(digits, nullptr) == value;
  };
  char digits[40];
  int precision = 1;
  for (; precision < kMaxDigits; ++precision) {
    std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(value));
    if (reads_back(digits)) break;
  }
  std::snprintf(digits, sizeof digits, "%.*e", precision - 1, static_cast<double>(value));
  std::string text(digits);
  std::string out;
  if (text == "inf" || text == "-inf" || text == "nan" || text == "-nan") {
    out = text;
  } else {
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa = text.substr(0, e);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    std::string scientific = mantissa.substr(0, 1);
    if (mantissa.size() > 1) scientific += "." + mantissa.substr(1);
    char tail[16];  // room for any int, though an exponent has at most three digits
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += tail;
    std::string fixed;
    const int count = static_cast<int>(mantissa.size());
    if (exponent + 1 >= count) {
      // A whole number: of the forms as long as the shortest, the exact digits are the closest.
      char whole[352];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
      fixed = whole;
    } else if (exponent >= 0) {
      fixed = mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
              mantissa.substr(static_cast<std::size_t>(exponent + 1));
    } else {
      fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    out = (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
  }
  if (static_cast<std::size_t>(last - first) < out.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

}  // namespace

std::to_chars_result float_to_chars(char* first, char* last, float value) {
  return shortest_to_chars(first, last, value);
}

std::to_chars_result float_to_chars(char* first, char* last, double value) {
  return shortest_to_chars(first, last, value);
}

namespace {

// The decimal [-]digits[.digits][e[+-]digits] at `first`, when it is a number of at most 15
// significant digits (below 2^53) times a power of ten within 10^±22: both are exact doubles,
// so one correctly rounded multiplication or division is the correctly rounded value, as strtod
// would give it. A Touchstone file's numbers are nearly all of this kind; the C library's strtod
// works in the software 128-bit long double here, dozens of times slower. Anything else: false.
bool read_simple_decimal(const char* first, const char* last, double& value, const char*& stop) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int significant = 0;
  int scale = 0;  // the power of ten of the last digit read
  bool any = false;
  auto take = [&](bool fraction) {
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
      any = true;
      if (digits != 0 || *p != '0') {
        if (++significant > 15) return false;
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      }
      if (fraction) --scale;
    }
    return true;
  };
  if (!take(false)) return false;
  if (p != last && *p == '.') {
    ++p;
    if (!take(true)) return false;
  }
  if (!any) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool down = q != last && *q == '-';
    if (q != last && (*q == '-' || *q == '+')) ++q;
    if (q != last && *q >= '0' && *q <= '9') {
      int exponent = 0;
      for (; q != last && *q >= '0' && *q <= '9'; ++q) {
        if (exponent > 1000) return false;
        exponent = exponent * 10 + (*q - '0');
      }
      scale += down ? -exponent : exponent;
      p = q;
    }
  }
  // A hexadecimal number or a special value is not read here.
  if (p != last && (*p == 'x' || *p == 'X')) return false;
  double v = static_cast<double>(digits);
  if (digits == 0) {
    v = 0;
  } else if (scale >= 0 && scale <= 22) {
    v *= kPowers[scale];
  } else if (scale < 0 && scale >= -22) {
    v /= kPowers[-scale];
  } else {
    return false;
  }
  value = negative ? -v : v;
  stop = p;
  return true;
}

}  // namespace

std::from_chars_result float_from_chars(const char* first, const char* last, double& value) {
  const char* simple_end = nullptr;
  if (read_simple_decimal(first, last, value, simple_end)) return {simple_end, std::errc()};
  const std::string text(first, last);
  if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) {
    return {first, std::errc::invalid_argument};
  }
  const std::size_t hex = text.find_first_of("xX");
  const std::string decimal = hex == std::string::npos ? text : text.substr(0, hex);
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(decimal.c_str(), &end);
  if (end == decimal.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - decimal.c_str());
  // strtod says ERANGE for a subnormal result too, which from_chars reads.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) {
    return {stop, std::errc::result_out_of_range};
  }
  value = parsed;
  return {stop, std::errc()};
}

}  // namespace basrt
