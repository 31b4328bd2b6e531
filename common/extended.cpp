// The arithmetic of the software extended type: exact integer arithmetic on the significands,
// then one rounding to 64 bits, to nearest with ties to even, with the x87 range and subnormals.
#include "common/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/extended_parts.h"

namespace basrt {

namespace {

// The FPU's sticky flags live in its status word, one per thread; these stand in for them.
thread_local ExtendedFaults faults;

using Kind = Extended::Kind;

Extended nan_value() {
  return Extended::make(Kind::kNan, false, 0, 0);
}

Extended invalid() {
  faults.invalid = true;
  return nan_value();
}

Extended infinity(bool negative) {
  return Extended::make(Kind::kInf, negative, 0, 0);
}

Extended zero(bool negative) {
  return Extended::make(Kind::kZero, negative, 0, 0);
}

Extended finite(bool negative, int exponent, std::uint64_t significand) {
  return Extended::make(Kind::kFinite, negative, exponent, significand);
}

// A finite non-zero value with its significand normalised (top bit set), the exponent then
// allowed below the format's range so that subnormals need no case of their own.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(Extended x) {
  const int shift = std::countl_zero(x.significand());
  return {x.is_negative(), x.exponent() - shift, x.significand() << shift};
}

}  // namespace

namespace detail {

U128 shift_right_jam(U128 value, int shift) {
  if (shift <= 0) return value;
  if (shift >= 128) return value != 0 ? 1 : 0;
  const U128 lost = value & ((U128{1} << shift) - 1);
  return (value >> shift) | (lost != 0 ? 1 : 0);
}

Extended round_to_extended(bool negative, int exponent, U128 significand) {
  if (significand == 0) return zero(negative);
  // Normalise so that the top bit is bit 127; its weight is then 2^exponent.
  const auto top = static_cast<std::uint64_t>(significand >> 64);
  const int shift = top != 0 ? std::countl_zero(top)
                             : 64 + std::countl_zero(static_cast<std::uint64_t>(significand));
  significand <<= shift;
  exponent -= shift;
  if (exponent < Extended::kMinExponent) {
    significand = shift_right_jam(significand, Extended::kMinExponent - exponent);
    exponent = Extended::kMinExponent;
  }
  auto high = static_cast<std::uint64_t>(significand >> 64);
  const auto low = static_cast<std::uint64_t>(significand);
  const bool guard = (low >> 63) != 0;
  const bool rest = (low << 1) != 0;
  if (guard && (rest || (high & 1) != 0)) {
    ++high;
    if (high == 0) {
      high = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  if (exponent > Extended::kMaxExponent) {
    faults.overflow = true;
    return infinity(negative);
  }
  if (high == 0) return zero(negative);
  return finite(negative, exponent, high);
}

}  // namespace detail

using detail::round_to_extended;
using detail::shift_right_jam;
using detail::U128;

void clear_extended_faults() {
  faults = {};
}

ExtendedFaults extended_faults() {
  return faults;
}

Extended Extended::make(Kind kind, bool negative, int exponent, std::uint64_t significand) {
  Extended x;
  x.kind_ = kind;
  x.negative_ = negative;
  x.exponent_ = exponent;
  x.significand_ = significand;
  return x;
}

Extended Extended::from_integer(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return zero(negative);
  const int shift = std::countl_zero(magnitude);
  return finite(negative, 63 - shift, magnitude << shift);
}

Extended::Extended(double value) {
  if (value == 0) {
    *this = zero(std::signbit(value));
  } else if (std::isnan(value)) {
    *this = nan_value();
  } else if (std::isinf(value)) {
    *this = infinity(value < 0);
  } else {
    int e = 0;
    const double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1), 53 bits
    *this = finite(value < 0, e - 1, static_cast<std::uint64_t>(std::ldexp(m, 64)));
  }
}

Extended::Extended(long double value) {
  if (value == 0) {
    *this = zero(std::signbit(value));
  } else if (std::isnan(value)) {
    *this = nan_value();
  } else if (std::isinf(value)) {
    *this = infinity(value < 0);
  } else {
    int e = 0;
    const long double m = std::frexp(std::fabs(value), &e);
    const long double top = std::ldexp(m, 64);
    const auto high = static_cast<std::uint64_t>(top);
    const long double below = std::ldexp(top - static_cast<long double>(high), 64);
    const auto low = static_cast<std::uint64_t>(below);
    const bool sticky = below != static_cast<long double>(low);
    const U128 significand = (U128{high} << 64) | low | (sticky ? 1 : 0);
    *this = round_to_extended(value < 0, e - 1, significand);
  }
}

namespace {

// Rounds a finite non-zero value to a binary format of `precision` bits whose normal exponents
// run from min_exponent to max_exponent, with its subnormals; the result as a double (exact).
double round_to_binary(Extended x, int precision, int min_exponent, int max_exponent) {
  const Unpacked u = unpack(x);
  const int quantum = std::max(u.exponent, min_exponent) - (precision - 1);
  // value = significand * 2^(exponent - 63); keep the bits at and above 2^quantum.
  const int drop = quantum - (u.exponent - 63);
  U128 kept = U128{u.significand} << 64;
  kept = shift_right_jam(kept, drop);  // now 64 fraction bits below the kept integer
  auto whole = static_cast<std::uint64_t>(kept >> 64);
  const auto fraction = static_cast<std::uint64_t>(kept);
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
  const double magnitude = std::ldexp(static_cast<double>(whole), quantum);
  const double limit = std::ldexp(1.0, max_exponent);
  if (magnitude >= limit * 2) return u.negative ? -HUGE_VAL : HUGE_VAL;
  return u.negative ? -magnitude : magnitude;
}

}  // namespace

Extended::operator double() const {
  switch (kind_) {
    case Kind::kZero:
      return negative_ ? -0.0 : 0.0;
    case Kind::kInf:
      return negative_ ? -HUGE_VAL : HUGE_VAL;
    case Kind::kNan:
      return std::nan("");
    case Kind::kFinite:
      break;
  }
  if (exponent_ > 1100) return negative_ ? -HUGE_VAL : HUGE_VAL;
  if (exponent_ < -1200) return negative_ ? -0.0 : 0.0;
  return round_to_binary(*this, 53, -1022, 1023);
}

Extended::operator float() const {
  switch (kind_) {
    case Kind::kZero:
      return negative_ ? -0.0f : 0.0f;
    case Kind::kInf:
      return negative_ ? -HUGE_VALF : HUGE_VALF;
    case Kind::kNan:
      return std::nanf("");
    case Kind::kFinite:
      break;
  }
  if (exponent_ > 200) return negative_ ? -HUGE_VALF : HUGE_VALF;
  if (exponent_ < -300) return negative_ ? -0.0f : 0.0f;
  const double exact = round_to_binary(*this, 24, -126, 127);
  if (std::isinf(exact)) return negative_ ? -HUGE_VALF : HUGE_VALF;
  return static_cast<float>(exact);  // representable: no second rounding
}

Extended::operator long double() const {
  switch (kind_) {
    case Kind::kZero:
      return negative_ ? -0.0L : 0.0L;
    case Kind::kInf:
      return negative_ ? -HUGE_VALL : HUGE_VALL;
    case Kind::kNan:
      return std::nanl("");
    case Kind::kFinite:
      break;
  }
  const long double magnitude = std::ldexp(static_cast<long double>(significand_), exponent_ - 63);
  return negative_ ? -magnitude : magnitude;
}

std::int64_t Extended::truncated() const {
  if (kind_ != Kind::kFinite || exponent_ < 0) return 0;
  const std::uint64_t whole = exponent_ >= 63 ? significand_ : significand_ >> (63 - exponent_);
  return negative_ ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
}

namespace {

Extended add_finite(Extended a, Extended b) {
  Unpacked x = unpack(a);
  Unpacked y = unpack(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);
  }
  // value = significand * 2^(exponent - 127) for both, y aligned to x with its lost bits jammed
  // into the lowest bit: 64 guard bits make that exact for the one rounding that follows.
  const U128 big = U128{x.significand} << 64;
  const U128 small = shift_right_jam(U128{y.significand} << 64, x.exponent - y.exponent);
  if (x.negative == y.negative) {
    const U128 sum = big + small;
    if (sum < big) {  // carried out of bit 127
      return round_to_extended(
          x.negative, x.exponent + 1, (sum >> 1) | (U128{1} << 127) | (sum & 1));
    }
    return round_to_extended(x.negative, x.exponent, sum);
  }
  const U128 difference = big - small;
  if (difference == 0) return zero(false);
  return round_to_extended(x.negative, x.exponent, difference);
}

}  // namespace

