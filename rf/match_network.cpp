// The sections' formulas in double precision: the same quantities as the dialog's computations,
// without the rounding to a single at each step, so that the solver's figures are those zdesign
// shows to its digits.
#include "rf/match_network.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace rf::match {

namespace {

constexpr double kDegreesPerInchMhz = 1.2;  // 360 degrees / 300 m MHz
constexpr double kInchesPerMetre = 39.37;

double omega(double freq_mhz) {
  return 2 * kDialogPi * freq_mhz;
}

// Electrical degrees of a line at `freq_mhz`; both sections' orders give the same number in
// double precision to its last bits, which is all the solver needs.
double line_degrees(double length_in, double vel_factor, double freq_mhz) {
  return length_in * kDegreesPerInchMhz * freq_mhz / kInchesPerMetre / vel_factor;
}

double length_of_degrees(double degrees, double freq_mhz) {
  return degrees * kInchesPerMetre / (kDegreesPerInchMhz * freq_mhz);
}

// a / b written out: the library's complex division guards against overflow and NaN at a
// cost the band optimiser pays millions of times; impedances here are far from both limits.
Complex quotient(Complex a, Complex b) {
  const double norm = b.real() * b.real() + b.imag() * b.imag();
  return {(a.real() * b.real() + a.imag() * b.imag()) / norm,
          (a.imag() * b.real() - a.real() * b.imag()) / norm};
}

Complex series_x(Complex z, double x) {
  return z + Complex(0, x);
}

// Z j X / (Z + j X): the reactance X across Z.
Complex across_x(Complex z, double x) {
  const Complex jx(0, x);
  return quotient(z * jx, z + jx);
}

Complex across_capacitor(Complex z, double cap_pf, double freq_mhz) {
  const double b = 2 * kDialogPi * cap_pf * 1e-6 * freq_mhz;
  return quotient(z, 1.0 + Complex(0, b) * z);
}

double cap_reactance(double cap_pf, double freq_mhz) {
  return 1 / (omega(freq_mhz) * cap_pf * 1e-6);
}

double parallel_lc_reactance(double cap_pf, double ind_uh, double freq_mhz) {
  const double w = omega(freq_mhz);
  return w * ind_uh / (1 - ind_uh * w * w * cap_pf * 1e-6);
}

// The line turns the reflection coefficient against its own impedance by twice its electrical
// length toward the source.
Complex along_line(Complex z, double line_z0, double degrees) {
  const Complex gamma = quotient(z - line_z0, z + line_z0);
  const Complex turned = gamma * std::polar(1.0, -2 * degrees * kDialogPi / 180);
  return line_z0 * quotient(1.0 + turned, 1.0 - turned);
}

// A shorted stub is line_z0 tan(length); an open one line_z0 tan(length + 90 degrees).
double stub_reactance(double line_z0, double degrees, bool shorted) {
  const double angle = shorted ? degrees : 90 + degrees;
  return std::tan(kDialogPi * angle / 180) * line_z0;
}

}  // namespace

Complex through_element(const Element& e, Complex z, double f) {
  switch (e.choice) {
    case kSeriesC:
      return series_x(z, -cap_reactance(e.value, f));
    case kSeriesL:
      return series_x(z, omega(f) * e.value);
    case kSeriesLine:
      return along_line(z, e.line_z0, line_degrees(e.value, 1, f));
    case kShuntC:
      return across_capacitor(z, e.value, f);
    case kShuntL:
      return across_x(z, omega(f) * e.value);
    case kStub:
      return across_x(z, stub_reactance(e.line_z0, line_degrees(e.value, 1, f), e.shorted));
    default:
      return {std::numeric_limits<double>::quiet_NaN(), 0};
  }
}

Complex through_network(const Network& n, Complex load, double freq_mhz) {
  Complex z = load;
  for (const Element& e : n) z = through_element(e, z, freq_mhz);
  return z;
}

