// Chain matrices of the thirteen sections. A series branch of impedance Z is [1 Z; 0 1], a shunt
// branch of admittance Y is [1 0; Y 1], a lossless line of impedance Zc and electrical length t
// is [cos t, j Zc sin t; j sin t / Zc, cos t], an ideal transformer of impedance ratio n is
// [sqrt n, 0; 0, 1 / sqrt n]. Reactances in ohms from MHz, pF and uH: X_L = w L and
// X_C = 1 / (w C 10^-6) with w = 2 pi f.
#include "rf/two_port.h"

#include "rf/section.h"

namespace rf {

namespace {

using Real = basrt::Ext;

const Real kPiSingle = kPi;  // the single pi of the dialog, widened
const Complex kJ{Real(0), Real(1)};

// The double constants of the dialog's formulas, widened exactly.
const Real kMicro = static_cast<Real>(0.000001);
const Real kDegreesPerInchMhz = static_cast<Real>(1.2);
const Real kInchesPerMetre = static_cast<Real>(39.37);

bool finite(const Complex& z) {
  using std::isfinite;
  return isfinite(z.real()) && isfinite(z.imag());
}

bool finite(const ChainMatrix& m) {
  return finite(m.a) && finite(m.b) && finite(m.c) && finite(m.d);
}

Real omega(float freq_mhz) {
  return 2 * kPiSingle * basrt::wide(freq_mhz);
}

std::optional<ChainMatrix> series(Complex z) {
  if (!finite(z)) return std::nullopt;
  return ChainMatrix{Real(1), z, Real(0), Real(1)};
}

std::optional<ChainMatrix> shunt(Complex y) {
  if (!finite(y)) return std::nullopt;
  return ChainMatrix{Real(1), Real(0), y, Real(1)};
}

// A shunt branch of reactance x: admittance 1 / (j x); a reactance of 0 shorts the line.
std::optional<ChainMatrix> shunt_reactance(Real x) {
  if (x == 0) return std::nullopt;
  return shunt(Real(1) / (kJ * x));
}

// L and C in parallel: the admittance 1 / (j w L) + j w C, written so that it stays finite at
// the resonance, where the dialog's reactance does not.
Complex parallel_lc_admittance(const SectionValues& v, float f) {
  const Real w = omega(f);
  const Real l = basrt::wide(v.ind_uh);
  return (1 - w * w * l * basrt::wide(v.cap_pf) * kMicro) / (kJ * w * l);
}

Real electrical_degrees(const SectionValues& v, float f) {
  return basrt::wide(v.length_in) * kDegreesPerInchMhz * basrt::wide(f) / kInchesPerMetre /
         basrt::wide(v.vel_factor);
}

std::optional<ChainMatrix> line(const SectionValues& v, float f) {
  const Real zc = basrt::wide(v.line_z0);
  if (zc == 0) return std::nullopt;
  const Real t = electrical_degrees(v, f) * kPiSingle / 180;
  const Real cos_t = basrt::cos(t);
  const Real sin_t = basrt::sin(t);
  return ChainMatrix{cos_t, kJ * zc * sin_t, kJ * sin_t / zc, cos_t};
}

// A shorted stub has the reactance Zc tan(t), an open one Zc tan(t + 90 degrees).
std::optional<ChainMatrix> stub(const SectionValues& v, float f) {
  const Real degrees = electrical_degrees(v, f) + (v.stub_type == "O" ? 90 : 0);
  return shunt_reactance(basrt::tan(kPiSingle * degrees / 180) * basrt::wide(v.line_z0));
}

// The square root of a real number as a complex one: a positive number's root on the real axis,
// a negative one's on the imaginary axis (the principal root, as the C library's complex root
// gives it for a number with an imaginary part of +0).
Complex root_of(Real n) {
  using std::fabs;
  if (n < 0) return {Real(0), basrt::sqrt(-n)};
  return {fabs(basrt::sqrt(n)), Real(0)};
}

// The ratio the dialog multiplies by: as typed for a step up, its reciprocal stored as a single
// for a step down.
std::optional<ChainMatrix> transformer(const SectionValues& v) {
  const bool down = v.step_dir == "D" || v.step_dir == "d";
  if (v.ratio == 0) return std::nullopt;
  const Real n =
      down ? basrt::wide(static_cast<float>(1 / basrt::wide(v.ratio))) : basrt::wide(v.ratio);
  const Complex root = root_of(n);
  return ChainMatrix{root, Real(0), Real(0), Real(1) / root};
}

}  // namespace

ChainMatrix operator*(const ChainMatrix& p, const ChainMatrix& q) {
  return {
      p.a * q.a + p.b * q.c, p.a * q.b + p.b * q.d, p.c * q.a + p.d * q.c, p.c * q.b + p.d * q.d};
}

std::optional<ChainMatrix> section_chain(int choice, const SectionValues& v, float f) {
  const Real w = omega(f);
  std::optional<ChainMatrix> m;
  switch (choice) {
    case 1:
      m = series(Real(1) / (kJ * w * basrt::wide(v.cap_pf) * kMicro));
      break;
    case 2:
      m = series(kJ * w * basrt::wide(v.ind_uh));
      break;
    case 3:
      m = series(kJ * (w * basrt::wide(v.ind_uh) - Real(1) / (w * basrt::wide(v.cap_pf) * kMicro)));
      break;
    case 4: {
      const Complex y = parallel_lc_admittance(v, f);
      if (y == Real(0)) return std::nullopt;  // at resonance: an open in series
      m = series(Real(1) / y);
      break;
    }
    case 5:
      m = line(v, f);
      break;
    case 6:
      m = shunt(kJ * w * basrt::wide(v.cap_pf) * kMicro);
      break;
    case 7:
      m = shunt_reactance(w * basrt::wide(v.ind_uh));
      break;
    case 8:
      m = shunt_reactance(w * basrt::wide(v.ind_uh) - Real(1000000) / (w * basrt::wide(v.cap_pf)));
      break;
    case 9:
      m = shunt(parallel_lc_admittance(v, f));
      break;
    case 10:
      m = stub(v, f);
      break;
    case 11:
      m = transformer(v);
      break;
    case 12:
      m = series(basrt::wide(v.res_ohms));
      break;
    case 13:
      if (v.res_ohms == 0) return std::nullopt;
      m = shunt(Real(1) / basrt::wide(v.res_ohms));
      break;
    default:
      return std::nullopt;
  }
  if (m && !finite(*m)) m.reset();
  return m;  // the one object returned: no copy of its eight numbers
}

std::optional<ChainMatrix> network_chain(std::span<const KeptSection> kept, float freq_mhz) {
  std::optional<ChainMatrix> whole(std::in_place);
  // The last section kept stands at port 1: it comes first in the chain.
  for (auto it = kept.rbegin(); it != kept.rend() && whole; ++it) {
    const auto m = it->section == nullptr
                       ? std::nullopt
                       : section_chain(it->section->choice, it->values, freq_mhz);
    if (m) {
      *whole = *whole * *m;
    } else {
      whole.reset();
    }
  }
  if (whole && !finite(*whole)) whole.reset();
  return whole;  // the one object returned, as above
}

Complex input_impedance(const ChainMatrix& m, Complex load) {
  return (m.a * load + m.b) / (m.c * load + m.d);
}

std::optional<SParameters> s_parameters(const ChainMatrix& m, Real z0) {
  const Complex b = m.b / z0;
  const Complex c = m.c * z0;
  const Complex delta = m.a + b + c + m.d;
  if (delta == Real(0)) return std::nullopt;
  SParameters s{(m.a + b - c - m.d) / delta,
                Real(2) / delta,
                Real(2) * (m.a * m.d - m.b * m.c) / delta,
                (-m.a + b - c + m.d) / delta};
  if (!finite(s.s11) || !finite(s.s21) || !finite(s.s12) || !finite(s.s22)) return std::nullopt;
  return s;
}

}  // namespace rf
