// Complex numbers in the precision of the formulas (basrt::Ext), for the Touchstone files'
// impedances and reflection coefficients and the matching network's chain matrices. The operations
// are those of the x86 build's std::complex<long double>, step for step: sums, differences and
// products with a real number part by part; the product of two complex numbers as ac - bd, ad + bc,
// with the C rules for an infinite factor when both parts come out NaN; the quotient by the scaled
// Smith algorithm of the compiler's run-time library (__divxc3), with its guards against overflow
// and underflow and its recovery of infinities and zeros. Over the software extended type the web
// build so gets the native build's bits, which the C++ library of WebAssembly's complex<long
// double> does not give (its quotient is computed another way, and in binary128).
#pragma once

#include <cmath>
#include <limits>

#include "common/extended.h"
#include "common/numeric.h"

namespace basrt {

template <class T>
class BasicComplex {
 public:
  BasicComplex() = default;
  BasicComplex(T re, T im = T(0)) : re_(re), im_(im) {}

  T real() const { return re_; }
  T imag() const { return im_; }

  friend BasicComplex operator-(BasicComplex a) { return {-a.re_, -a.im_}; }
  friend BasicComplex operator+(BasicComplex a, BasicComplex b) {
    return {a.re_ + b.re_, a.im_ + b.im_};
  }
  friend BasicComplex operator-(BasicComplex a, BasicComplex b) {
    return {a.re_ - b.re_, a.im_ - b.im_};
  }
  friend BasicComplex operator+(BasicComplex a, T b) { return {a.re_ + b, a.im_}; }
  friend BasicComplex operator+(T a, BasicComplex b) { return {a + b.re_, b.im_}; }
  friend BasicComplex operator-(BasicComplex a, T b) { return {a.re_ - b, a.im_}; }
  friend BasicComplex operator-(T a, BasicComplex b) { return {a - b.re_, -b.im_}; }
  friend BasicComplex operator*(BasicComplex a, T b) { return {a.re_ * b, a.im_ * b}; }
  friend BasicComplex operator*(T a, BasicComplex b) { return {b.re_ * a, b.im_ * a}; }
  friend BasicComplex operator/(BasicComplex a, T b) { return {a.re_ / b, a.im_ / b}; }
  [[gnu::always_inline]] friend BasicComplex operator*(BasicComplex a, BasicComplex b) {
    return multiply(a.re_, a.im_, b.re_, b.im_);
  }
  friend BasicComplex operator/(BasicComplex a, BasicComplex b) {
    return divide(a.re_, a.im_, b.re_, b.im_);
  }
  friend BasicComplex operator/(T a, BasicComplex b) { return divide(a, T(0), b.re_, b.im_); }

  friend bool operator==(BasicComplex a, BasicComplex b) {
    return a.re_ == b.re_ && a.im_ == b.im_;
  }
  friend bool operator==(BasicComplex a, T b) { return a.re_ == b && a.im_ == T(0); }

 private:
  static T infinity() { return T(std::numeric_limits<double>::infinity()); }

  // `one_or_zero` (1 or 0) with the sign of `v`.
  static T signed_like(T one_or_zero, T v) {
    using std::signbit;
    return signbit(v) ? -one_or_zero : one_or_zero;
  }

  // An infinite part becomes a signed 1, a finite one a signed 0.
  static T unit_of(T v) {
    using std::isinf;
    return signed_like(isinf(v) ? T(1) : T(0), v);
  }

  // A NaN part becomes a signed 0.
  static void zero_nan(T& v) {
    using std::isnan;
    if (isnan(v)) v = signed_like(T(0), v);
  }

  [[gnu::always_inline]] static BasicComplex multiply(T a, T b, T c, T d) {
    using std::isinf;
    using std::isnan;
    const T ac = a * c;
    const T bd = b * d;
    const T ad = a * d;
    const T bc = b * c;
    T x = ac - bd;
    T y = ad + bc;
    if (isnan(x) && isnan(y)) {
      // An infinite factor times a finite non-zero one is infinite, whatever NaN the parts
      // made on the way.
      bool again = false;
      if (isinf(a) || isinf(b)) {
        a = unit_of(a);
        b = unit_of(b);
        zero_nan(c);
        zero_nan(d);
        again = true;
      }
      if (isinf(c) || isinf(d)) {
        c = unit_of(c);
        d = unit_of(d);
        zero_nan(a);
        zero_nan(b);
        again = true;
      }
      if (!again && (isinf(ac) || isinf(bd) || isinf(ad) || isinf(bc))) {
        zero_nan(a);
        zero_nan(b);
        zero_nan(c);
        zero_nan(d);
        again = true;
      }
      if (again) {
        x = infinity() * (a * c - b * d);
        y = infinity() * (a * d + b * c);
      }
    }
    return {x, y};
  }

