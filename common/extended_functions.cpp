// The elementary functions of the software extended type. Each is evaluated in double-double
// arithmetic (a pair of doubles, about 104 bits) and rounded once to the 64-bit significand, so
// that the result is the correctly rounded one unless the exact value lies within about 2^-100
// of a rounding boundary. Double-double needs only IEEE double arithmetic, which every platform
// here does alike; products are split the Dekker way so that no fused multiply-add is needed.
#include <algorithm>
#include <bit>
#include <cmath>

#include "common/extended.h"
#include "common/extended_parts.h"
#include "common/extended_two_over_pi.h"

namespace basrt {

namespace {

using detail::round_to_extended;
using detail::U128;

struct DD {
  double hi = 0;
  double lo = 0;
};

DD quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double high = t - (t - a);
  return {high, a - high};
}

DD two_product(double a, double b) {
  const double p = a * b;
  const DD x = split(a);
  const DD y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DD operator+(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  const DD t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

DD operator-(DD a) {
  return {-a.hi, -a.lo};
}

DD operator-(DD a, DD b) {
  return a + (-b);
}

DD operator*(DD a, DD b) {
  DD p = two_product(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}

DD operator*(DD a, double b) {
  DD p = two_product(a.hi, b);
  p.lo += a.lo * b;
  return quick_two_sum(p.hi, p.lo);
}

DD operator/(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = a - b * q1;
  const double q2 = r.hi / b.hi;
  r = r - b * q2;
  const double q3 = r.hi / b.hi;
  return quick_two_sum(q1, q2) + DD{q3, 0};
}

DD operator/(DD a, double b) {
  return a / DD{b, 0};
}

DD sqrt(DD a) {
  const double s = std::sqrt(a.hi);
  const DD r = a - two_product(s, s);
  return quick_two_sum(s, r.hi / (2 * s));
}

DD ldexp(DD a, int e) {
  return {std::ldexp(a.hi, e), std::ldexp(a.lo, e)};
}

// The constants to about 160 bits, as three doubles (tools/two_over_pi.py prints them).
constexpr double kLn2[3] = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56, 0x1.7b57a079a1934p-111};
constexpr DD kLog10E = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};
constexpr DD kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double kTiny = 0x1p-112;  // where a series may stop, relative to its first term

// x exactly, for a finite x whose exponent a double can hold (the split is of the significand:
// its top 53 bits and the 11 below).
DD to_dd(Extended x) {
  if (x.is_zero()) return {};
  const std::uint64_t s = x.significand();
  const int scale = x.exponent() - 63;
  const double sign = x.is_negative() ? -1.0 : 1.0;
  return {sign * std::ldexp(static_cast<double>(s & ~std::uint64_t{0x7ff}), scale),
          sign * std::ldexp(static_cast<double>(s & 0x7ff), scale)};
}

// The nearest extended number to a.hi + a.lo (one rounding of the exact sum) times 2^scale.
Extended to_extended(DD a, int scale = 0) {
  return ldexp(Extended(a.hi) + Extended(a.lo), scale);
}

Extended nan_value() {
  return Extended::make(Extended::Kind::kNan, false, 0, 0);
}

Extended raise_invalid() {
  Extended zero;
  return zero / zero;  // raises the invalid flag, as the x87 unit does for these cases
}

Extended raise_division_by_zero(bool negative) {
  return Extended(negative ? -1 : 1) / Extended(0);
}

Extended raise_overflow(bool negative) {
  const Extended largest =
      Extended::make(Extended::Kind::kFinite, negative, Extended::kMaxExponent, ~std::uint64_t{0});
  return largest * 2;
}

// log of a finite positive x as double-double: x = m * 2^e with m in [sqrt(1/2), sqrt(2)),
// log m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
DD log_dd(Extended x) {
  std::uint64_t significand = x.significand();
  int e = x.exponent();
  const int shift = std::countl_zero(significand);
  significand <<= shift;
  e -= shift;
  DD m = to_dd(Extended::make(Extended::Kind::kFinite, false, 0, significand));
  if (significand > 0xb504f333f9de6484) {  // above sqrt(2)
    m = ldexp(m, -1);
    ++e;
  }
  const DD s = (m - DD{1, 0}) / (m + DD{1, 0});
  const DD s2 = s * s;
  DD sum = s;
  DD power = s;
  for (int k = 3; k < 200; k += 2) {
    power = power * s2;
    const DD term = power / static_cast<double>(k);
    sum = sum + term;
    if (std::fabs(term.hi) < kTiny * std::fabs(s.hi)) break;
  }
  const DD log_m = ldexp(sum, 1);
  const auto whole = static_cast<double>(e);
  const DD e_ln2 =
      two_product(whole, kLn2[0]) + two_product(whole, kLn2[1]) + DD{whole * kLn2[2], 0};
  return e_ln2 + log_m;
}

// e^t for |t| below 11400: t = k ln 2 + r, |r| <= 0.35, and the Taylor series of e^r.
Extended exp_dd(DD t) {
  const double k = std::nearbyint(t.hi / kLn2[0]);
  const DD r = t - two_product(k, kLn2[0]) - two_product(k, kLn2[1]) - DD{k * kLn2[2], 0};
  DD sum = {1, 0};
  DD term = {1, 0};
  for (int n = 1; n < 60; ++n) {
    term = term * r / static_cast<double>(n);
    sum = sum + term;
    if (std::fabs(term.hi) < kTiny) break;
  }
  return to_extended(sum, static_cast<int>(k));
}

// The largest and smallest exponents of e whose power is a finite, non-zero extended number,
// with a margin: beyond them the result overflows or vanishes whatever the last bits.
constexpr double kExpOverflow = 11357.3;
constexpr double kExpUnderflow = -11400.0;

Extended exp_checked(DD t, bool negative) {
  if (t.hi > kExpOverflow) return raise_overflow(negative);
  if (t.hi < kExpUnderflow) return Extended::make(Extended::Kind::kZero, negative, 0, 0);
  const Extended magnitude = exp_dd(t);
  return negative ? -magnitude : magnitude;
}

}  // namespace

Extended log(Extended x) {
  if (x.is_nan()) return x;
  if (x.is_zero()) return raise_division_by_zero(true);
  if (x.is_negative()) return raise_invalid();
  if (x.is_inf()) return x;
  if (x == 1) return Extended();
  return to_extended(log_dd(x));
}

Extended log10(Extended x) {
  if (x.is_nan() || x.is_zero() || x.is_negative() || x.is_inf()) return log(x);
  if (x == 1) return Extended();
  return to_extended(log_dd(x) * kLog10E);
}

Extended exp(Extended x) {
  if (x.is_nan()) return x;
  if (x.is_inf()) return x.is_negative() ? Extended() : x;
  if (x.is_zero()) return 1;
  if (x > kExpOverflow) return raise_overflow(false);
  if (x < kExpUnderflow) return Extended();
  return exp_dd(to_dd(x));
}

namespace {

bool is_whole(Extended y) {
  return isfinite(y) && floor(y) == y;
}

bool is_odd_whole(Extended y) {
  if (!is_whole(y) || fabs(y) >= Extended(std::ldexp(1.0, 64))) return false;
  return (static_cast<std::uint64_t>(fabs(y)) & 1) != 0;
}

Extended pow_special(Extended x, Extended y, bool& done) {
  done = true;
  const bool odd = is_odd_whole(y);
  if (x.is_zero()) {
    if (y.is_negative()) return raise_division_by_zero(odd && x.is_negative());
    return odd ? x : Extended();
  }
  if (y.is_inf()) {
    const Extended size = fabs(x);
    if (size == 1) return 1;
    return (size > 1) != y.is_negative() ? fabs(y) : Extended();
  }
  if (x.is_inf()) {
    const bool negative = x.is_negative() && odd;
    if (y.is_negative()) return Extended::make(Extended::Kind::kZero, negative, 0, 0);
    return negative ? x : fabs(x);
  }
  if (x.is_negative() && !is_whole(y)) return raise_invalid();
  done = false;
  return {};
}

}  // namespace

Extended pow(Extended x, Extended y) {
  if (y.is_zero() || x == 1) return 1;
  if (x.is_nan() || y.is_nan()) return nan_value();
  bool done = false;
  const Extended special = pow_special(x, y, done);
  if (done) return special;
  const bool negative = x.is_negative() && is_odd_whole(y);
  const DD log_x = log_dd(fabs(x));
  // y ln x: beyond 2^20 in size it over- or underflows whatever its last bits are.
  if (fabs(y) > Extended(std::ldexp(1.0, 20))) {
    const bool grows = (log_x.hi > 0) != y.is_negative();
    return exp_checked({grows ? HUGE_VAL : -HUGE_VAL, 0}, negative);
  }
  return exp_checked(log_x * to_dd(y), negative);
}

namespace {

// |x| reduced by multiples of pi/2: |x| = quadrant * pi/2 + reduced, |reduced| <= pi/4 (nearly).
struct Reduced {
  int quadrant;
  DD reduced;
};

// A 320-bit unsigned number as five words, the most significant first.
using Words5 = std::uint64_t[5];

void keep_low_bits(Words5& words, int bits) {
  for (int j = 0; j < 5; ++j) {
    const int low_bit = (4 - j) * 64;
    if (low_bit >= bits) {
      words[j] = 0;
    } else if (low_bit + 64 > bits) {
      words[j] &= (std::uint64_t{1} << (bits - low_bit)) - 1;
    }
  }
}

// The fraction of |x| * 2/pi to 128 significant bits (Payne and Hanek): only the bits of 2/pi
// from just above the weight of x's lowest bit matter, as the higher ones give whole multiples
// of four quarter turns.
Reduced reduce_large(Extended x) {
  const int e = x.exponent() - 63;       // |x| = significand * 2^e
  const int start = std::max(1, e - 1);  // first bit of 2/pi used, counting from 1
  const int offset = start - 1;
  const int word = offset / 64;
  const int bit = offset % 64;
  std::uint64_t window[4];
  for (int j = 0; j < 4; ++j) {
    const std::uint64_t next = detail::kTwoOverPi[word + j + 1];
    window[j] = (detail::kTwoOverPi[word + j] << bit) | (bit != 0 ? next >> (64 - bit) : 0);
  }
  Words5 product = {};
  U128 carry = 0;
  for (int j = 3; j >= 0; --j) {
    const U128 p = U128{window[j]} * x.significand() + carry;
    product[j + 1] = static_cast<std::uint64_t>(p);
    carry = p >> 64;
  }
  product[0] = static_cast<std::uint64_t>(carry);
  // |x| * 2/pi = product * 2^-fraction_bits, modulo 4.
  const int fraction_bits = start + 255 - e;
  const auto bit_at = [&](int i) -> std::uint64_t {  // bit i, from the least significant
    return i < 320 ? (product[4 - i / 64] >> (i % 64)) & 1 : 0;
  };
  int quadrant = static_cast<int>(bit_at(fraction_bits) | (bit_at(fraction_bits + 1) << 1));
  // The fraction as a 320-bit number; past a half, take it from one and go a quadrant on.
  Words5 fraction;
  for (int j = 0; j < 5; ++j) fraction[j] = product[j];
  keep_low_bits(fraction, fraction_bits);
  const bool past_half = bit_at(fraction_bits - 1) != 0;
  double sign = 1;
  if (past_half) {
    ++quadrant;
    sign = -1;
    // fraction = 2^fraction_bits - fraction, in two's complement within the window
    U128 borrow = 1;
    for (int j = 4; j >= 0; --j) {
      const U128 v = U128{static_cast<std::uint64_t>(~fraction[j])} + borrow;
      fraction[j] = static_cast<std::uint64_t>(v);
      borrow = v >> 64;
    }
    keep_low_bits(fraction, fraction_bits);
  }
  // The leading 128 bits of the fraction, as a double-double.
  int lead_word = 0;
  while (lead_word < 5 && fraction[lead_word] == 0) ++lead_word;
  if (lead_word == 5) return {quadrant & 3, {}};
  const int shift = std::countl_zero(fraction[lead_word]);
  const auto word_at = [&](int j) { return j < 5 ? fraction[j] : 0; };
  const U128 joined = (U128{word_at(lead_word)} << 64) | word_at(lead_word + 1);
  const U128 top =
      (joined << shift) | (shift != 0 ? U128{word_at(lead_word + 2)} >> (64 - shift) : 0);
  // top's bit 127 has the weight 2^(lead - fraction_bits) with lead its place in the product.
  const int lead = (4 - lead_word) * 64 + 63 - shift;
  const auto high = static_cast<std::uint64_t>(top >> 64);
  const auto low = static_cast<std::uint64_t>(top);
  const int scale = lead - fraction_bits - 63;
  const DD f = quick_two_sum(
      std::ldexp(static_cast<double>(high >> 11 << 11), scale),
      std::ldexp(static_cast<double>(((high & 0x7ff) << 52) | (low >> 12)), scale - 52));
  const DD reduced = f * kHalfPi;
  return {quadrant & 3, {sign * reduced.hi, sign * reduced.lo}};
}

Reduced reduce(Extended x) {
  const Extended size = fabs(x);
  if (size <= Extended(0.78539816339744830962)) return {0, to_dd(size)};
  return reduce_large(size);
}

DD sin_series(DD y) {
  const DD y2 = y * y;
  DD term = y;
  DD sum = y;
  for (int n = 2; n < 80; n += 2) {
    term = -(term * y2) / static_cast<double>(n * (n + 1));
    sum = sum + term;
    if (std::fabs(term.hi) < kTiny * std::fabs(y.hi)) break;
  }
  return sum;
}

DD cos_series(DD y) {
  const DD y2 = y * y;
  DD term = {1, 0};
  DD sum = {1, 0};
  for (int n = 1; n < 80; n += 2) {
    term = -(term * y2) / static_cast<double>(n * (n + 1));
    sum = sum + term;
    if (std::fabs(term.hi) < kTiny) break;
  }
  return sum;
}

// A value small enough that the function is x itself once rounded (x^3/3 below a quarter ulp).
bool negligible_cube(Extended x) {
  return x.is_zero() || x.exponent() < -34;
}

}  // namespace

Extended sin(Extended x) {
  if (x.is_nan()) return x;
  if (x.is_inf()) return raise_invalid();
  if (negligible_cube(x)) return x;
  const Reduced r = reduce(x);
  const DD value = (r.quadrant & 1) == 0 ? sin_series(r.reduced) : cos_series(r.reduced);
  const bool negative = ((r.quadrant & 2) != 0) != x.is_negative();
  return to_extended(negative ? -value : value);
}

Extended cos(Extended x) {
  if (x.is_nan()) return x;
  if (x.is_inf()) return raise_invalid();
  if (x.is_zero() || x.exponent() < -40) return 1;
  const Reduced r = reduce(x);
  const DD value = (r.quadrant & 1) == 0 ? cos_series(r.reduced) : sin_series(r.reduced);
  const bool negative = r.quadrant == 1 || r.quadrant == 2;
  return to_extended(negative ? -value : value);
}

Extended tan(Extended x) {
  if (x.is_nan()) return x;
  if (x.is_inf()) return raise_invalid();
  if (negligible_cube(x)) return x;
  const Reduced r = reduce(x);
  const DD s = sin_series(r.reduced);
  const DD c = cos_series(r.reduced);
  const DD value = (r.quadrant & 1) == 0 ? s / c : -(c / s);
  return to_extended(x.is_negative() ? -value : value);
}

namespace {

// atan t for |t| <= 1: four halvings, atan t = 2 atan(t / (1 + sqrt(1 + t^2))), bring t below
// 0.05, where the series converges in a dozen terms.
DD atan_dd(DD t) {
  for (int i = 0; i < 4; ++i) t = t / (DD{1, 0} + sqrt(DD{1, 0} + t * t));
  const DD t2 = t * t;
  DD power = t;
  DD sum = t;
  for (int k = 3; k < 200; k += 2) {
    power = -(power * t2);
    const DD term = power / static_cast<double>(k);
    sum = sum + term;
    if (std::fabs(term.hi) < kTiny * std::fabs(t.hi)) break;
  }
  return ldexp(sum, 4);
}

}  // namespace

Extended atan(Extended x) {
  if (x.is_nan()) return x;
  const bool negative = x.is_negative();
  if (x.is_inf() || x.exponent() > 1000) {
    return to_extended(negative ? -kHalfPi : kHalfPi);
  }
  if (negligible_cube(x)) return x;
  const DD size = to_dd(fabs(x));
  const DD value = fabs(x) <= 1 ? atan_dd(size) : kHalfPi - atan_dd(DD{1, 0} / size);
  return to_extended(negative ? -value : value);
}

}  // namespace basrt