Complex through_kept(const KeptSection& kept, Complex z, double f) {
  const SectionValues& s = kept.values;
  const double cap = s.cap_pf;
  const double ind = s.ind_uh;
  switch (kept.section->choice) {
    case 1:
      return series_x(z, -cap_reactance(cap, f));
    case 2:
      return series_x(z, omega(f) * ind);
    case 3:
      return series_x(z, omega(f) * ind - cap_reactance(cap, f));
    case 4:
      return series_x(z, parallel_lc_reactance(cap, ind, f));
    case 5:
      return along_line(z, s.line_z0, line_degrees(s.length_in, s.vel_factor, f));
    case 6:
      return across_capacitor(z, cap, f);
    case 7:
      return across_x(z, omega(f) * ind);
    case 8:
      return across_x(z, omega(f) * ind - 1e6 / (omega(f) * cap));
    case 9:
      return across_x(z, parallel_lc_reactance(cap, ind, f));
    case 10:
      return across_x(
          z,
          stub_reactance(
              s.line_z0, line_degrees(s.length_in, s.vel_factor, f), s.stub_type == "S"));
    case 11: {
      const double ratio = s.ratio;
      return is_step_down(s) ? z / ratio : z * ratio;
    }
    case 12:
      return z + static_cast<double>(s.res_ohms);
    case 13: {
      const double r = s.res_ohms;
      return z * r / (z + r);
    }
    default:
      return {std::numeric_limits<double>::quiet_NaN(), 0};
  }
}

double reflection(Complex z, double z0) {
  const double x2 = z.imag() * z.imag();
  const double below = (z.real() - z0) * (z.real() - z0) + x2;
  const double above = (z.real() + z0) * (z.real() + z0) + x2;
  const double mag = std::sqrt(below / above);
  return std::isfinite(mag) ? mag : std::numeric_limits<double>::quiet_NaN();
}

double vswr_of(double gamma_mag) {
  if (!(gamma_mag < 1)) return std::numeric_limits<double>::infinity();
  return (1 + gamma_mag) / (1 - gamma_mag);
}

Element series_reactance(double x, double freq_mhz) {
  if (x > 0) return {kSeriesL, x / omega(freq_mhz)};
  return {kSeriesC, 1e6 / (omega(freq_mhz) * -x)};
}

Element shunt_susceptance(double b, double freq_mhz) {
  if (b > 0) return {kShuntC, b * 1e6 / omega(freq_mhz)};
  return {kShuntL, 1 / (omega(freq_mhz) * -b)};
}

Element series_line_turning(double radians, double line_z0, double freq_mhz) {
  const double degrees = radians * 90 / kDialogPi;
  return {kSeriesLine, length_of_degrees(degrees, freq_mhz), line_z0};
}

Element stub_with_reactance(double x, double line_z0, bool shorted, double freq_mhz) {
  // tan(kDialogPi angle / 180) = x / line_z0 with angle = degrees (shorted) or 90 + degrees
  // (open): the true arc tangent, then whole turns of the tangent's period until the length is
  // positive. The period is the true pi; the dialog's pi only converts degrees.
  double phase = std::atan(x / line_z0);
  const double offset = shorted ? 0 : 90;
  auto degrees = [&] { return phase * 180 / kDialogPi - offset; };
  while (degrees() <= 0) phase += std::numbers::pi;
  while (degrees() - 180 * std::numbers::pi / kDialogPi > 0) phase -= std::numbers::pi;
  return {kStub, length_of_degrees(degrees(), freq_mhz), line_z0, shorted};
}

KeptSection kept_section(const Element& e) {
  KeptSection kept;
  kept.section = section_kind(e.choice);
  SectionValues& v = kept.values;
  switch (e.choice) {
    case kSeriesC:
    case kShuntC:
      v.cap_pf = static_cast<float>(e.value);
      break;
    case kSeriesL:
    case kShuntL:
      v.ind_uh = static_cast<float>(e.value);
      break;
    default:
      v.line_z0 = static_cast<float>(e.line_z0);
      v.vel_factor = 1;
      v.length_in = static_cast<float>(e.value);
      if (e.choice == kStub) v.stub_type = e.shorted ? "S" : "O";
      break;
  }
  return kept;
}

Element element_of(const KeptSection& kept) {
  const SectionValues& v = kept.values;
  Element e;
  e.choice = kept.section->choice;
  switch (e.choice) {
    case kSeriesC:
    case kShuntC:
      e.value = v.cap_pf;
      break;
    case kSeriesL:
    case kShuntL:
      e.value = v.ind_uh;
      break;
    default:
      e.value = v.length_in;
      e.line_z0 = v.line_z0;
      e.shorted = v.stub_type == "S";
      break;
  }
  return e;
}

}  // namespace rf::match
