#include "rf/number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/float_chars.h"
#include "common/line_items.h"
#include "common/wide_product.h"

namespace rf {

std::string shortest_single(float value) {
  char text[32];
  const auto [end, error] = basrt::float_to_chars(text, text + sizeof text, value);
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
  // No fewer digits than the shortest text that reads back as `mhz` has (its significant
  // digits: no sign, point, exponent or zeros at either end); from there on, the first count that
  // %g's own rounding makes read back.
  char text[40];
  const char* const end = basrt::float_to_chars(text, text + sizeof text, mhz).ptr;
  const char* first = text;
  const char* last = std::find(static_cast<const char*>(text), end, 'e');
  int digits_of_shortest = 0;
  for (const char* c = first; c != last; ++c) digits_of_shortest += *c >= '0' && *c <= '9';
  for (; first != last && (*first < '1' || *first > '9'); ++first) {
    digits_of_shortest -= *first == '0';
  }
  for (; last != first && (last[-1] == '0' || last[-1] == '.'); --last) {
    digits_of_shortest -= last[-1] == '0';
  }
  // A whole number of more than 17 digits may come in its exact digits.
  digits_of_shortest = std::min(digits_of_shortest, 17);
  size_t length = 0;
  for (int digits = std::max(std::min(whole, 17), digits_of_shortest); digits <= 17; ++digits) {
    length = static_cast<size_t>(std::snprintf(text, sizeof text, "%.*g", digits, mhz));
    if (std::strtod(text, nullptr) == mhz) break;
  }
  return std::string(text, length);
}

namespace {

using basrt::Ext;
__extension__ typedef unsigned __int128 U128;

// An extended value as sign, class and significand * 2^exponent, the significand's top bit set
// for every finite non-zero value (a subnormal shifted up, its exponent lowered).
struct ExtParts {
  enum class Kind { kZero, kFinite, kInf, kNan } kind = Kind::kZero;
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

ExtParts parts_of(Ext value) {
  ExtParts p;
#if RADIOCALC_SOFT_EXTENDED
  using Kind = basrt::Extended::Kind;
  p.negative = value.is_negative();
  switch (value.kind()) {
    case Kind::kZero:
      return p;
    case Kind::kInf:
      p.kind = ExtParts::Kind::kInf;
      return p;
    case Kind::kNan:
      p.kind = ExtParts::Kind::kNan;
      return p;
    case Kind::kFinite:
      break;
  }
  p.significand = value.significand();
  p.exponent = value.exponent() - 63;
#else
  // The x87 format: a 64-bit significand with its leading bit, then 15 bits of exponent biased
  // by 16383 and the sign.
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof bytes);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, 8);
  const unsigned top = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
  const int biased = static_cast<int>(top & 0x7FFF);
  p.negative = (top & 0x8000) != 0;
  if (biased == 0x7FFF) {
    p.kind = (significand << 1) == 0 ? ExtParts::Kind::kInf : ExtParts::Kind::kNan;
    return p;
  }
  if (significand == 0) return p;
  p.significand = significand;
  p.exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
#endif
  p.kind = ExtParts::Kind::kFinite;
  const int shift = std::countl_zero(p.significand);
  p.significand <<= shift;
  p.exponent -= shift;
  return p;
}

constexpr int kDigits = 15;
constexpr std::uint64_t kLow = 100000000000000ULL;  // 10^14: the smallest 15-digit number
constexpr std::uint64_t kHigh = 10 * kLow;

// 5^k for k = 0 .. 55, every one below 2^128.
struct PowersOfFive {
  U128 p[56];
  constexpr PowersOfFive() : p() {
    p[0] = 1;
    for (int k = 1; k < 56; ++k) p[k] = p[k - 1] * 5;
  }
};
constexpr PowersOfFive kFive;

// The value times 10^s cut to a whole number, and where the cut-off part stands against one
// half: -1 below, 0 exactly, 1 above.
struct Scaled {
  std::uint64_t whole = 0;
  int against_half = -1;
  bool done = false;  // false: the fast ways do not reach this value
};

// Bits [from, from + 64) of the 192-bit number w (lowest word first).
std::uint64_t bits_at(const std::uint64_t (&w)[3], int from) {
  const int word = from / 64;
  const int bit = from % 64;
  std::uint64_t v = word < 3 ? w[word] >> bit : 0;
  if (bit != 0 && word + 1 < 3) v |= w[word + 1] << (64 - bit);
  return v;
}

// Whether any bit of w below position `to` is set.
bool any_below(const std::uint64_t (&w)[3], int to) {
  for (int word = 0; word * 64 < to; ++word) {
    const int bits = std::min(64, to - word * 64);
    const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
    if ((w[word] & mask) != 0) return true;
  }
  return false;
}

// significand * 2^exponent * 10^s for 0 <= s <= 55: significand * 5^s is at most 192 bits, and
// the value times 10^s is that shifted right (a left shift cannot happen at 15 digits).
Scaled scale_up(std::uint64_t significand, int exponent, int s) {
  const U128 five = kFive.p[s];
  const int shift = -(exponent + s);
  Scaled r;
  if (s <= 27 && shift > 0 && shift < 128) {
    // 5^s below 2^64, as for the values of a file's S-parameters: one 128-bit product, in two
    // 64-bit halves (WebAssembly has no 128-bit integers: the compiler's would be calls).
    const basrt::Wide product = basrt::multiply_wide(significand, static_cast<std::uint64_t>(five));
    const std::uint64_t high = product.high;
    const std::uint64_t low = product.low;
    if (shift >= 64 || (high >> shift) == 0) {
      const int half_bit = shift - 1;  // the bit of one half below the whole number
      if (shift >= 64) {
        r.whole = shift == 64 ? high : high >> (shift - 64);
      } else {
        r.whole = (low >> shift) | (high << (64 - shift));
      }
      bool half = false;
      bool below = false;
      if (half_bit >= 64) {
        half = ((high >> (half_bit - 64)) & 1) != 0;
        below = low != 0 || (high & ((std::uint64_t{1} << (half_bit - 64)) - 1)) != 0;
      } else {
        half = ((low >> half_bit) & 1) != 0;
        below = (low & ((std::uint64_t{1} << half_bit) - 1)) != 0;
      }
      r.against_half = half ? (below ? 1 : 0) : -1;
      r.done = true;
      return r;
    }
  }
  const U128 low = static_cast<U128>(significand) * static_cast<std::uint64_t>(five);
  const U128 high =
      static_cast<U128>(significand) * static_cast<std::uint64_t>(five >> 64) + (low >> 64);
  const std::uint64_t w[3] = {static_cast<std::uint64_t>(low),
                              static_cast<std::uint64_t>(high),
                              static_cast<std::uint64_t>(high >> 64)};
  if (shift <= 0 || shift >= 192) return r;
  // The whole part must fit in 64 bits: nothing at or above shift + 64.
  if (shift + 64 < 192 && bits_at(w, shift + 64) != 0) return r;
  if (shift + 128 < 192 && bits_at(w, shift + 128) != 0) return r;
  r.whole = bits_at(w, shift);
  // The cut-off part: its top bit is the half; anything below that puts it above the half.
  const bool half = (bits_at(w, shift - 1) & 1) != 0;
  r.against_half = half ? (any_below(w, shift - 1) ? 1 : 0) : -1;
  r.done = true;
  return r;
}

// significand * 2^exponent / 10^t for 1 <= t <= 27 (5^t below 2^64), where the numerator and
// denominator fit in 128 bits.
Scaled scale_down(std::uint64_t significand, int exponent, int t) {
  Scaled r;
  if (t > 27) return r;
  const U128 five = kFive.p[t];
  U128 numerator = significand;
  U128 denominator = five;
  const int shift = exponent - t;
  if (shift >= 0) {
    if (shift > 63) return r;
    numerator <<= shift;
  } else {
    if (-shift > 63) return r;
    denominator <<= -shift;
  }
  const U128 whole = numerator / denominator;
  const U128 rest = numerator % denominator;
  if ((whole >> 64) != 0) return r;
  r.whole = static_cast<std::uint64_t>(whole);
  const U128 twice = rest << 1;  // rest < denominator < 2^127
  r.against_half = twice < denominator ? -1 : (twice == denominator ? 0 : 1);
  r.done = true;
  return r;
}

// A whole number of any size, in base 2^32 from the lowest digit up: for the values beyond the
// fast ways (beyond about 10^-40 and 10^37), exact and slower.
using Big = std::vector<std::uint32_t>;

void multiply(Big& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& digit : n) {
    const std::uint64_t v = static_cast<std::uint64_t>(digit) * factor + carry;
    digit = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
}

void multiply_by_power_of_five(Big& n, int k) {
  for (; k >= 13; k -= 13) multiply(n, 1220703125u);  // 5^13
  std::uint32_t five = 1;
  for (int i = 0; i < k; ++i) five *= 5;
  multiply(n, five);
}

// n /= divisor; the remainder.
std::uint32_t divide(Big& n, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (size_t i = n.size(); i-- > 0;) {
    const std::uint64_t v = (rest << 32) | n[i];
    n[i] = static_cast<std::uint32_t>(v / divisor);
    rest = v % divisor;
  }
  while (!n.empty() && n.back() == 0) n.pop_back();
  return static_cast<std::uint32_t>(rest);
}

bool bit_of(const Big& n, long long bit) {
  const auto word = static_cast<size_t>(bit / 32);
  return word < n.size() && ((n[word] >> (bit % 32)) & 1) != 0;
}

// The whole number n / 2^shift when it fits in 64 bits, and the cut-off part against one half.
Scaled shifted_right(const Big& n, long long shift) {
  Scaled r;
  const long long bits = static_cast<long long>(n.size()) * 32;
  if (shift - 1 >= bits) return r;
  for (long long b = shift + 64; b < bits; ++b) {
    if (bit_of(n, b)) return r;
  }
  for (int b = 63; b >= 0; --b) r.whole = (r.whole << 1) | (bit_of(n, shift + b) ? 1 : 0);
  bool below = false;
  for (long long b = 0; b < shift - 1 && !below; ++b) below = bit_of(n, b);
  r.against_half = bit_of(n, shift - 1) ? (below ? 1 : 0) : -1;
  r.done = true;
  return r;
}

// The whole number n / 10^k when it fits in 64 bits, and the cut-off part against one half.
Scaled digits_removed(Big n, long long k) {
  Scaled r;
  bool sticky = false;
  for (long long left = k - 1; left > 0;) {
    const int step = left >= 9 ? 9 : static_cast<int>(left);
    std::uint32_t power = 1;
    for (int i = 0; i < step; ++i) power *= 10;
    sticky = divide(n, power) != 0 || sticky;
    left -= step;
  }
  const std::uint32_t digit = k > 0 ? divide(n, 10) : 0;
  if (n.size() > 2) return r;
  r.whole = n.empty() ? 0 : n[0] | (n.size() > 1 ? static_cast<std::uint64_t>(n[1]) << 32 : 0);
  r.against_half = digit > 5 || (digit == 5 && sticky) ? 1 : (digit == 5 ? 0 : -1);
  r.done = true;
  return r;
}

// significand * 2^exponent * 10^s by exact arithmetic of any size.
Scaled scale_exactly(std::uint64_t significand, int exponent, int s) {
  Big n{static_cast<std::uint32_t>(significand), static_cast<std::uint32_t>(significand >> 32)};
  if (s >= 0) {
    // significand * 5^s * 2^(exponent + s); at 15 digits never a left shift.
    multiply_by_power_of_five(n, s);
    const long long shift = -(static_cast<long long>(exponent) + s);
    return shift > 0 ? shifted_right(n, shift) : Scaled{};
  }
  // value / 10^t as n / 10^k, n whole.
  long long k = -static_cast<long long>(s);
  if (exponent >= 0) {
    for (int e = exponent; e > 0; e -= 31) multiply(n, 1u << std::min(e, 31));
  } else {
    multiply_by_power_of_five(n, -exponent);  // 2^-e = 5^e / 10^e
    k -= exponent;
  }
  return digits_removed(std::move(n), k);
}

// The 15 correctly rounded digits of a finite non-zero value and its decimal exponent.
void fifteen_digits(const ExtParts& p, char* digits, int& decimal_exponent) {
  // 2^(exponent + 63) <= value < 2^(exponent + 64): the decimal exponent is this or one more.
  const double lowest = (p.exponent + 63) * 0.30102999566398119521;
  int e = static_cast<int>(lowest);
  if (e > lowest) --e;  // toward minus infinity
  std::uint64_t n = 0;
  for (;;) {
    const int s = kDigits - 1 - e;
    Scaled r = s >= 0 ? (s <= 55 ? scale_up(p.significand, p.exponent, s) : Scaled{})
                      : scale_down(p.significand, p.exponent, -s);
    if (!r.done) r = scale_exactly(p.significand, p.exponent, s);
    if (!r.done || r.whole >= kHigh) {
      ++e;
      continue;
    }
    n = r.whole;
    if (r.against_half > 0 || (r.against_half == 0 && (n & 1) != 0)) ++n;
    break;
  }
  if (n == kHigh) {
    n = kLow;
    ++e;
  }
  // Two digits at a time, in two halves of 32 bits.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // `count` digits of v ending at digits[last].
  auto put = [&](std::uint32_t v, int last, int count) {
    int i = last;
    for (; count >= 2; i -= 2, count -= 2, v /= 100) {
      std::memcpy(digits + i - 1, kPairs + 2 * (v % 100), 2);
    }
    if (count == 1) digits[i] = static_cast<char>('0' + v);
  };
  put(static_cast<std::uint32_t>(n % 100000000), kDigits - 1, 8);
  put(static_cast<std::uint32_t>(n / 100000000), kDigits - 9, 7);
  decimal_exponent = e;
}

}  // namespace

