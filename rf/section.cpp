// The thirteen matching sections' computations: series elements (C, L, tuned circuits, a line in
// cascade), shunt elements (C, L, tuned circuits, an open or shorted stub), the ideal transformer
// and the series and shunt resistors; and how each names its values.
//
// Each formula is evaluated in basrt::Ext, in the order of its parentheses, a stored single
// entering it through basrt::wide; every named quantity is stored as a single (store_single, which
// checks the formula it is given) before the next step uses it.
#include "rf/section.h"

#include <array>

#include "common/numeric.h"
#include "rf/number_text.h"

namespace rf {

namespace {

using basrt::Ext;
using basrt::store_single;
using basrt::wide;

// The double constants of the formulas, widened exactly (they are not the extended values).
const Ext kMicro = Ext(0.000001);
const Ext kDegreesPerInchMhz = Ext(1.2);  // 360 degrees / 300 m MHz
const Ext kInchesPerMetre = Ext(39.37);
const Ext kTiny = Ext(1e-30);

// A divisor of exactly zero is reported as a division by zero, also for 0 / 0 (a shorted network
// across a resonant branch), which the machine would otherwise call an invalid operation.
Ext quotient(Ext dividend, Ext divisor) {
  if (divisor == 0) throw basrt::ArithmeticError(basrt::ArithmeticFault::kDivisionByZero);
  return dividend / divisor;
}

// 2 pi f, the angular frequency in radians per microsecond.
Ext omega(float freq_mhz) {
  return (wide(kPi) * 2) * wide(freq_mhz);
}

// The reactance of cap_pf at `freq_mhz` in the form of the series sections (positive here).
Ext series_cap_reactance(const SectionValues& v, float freq_mhz) {
  return quotient(1, (omega(freq_mhz) * wide(v.cap_pf)) * kMicro);
}

// The reactance of ind_uh in parallel with cap_pf: inductive below resonance, capacitive above.
Ext parallel_lc_reactance(const SectionValues& v, float freq_mhz) {
  const Ext w = omega(freq_mhz);
  const Ext l = wide(v.ind_uh);
  return quotient(w * l, 1 - (((l * (w * w)) * wide(v.cap_pf)) * kMicro));
}

// Puts the branch reactance `shunt_x` across z: Z j shunt_x / (Z + j shunt_x).
Impedance across_reactance(Impedance z, float shunt_x) {
  const Ext r = wide(z.r);
  const Ext x = wide(z.x);
  const Ext s = wide(shunt_x);
  const float denom = store_single([&] { return (r * r) + ((s + x) * (s + x)); });
  return {store_single([&] { return quotient((s * s) * r, wide(denom)); }),
          store_single([&] { return quotient((((r * r) + (x * x)) + (x * s)) * s, wide(denom)); })};
}

// --- series elements --------------------------------------------------------------------------

Impedance series_capacitor(const SectionValues& v, Impedance z, float f) {
  return {z.r, store_single([&] { return wide(z.x) - series_cap_reactance(v, f); })};
}

Impedance series_inductor(const SectionValues& v, Impedance z, float f) {
  return {z.r, store_single([&] { return (omega(f) * wide(v.ind_uh)) + wide(z.x); })};
}

Impedance series_tuned_series_lc(const SectionValues& v, Impedance z, float f) {
  return {z.r, store_single([&] {
            return ((omega(f) * wide(v.ind_uh)) + wide(z.x)) - series_cap_reactance(v, f);
          })};
}

Impedance series_tuned_parallel_lc(const SectionValues& v, Impedance z, float f) {
  return {z.r, store_single([&] { return parallel_lc_reactance(v, f) + wide(z.x); })};
}

// The line turns Z into line_z0 (1 + G) / (1 - G), with the reflection coefficient G of Z against
// line_z0 rotated towards the source by twice the electrical length.
Impedance series_line(const SectionValues& v, Impedance z, float f) {
  const Ext r = wide(z.r);
  const Ext x = wide(z.x);
  const Ext zl = wide(v.line_z0);
  const float line_deg = series_line_degrees(v, f);
  float denom = store_single([&] { return ((zl + r) * (zl + r)) + (x * x); });
  float gamma_re =
      store_single([&] { return quotient(((r * r) - (zl * zl)) + (x * x), wide(denom)); });
  float gamma_im = store_single([&] { return quotient((zl * 2) * x, wide(denom)); });
  const Ext gre = wide(gamma_re);
  const Ext gim = wide(gamma_im);
  const float gamma_mag = store_single([&] { return basrt::sqrt((gre * gre) + (gim * gim)); });
  // The arc tangent covers -90..90 degrees; a coefficient in the left half plane needs -180. The
  // 1e-30 keeps the quotient defined for a zero real part.
  const Ext half_plane = gamma_re < 0 ? -180 : 0;
  const float gamma_deg = store_single([&] {
    return (((180 / wide(kPi)) * basrt::atan(gim / (kTiny + gre))) - (wide(line_deg) * 2)) +
           half_plane;
  });
  const Ext radians = (wide(kPi) * wide(gamma_deg)) / 180;
  gamma_re = store_single([&] { return basrt::cos(radians) * wide(gamma_mag); });
  gamma_im = store_single([&] { return basrt::sin(radians) * wide(gamma_mag); });
  const Ext rre = wide(gamma_re);
  const Ext rim = wide(gamma_im);
  denom = store_single([&] { return ((1 - rre) * (1 - rre)) + (rim * rim); });
  return {
      store_single([&] { return quotient(((1 - (rre * rre)) - (rim * rim)) * zl, wide(denom)); }),
      store_single([&] { return quotient((zl * 2) * rim, wide(denom)); })};
}

// --- shunt elements ---------------------------------------------------------------------------

// Z / (1 + j B Z) with the capacitor's susceptance B = f cap_b_per_mhz.
Impedance shunt_capacitor(const SectionValues& v, Impedance z, float freq_mhz) {
  const Ext f = wide(freq_mhz);
  const Ext r = wide(z.r);
  const Ext x = wide(z.x);
  const float cap_b_per_mhz =
      store_single([&] { return ((wide(kPi) * 2) * wide(v.cap_pf)) * kMicro; });
  const Ext b = wide(cap_b_per_mhz);
  const Ext one_less_bx = 1 - ((f * b) * x);
  const float denom =
      store_single([&] { return (one_less_bx * one_less_bx) + (((b * r) * f) * ((b * r) * f)); });
  return {store_single([&] { return quotient(r, wide(denom)); }), store_single([&] {
            return quotient((one_less_bx * x) - (((r * r) * b) * f), wide(denom));
          })};
}

Impedance shunt_inductor(const SectionValues& v, Impedance z, float f) {
  return across_reactance(z, store_single([&] { return omega(f) * wide(v.ind_uh); }));
}

Impedance shunt_tuned_series_lc(const SectionValues& v, Impedance z, float f) {
  const Ext w = omega(f);
  return across_reactance(z, store_single([&] {
                            return (w * wide(v.ind_uh)) - quotient(1000000, w * wide(v.cap_pf));
                          }));
}

Impedance shunt_tuned_parallel_lc(const SectionValues& v, Impedance z, float f) {
  return across_reactance(z, store_single([&] { return parallel_lc_reactance(v, f); }));
}

// A shorted stub has the reactance line_z0 tan(length); an open one line_z0 tan(length + 90).
Impedance stub(const SectionValues& v, Impedance z, float f) {
  const Ext pi = wide(kPi);
  const Ext deg = wide(stub_degrees(v, f));
  const float shunt_x =
      v.stub_type == "S"
          ? store_single([&] { return basrt::tan((pi * deg) / 180) * wide(v.line_z0); })
          : store_single([&] { return basrt::tan((pi * (90 + deg)) / 180) * wide(v.line_z0); });
  return across_reactance(z, shunt_x);
}

// --- transformer and resistors ----------------------------------------------------------------

// An impedance ratio: up multiplies R and X by it, down by its reciprocal, stored as a single.
Impedance transformer(const SectionValues& v, Impedance z, float) {
  const float factor =
      is_step_down(v) ? store_single([&] { return quotient(1, wide(v.ratio)); }) : v.ratio;
  return {store_single([&] { return wide(z.r) * wide(factor); }),
          store_single([&] { return wide(z.x) * wide(factor); })};
}

Impedance series_resistor(const SectionValues& v, Impedance z, float) {
  return {store_single([&] { return wide(v.res_ohms) + wide(z.r); }), z.x};
}

// Z res_ohms / (Z + res_ohms).
Impedance shunt_resistor(const SectionValues& v, Impedance z, float) {
  const Ext r = wide(z.r);
  const Ext x = wide(z.x);
  const Ext g = wide(v.res_ohms);
  const float denom = store_single([&] { return ((g + r) * (g + r)) + (x * x); });
  return {store_single([&] { return quotient((((r * r) + (r * g)) + (x * x)) * g, wide(denom)); }),
          store_single([&] { return quotient((g * g) * x, wide(denom)); })};
}

// --- how the network file names the values ----------------------------------------------------

// Each value as short as it can be written and still read back as the same single: as typed.

std::string capacitance(const SectionValues& v) {
  return typed_number(v.cap_pf) + " PF";
}

std::string inductance(const SectionValues& v) {
  return typed_number(v.ind_uh) + " UH";
}

std::string c_and_l(const SectionValues& v) {
  return capacitance(v) + ", " + inductance(v);
}

std::string line(const SectionValues& v) {
  return typed_number(v.line_z0) + " OHMS, VELOCITY FACTOR " + typed_number(v.vel_factor) + ", " +
         typed_number(v.length_in) + " IN";
}

std::string stub_line(const SectionValues& v) {
  return line(v) + (v.stub_type == "S" ? ", SHORTED" : ", OPEN") + " STUB";
}

std::string step_and_ratio(const SectionValues& v) {
  return std::string(is_step_down(v) ? "STEP DOWN" : "STEP UP") + ", RATIO " +
         typed_number(v.ratio);
}

std::string resistance(const SectionValues& v) {
  return typed_number(v.res_ohms) + " OHMS";
}

// --- the answers that give the values, in the order the questions ask them ---------------------

std::vector<std::string> capacitance_answer(const SectionValues& v) {
  return {typed_number(v.cap_pf)};
}

std::vector<std::string> inductance_answer(const SectionValues& v) {
  return {typed_number(v.ind_uh)};
}

// The tuned circuits ask C first, then L.
std::vector<std::string> c_then_l_answers(const SectionValues& v) {
  return {typed_number(v.cap_pf), typed_number(v.ind_uh)};
}

std::vector<std::string> line_answers(const SectionValues& v) {
  return {typed_number(v.line_z0), typed_number(v.vel_factor), typed_number(v.length_in)};
}

std::vector<std::string> stub_answers(const SectionValues& v) {
  std::vector<std::string> answers = line_answers(v);
  answers.push_back(v.stub_type);
  return answers;
}

std::vector<std::string> transformer_answers(const SectionValues& v) {
  return {v.step_dir, typed_number(v.ratio)};
}

std::vector<std::string> resistance_answer(const SectionValues& v) {
  return {typed_number(v.res_ohms)};
}

// clang-format off
const std::array<SectionKind, 13> kKinds = {{
    {1, " 1 SERIES C", series_capacitor, capacitance, capacitance_answer},
    {2, " 2 SERIES L", series_inductor, inductance, inductance_answer},
    {3, " 3 SERIES TUNED (SERIES L-C)", series_tuned_series_lc, c_and_l, c_then_l_answers},
    {4, " 4 SERIES TUNED (PARALLEL L-C)", series_tuned_parallel_lc, c_and_l, c_then_l_answers},
    {5, " 5 SERIES TRANSMISSION LINE", series_line, line, line_answers},
    {6, " 6 SHUNT  C", shunt_capacitor, capacitance, capacitance_answer},
    {7, " 7 SHUNT  L", shunt_inductor, inductance, inductance_answer},
    {8, " 8 SHUNT  TUNED (SERIES L-C)", shunt_tuned_series_lc, c_and_l, c_then_l_answers},
    {9, " 9 SHUNT  TUNED (PARALLEL L-C)", shunt_tuned_parallel_lc, c_and_l, c_then_l_answers},
    {10, "10 SHUNT  TRANSMISSION LINE", stub, stub_line, stub_answers},
    {11, "11 TRANSFORMER", transformer, step_and_ratio, transformer_answers},
    {12, "12 SERIES R", series_resistor, resistance, resistance_answer},
    {13, "13 SHUNT  R", shunt_resistor, resistance, resistance_answer},
}};
// clang-format on

}  // namespace

std::span<const SectionKind> section_kinds() {
  return kKinds;
}

const SectionKind* section_kind(int choice) {
  for (const SectionKind& s : kKinds) {
    if (s.choice == choice) return &s;
  }
  return nullptr;
}

bool is_step_down(const SectionValues& v) {
  return v.step_dir == "D" || v.step_dir == "d";
}

float series_line_degrees(const SectionValues& v, float freq_mhz) {
  return store_single([&] {
    return quotient(((wide(v.length_in) * kDegreesPerInchMhz) * wide(freq_mhz)) / kInchesPerMetre,
                    wide(v.vel_factor));
  });
}

float stub_degrees(const SectionValues& v, float freq_mhz) {
  return store_single([&] {
    return quotient(((wide(freq_mhz) * wide(v.length_in)) * kDegreesPerInchMhz) / kInchesPerMetre,
                    wide(v.vel_factor));
  });
}

std::string describe(const KeptSection& kept) {
  return std::string(kept.section->menu_words) + ": " + kept.section->values_text(kept.values);
}

}  // namespace rf