Extended operator+(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return nan_value();
  if (a.is_inf() || b.is_inf()) {
    if (a.is_inf() && b.is_inf() && a.is_negative() != b.is_negative()) return invalid();
    return a.is_inf() ? a : b;
  }
  if (a.is_zero() && b.is_zero()) return zero(a.is_negative() && b.is_negative());
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  return add_finite(a, b);
}

Extended operator-(Extended a, Extended b) {
  return a + (-b);
}

Extended operator*(Extended a, Extended b) {
  const bool negative = a.is_negative() != b.is_negative();
  if (a.is_nan() || b.is_nan()) return nan_value();
  if (a.is_inf() || b.is_inf()) {
    if (a.is_zero() || b.is_zero()) return invalid();
    return infinity(negative);
  }
  if (a.is_zero() || b.is_zero()) return zero(negative);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  // (x * 2^(ex - 63)) * (y * 2^(ey - 63)) = product * 2^(ex + ey + 1 - 127)
  const U128 product = U128{x.significand} * y.significand;
  return round_to_extended(negative, x.exponent + y.exponent + 1, product);
}

Extended operator/(Extended a, Extended b) {
  const bool negative = a.is_negative() != b.is_negative();
  if (a.is_nan() || b.is_nan()) return nan_value();
  if (a.is_inf()) return b.is_inf() ? invalid() : infinity(negative);
  if (b.is_inf()) return zero(negative);
  if (b.is_zero()) {
    if (a.is_zero()) return invalid();
    faults.division_by_zero = true;
    return infinity(negative);
  }
  if (a.is_zero()) return zero(negative);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  // quotient = floor(x * 2^66 / y), the remainder folded into a sticky bit.
  const U128 numerator = U128{x.significand} << 64;
  U128 quotient = numerator / y.significand;
  U128 remainder = numerator % y.significand;
  for (int i = 0; i < 2; ++i) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= y.significand) {
      remainder -= y.significand;
      quotient |= 1;
    }
  }
  quotient <<= 1;
  if (remainder != 0) quotient |= 1;
  // x/y * 2^(ex - ey) = quotient * 2^(ex - ey - 67) = quotient * 2^((ex - ey + 60) - 127)
  return round_to_extended(negative, x.exponent - y.exponent + 60, quotient);
}