  // (a + ib) / (c + id); over the software extended type compiled with its arithmetic, below.
  static BasicComplex divide(T a, T b, T c, T d) { return scaled_smith(a, b, c, d); }

  static BasicComplex scaled_smith(T a, T b, T c, T d) {
    using std::fabs;
    using std::isfinite;
    using std::isinf;
    using std::isnan;
    using std::ldexp;
    // The extended format's limits: half the largest number, the smallest normal one, the
    // epsilon and its inverse; worked out once, not at every quotient.
    struct Limits {
      T big;
      T smallest;
      T epsilon;
      T scale;
      T big_epsilon;
    };
    static const Limits limits = [] {
      const T half_largest = ldexp(T(2) - ldexp(T(1), -63), 16382);
      const T one_ulp = ldexp(T(1), -63);
      return Limits{
          half_largest, ldexp(T(1), -16382), one_ulp, ldexp(T(1), 63), half_largest * one_ulp};
    }();
    const T& big = limits.big;
    const T& smallest = limits.smallest;
    const T& epsilon = limits.epsilon;
    const T& scale = limits.scale;
    const T& big_epsilon = limits.big_epsilon;
    auto scale_all = [&](T factor) {
      a = a * factor;
      b = b * factor;
      c = c * factor;
      d = d * factor;
    };
    T x;
    T y;
    if (fabs(c) < fabs(d)) {
      if (fabs(d) >= big) scale_all(T(0.5));
      if (fabs(d) < epsilon) {
        scale_all(scale);
      } else if ((fabs(a) < smallest && fabs(b) < big_epsilon && fabs(d) < big_epsilon) ||
                 (fabs(b) < smallest && fabs(a) < big_epsilon && fabs(d) < big_epsilon)) {
        scale_all(scale);
      }
      const T ratio = c / d;
      const T denom = c * ratio + d;
      if (fabs(ratio) > smallest) {
        x = (a * ratio + b) / denom;
        y = (b * ratio - a) / denom;
      } else {
        x = (c * (a / d) + b) / denom;
        y = (c * (b / d) - a) / denom;
      }
    } else {
      if (fabs(c) >= big) scale_all(T(0.5));
      if (fabs(c) < epsilon) {
        scale_all(scale);
      } else if ((fabs(a) < smallest && fabs(b) < big_epsilon && fabs(c) < big_epsilon) ||
                 (fabs(b) < smallest && fabs(a) < big_epsilon && fabs(c) < big_epsilon)) {
        scale_all(scale);
      }
      const T ratio = d / c;
      const T denom = d * ratio + c;
      if (fabs(ratio) > smallest) {
        x = (b * ratio + a) / denom;
        y = (b - a * ratio) / denom;
      } else {
        x = (a + d * (b / c)) / denom;
        y = (b - d * (a / c)) / denom;
      }
    }
    // Infinities and zeros that came out as NaN: a non-zero number over zero, an infinite one
    // over a finite one, a finite one over an infinite one.
    if (isnan(x) && isnan(y)) {
      if (c == T(0) && d == T(0) && (!isnan(a) || !isnan(b))) {
        x = signed_like(infinity(), c) * a;
        y = signed_like(infinity(), c) * b;
      } else if ((isinf(a) || isinf(b)) && isfinite(c) && isfinite(d)) {
        a = unit_of(a);
        b = unit_of(b);
        x = infinity() * (a * c + b * d);
        y = infinity() * (b * c - a * d);
      } else if ((isinf(c) || isinf(d)) && isfinite(a) && isfinite(b)) {
        c = unit_of(c);
        d = unit_of(d);
        x = T(0) * (a * c + b * d);
        y = T(0) * (b * c - a * d);
      }
    }
    return {x, y};
  }

  T re_{};
  T im_{};
};

// The quotient of the software extended type's complex numbers is compiled in the file of its
// arithmetic (common/extended.cpp), where its dozen comparisons and operations are inlined: in the
// WebAssembly build, where everything else is compiled for size, each would be a call.
template <>
BasicComplex<Extended> BasicComplex<Extended>::divide(Extended a, Extended b, Extended c,
                                                      Extended d);

using ExtComplex = BasicComplex<Ext>;

}  // namespace basrt