size_t extended_text(basrt::Ext value, char* out) {
  const ExtParts p = parts_of(value);
  char* o = out;
  if (p.negative) *o++ = '-';
  switch (p.kind) {
    case ExtParts::Kind::kZero:
      *o++ = '0';
      return static_cast<size_t>(o - out);
    case ExtParts::Kind::kInf:
      std::memcpy(o, "inf", 3);
      return static_cast<size_t>(o + 3 - out);
    case ExtParts::Kind::kNan:
      std::memcpy(o, "nan", 3);
      return static_cast<size_t>(o + 3 - out);
    case ExtParts::Kind::kFinite:
      break;
  }
  char digits[kDigits];
  int e = 0;
  fifteen_digits(p, digits, e);
  int used = kDigits;
  while (used > 1 && digits[used - 1] == '0') --used;
  if (e < -4 || e >= kDigits) {
    // %e's style: one digit, the point and the rest when there is any, a two-digit exponent at
    // least.
    *o++ = digits[0];
    if (used > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, static_cast<size_t>(used - 1));
      o += used - 1;
    }
    *o++ = 'e';
    *o++ = e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;
    char exponent[8];
    int n = 0;
    for (int m = magnitude; m > 0 || n < 2; m /= 10)
      exponent[n++] = static_cast<char>('0' + m % 10);
    while (n > 0) *o++ = exponent[--n];
  } else if (e >= 0) {
    std::memcpy(o, digits, static_cast<size_t>(e + 1));
    o += e + 1;
    if (used > e + 1) {
      *o++ = '.';
      std::memcpy(o, digits + e + 1, static_cast<size_t>(used - e - 1));
      o += used - e - 1;
    }
  } else {
    *o++ = '0';
    *o++ = '.';
    for (int i = -1; i > e; --i) *o++ = '0';
    std::memcpy(o, digits, static_cast<size_t>(used));
    o += used;
  }
  return static_cast<size_t>(o - out);
}

std::string extended_text(basrt::Ext value) {
  char text[kExtendedTextMax];
  return std::string(text, extended_text(value, text));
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