bool operator==(Extended a, Extended b) {
  return (a <=> b) == std::partial_ordering::equivalent;
}

std::partial_ordering operator<=>(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
  if (a.is_zero() && b.is_zero()) return std::partial_ordering::equivalent;
  const auto rank = [](Extended x) {
    // Orders magnitudes: zero, finite by exponent then significand, infinity.
    if (x.is_zero()) return std::pair<int, std::uint64_t>{-1 << 20, 0};
    if (x.is_inf()) return std::pair<int, std::uint64_t>{1 << 20, 0};
    const Unpacked u = unpack(x);
    return std::pair<int, std::uint64_t>{u.exponent, u.significand};
  };
  const bool a_negative = a.is_negative() && !a.is_zero();
  const bool b_negative = b.is_negative() && !b.is_zero();
  if (a_negative != b_negative) {
    return a_negative ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  const auto ra = rank(a);
  const auto rb = rank(b);
  if (ra == rb) return std::partial_ordering::equivalent;
  const bool a_larger = ra > rb;
  return (a_larger != a_negative) ? std::partial_ordering::greater : std::partial_ordering::less;
}

Extended sqrt(Extended x) {
  if (x.is_nan()) return x;
  if (x.is_zero()) return x;
  if (x.is_negative()) return invalid();
  if (x.is_inf()) return x;
  const Unpacked u = unpack(x);
  // value = significand * 2^(e - 63) = n * 2^(e - 63 - s) with an even power of two.
  const int s = ((u.exponent - 63) % 2 == 0) ? 64 : 63;
  const U128 n = U128{u.significand} << s;
  // The integer square root, a bit at a time; root in [2^63, 2^64).
  U128 root = 0;
  U128 rest = n;
  U128 bit = U128{1} << 126;
  while (bit != 0) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  // The exact root lies in [root, root + 1): past the half iff rest > root (no ties).
  U128 significand = root << 64;
  if (rest > root) {
    significand |= (U128{1} << 63) | 1;
  } else if (rest != 0) {
    significand |= 1;
  }
  return round_to_extended(false, (u.exponent - 63 - s) / 2 + 63, significand);
}

Extended fabs(Extended x) {
  return x.is_negative() ? -x : x;
}

Extended ldexp(Extended x, int exponent) {
  if (x.kind() != Kind::kFinite) return x;
  const Unpacked u = unpack(x);
  const long long e = static_cast<long long>(u.exponent) + exponent;
  if (e > Extended::kMaxExponent) {
    faults.overflow = true;
    return infinity(u.negative);
  }
  const int clamped = static_cast<int>(std::max<long long>(e, Extended::kMinExponent - 130));
  return round_to_extended(u.negative, clamped, U128{u.significand} << 64);
}

namespace {

// The whole part and whether anything was cut off; the value is finite and |x| < 2^63.
Extended whole_part(Extended x, bool& inexact) {
  const Unpacked u = unpack(x);
  if (u.exponent < 0) {
    inexact = true;
    return zero(u.negative);
  }
  const int fraction_bits = 63 - u.exponent;
  const std::uint64_t mask = (std::uint64_t{1} << fraction_bits) - 1;
  inexact = (u.significand & mask) != 0;
  return finite(u.negative, u.exponent, u.significand & ~mask);
}

}  // namespace

Extended floor(Extended x) {
  if (x.kind() != Kind::kFinite || unpack(x).exponent >= 63) return x;
  bool inexact = false;
  const Extended whole = whole_part(x, inexact);
  return inexact && x.is_negative() ? whole - 1 : whole;
}

Extended nearbyint(Extended x) {
  if (x.kind() != Kind::kFinite || unpack(x).exponent >= 63) return x;
  bool inexact = false;
  const Extended whole = whole_part(x, inexact);
  if (!inexact) return whole;
  const Extended fraction = fabs(x - whole);
  const Extended step = x.is_negative() ? Extended(-1) : Extended(1);
  if (fraction > Extended(0.5)) return whole + step;
  if (fraction == Extended(0.5) && (static_cast<std::int64_t>(whole) & 1) != 0) {
    return whole + step;
  }
  return whole.is_zero() ? zero(x.is_negative()) : whole;
}

long long llrint(Extended x) {
  return static_cast<long long>(nearbyint(x));
}

Extended fmod(Extended x, Extended y) {
  if (x.is_nan() || y.is_nan()) return nan_value();
  if (x.is_inf() || y.is_zero()) return invalid();
  if (y.is_inf() || x.is_zero()) return x;
  // Take y * 2^k off |x| for k falling to 0: each difference is exact (the two within a factor
  // of two of each other), so the remainder is exact, as fmod's always is.
  Extended r = fabs(x);
  const Extended m = fabs(y);
  while (r >= m) {
    int k = unpack(r).exponent - unpack(m).exponent;
    Extended step = ldexp(m, k);
    if (step > r) step = ldexp(m, --k);
    r = r - step;
  }
  return x.is_negative() ? -r : r;
}

bool isfinite(Extended x) {
  return x.kind() == Kind::kFinite || x.kind() == Kind::kZero;
}

bool isnan(Extended x) {
  return x.is_nan();
}

bool isinf(Extended x) {
  return x.is_inf();
}

bool signbit(Extended x) {
  return x.is_negative();
}

}  // namespace basrt
