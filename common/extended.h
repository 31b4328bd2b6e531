// A software extended-precision number: the x87 format's 64-bit significand and 15-bit exponent
// range, rounded to nearest (ties to even) after every +, -, *, / and square root, exactly as the
// x87 unit does at its default precision. Builds whose long double is something else
// (WebAssembly's is binary128, done in software) evaluate the formulas in this type so that every
// stored single comes out as on x86.
//
// The elementary functions (log, log10, exp, pow, sin, cos, tan, atan) are computed in
// double-double arithmetic, about 104 bits, and then rounded once to 64 bits: the correctly
// rounded result in all but the rarest hard cases. The x86 library's long double functions are
// within an ulp of that, and equal to it nearly always; a single rounded from either is the same.
//
// The fault flags play the part of the FPU's sticky status flags: an operation that divides a
// finite number by zero, overflows the exponent range or has no defined result raises its flag,
// and only clear_extended_faults() lowers them. Like the FPU's, they belong to the thread.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

namespace basrt {

struct ExtendedFaults {
  bool division_by_zero = false;
  bool overflow = false;
  bool invalid = false;
};

void clear_extended_faults();
ExtendedFaults extended_faults();

class Extended {
 public:
  enum class Kind : std::uint8_t { kZero, kFinite, kInf, kNan };

  constexpr Extended() = default;  // +0
  // Whole numbers made in place, so that a constant such as 2 costs no call.
  template <std::signed_integral I>
  [[gnu::always_inline]] constexpr Extended(I value) noexcept
      : Extended(from_integer(value < 0, magnitude(value))) {}
  template <std::unsigned_integral U>
  [[gnu::always_inline]] constexpr Extended(U value) noexcept
      : Extended(from_integer(false, value)) {}
  Extended(float value) : Extended(static_cast<double>(value)) {}
  Extended(double value);
  Extended(long double value);  // rounded to nearest where long double is wider

  explicit operator float() const;  // rounded to nearest, as a store into a single
  explicit operator double() const;
  explicit operator long double() const;  // exact: every long double format here is as wide
  template <std::integral I>
  explicit operator I() const {
    return static_cast<I>(truncated());  // toward zero, like a C conversion
  }

  // The operands by reference: on WebAssembly a value of this size is passed as a copy on the
  // stack, which costs as much again as the sum of two finite numbers.
  friend Extended operator+(const Extended& a, const Extended& b) noexcept;
  friend Extended operator-(const Extended& a, const Extended& b) noexcept;
  friend Extended operator*(const Extended& a, const Extended& b) noexcept;
  friend Extended operator/(const Extended& a, const Extended& b) noexcept;
  [[gnu::always_inline]] friend Extended operator-(Extended a) noexcept {
    a.negative_ = !a.negative_;
    return a;
  }
  [[gnu::always_inline]] friend Extended operator+(Extended a) noexcept { return a; }
  Extended& operator+=(const Extended& b) noexcept { return *this = *this + b; }
  Extended& operator-=(const Extended& b) noexcept { return *this = *this - b; }
  Extended& operator*=(const Extended& b) noexcept { return *this = *this * b; }
  Extended& operator/=(const Extended& b) noexcept { return *this = *this / b; }

  friend bool operator==(const Extended& a, const Extended& b) noexcept;
  friend std::partial_ordering operator<=>(const Extended& a, const Extended& b) noexcept;
  // The comparisons the formulas make, each one call (through <=> they would be three).
  friend bool operator<(const Extended& a, const Extended& b) noexcept;
  friend bool operator<=(const Extended& a, const Extended& b) noexcept;
  friend bool operator>(const Extended& a, const Extended& b) noexcept;
  friend bool operator>=(const Extended& a, const Extended& b) noexcept;

  [[gnu::always_inline]] Kind kind() const noexcept { return kind_; }
  [[gnu::always_inline]] bool is_nan() const noexcept { return kind_ == Kind::kNan; }
  [[gnu::always_inline]] bool is_inf() const noexcept { return kind_ == Kind::kInf; }
  [[gnu::always_inline]] bool is_zero() const noexcept { return kind_ == Kind::kZero; }
  [[gnu::always_inline]] bool is_negative() const noexcept { return negative_; }

  // The parts of a finite non-zero value: significand * 2^(exponent - 63), the significand's top
  // bit set unless the value is subnormal (then exponent is the smallest, -16382).
  [[gnu::always_inline]] std::uint64_t significand() const noexcept { return significand_; }
  [[gnu::always_inline]] int exponent() const noexcept { return exponent_; }

  static constexpr int kMinExponent = -16382;
  static constexpr int kMaxExponent = 16383;

  [[gnu::always_inline]] static constexpr Extended make(Kind kind, bool negative, int exponent,
                                                        std::uint64_t significand) noexcept {
    Extended x;
    x.kind_ = kind;
    x.negative_ = negative;
    x.exponent_ = exponent;
    x.significand_ = significand;
    return x;
  }

 private:
  template <std::signed_integral I>
  [[gnu::always_inline]] static constexpr std::uint64_t magnitude(I value) noexcept {
    const auto wide = static_cast<std::int64_t>(value);
    return wide < 0 ? ~static_cast<std::uint64_t>(wide) + 1 : static_cast<std::uint64_t>(wide);
  }
  [[gnu::always_inline]] static constexpr Extended from_integer(bool negative,
                                                                std::uint64_t magnitude) noexcept {
    if (magnitude == 0) return make(Kind::kZero, false, 0, 0);
    const int shift = std::countl_zero(magnitude);
    return make(Kind::kFinite, negative, 63 - shift, magnitude << shift);
  }
  std::int64_t truncated() const;

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  Kind kind_ = Kind::kZero;
  bool negative_ = false;
};

// The <cmath> functions the formulas use, with the x87 unit's special cases and flags.
Extended sqrt(Extended x);
[[gnu::always_inline]] inline Extended fabs(Extended x) noexcept {
  return x.is_negative() ? -x : x;
}
Extended floor(Extended x);
Extended nearbyint(Extended x);  // halves to the even neighbour
Extended ldexp(Extended x, int exponent);
Extended fmod(Extended x, Extended y);  // exact, the sign of x
long long llrint(Extended x);           // to nearest, halves to even
Extended log(Extended x);
Extended log10(Extended x);
Extended exp(Extended x);
Extended pow(Extended x, Extended y);
Extended sin(Extended x);
Extended cos(Extended x);
Extended tan(Extended x);
Extended atan(Extended x);
[[gnu::always_inline]] inline bool isfinite(const Extended& x) noexcept {
  return x.kind() == Extended::Kind::kFinite || x.kind() == Extended::Kind::kZero;
}
[[gnu::always_inline]] inline bool isnan(const Extended& x) noexcept {
  return x.is_nan();
}
[[gnu::always_inline]] inline bool isinf(const Extended& x) noexcept {
  return x.is_inf();
}
[[gnu::always_inline]] inline bool signbit(const Extended& x) noexcept {
  return x.is_negative();
}

}  // namespace basrt
