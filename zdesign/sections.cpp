// The thirteen matching sections: series elements (C, L, tuned circuits, a line in cascade), shunt
// elements (C, L, tuned circuits, an open or shorted stub), the ideal transformer and the series
// and shunt resistors.
//
// Every section clears the screen, prints its title on row 1, asks its values one per row from
// row 2 on, and writes r_new(i), x_new(i) from r_cur(i), x_cur(i) for i = 1 .. freq_count.
// Units: MHz, pF, uH, inches, ohms, degrees. Each formula is evaluated in long double, in the
// order of its parentheses, and every named quantity is stored as a single (store_single, which
// checks the formula it is given) before the next step uses it; the rounding at each store is part
// of the result.
#include "zdesign/sections.h"

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "common/numeric.h"

namespace zdesign {

namespace {

using basrt::Ext;
using basrt::store_single;

// The double constants of the formulas, widened exactly (they are not the long double values).
const Ext kMicro = static_cast<Ext>(0.000001);
const Ext kDegreesPerInchMhz = static_cast<Ext>(1.2);  // 360 degrees / 300 m MHz
const Ext kInchesPerMetre = static_cast<Ext>(39.37);
const Ext kTiny = static_cast<Ext>(1e-30);

// A divisor of exactly zero is reported as a division by zero, also for 0 / 0 (a shorted network
// across a resonant branch), which the machine would otherwise call an invalid operation.
Ext quotient(Ext dividend, Ext divisor) {
  if (divisor == 0) throw basrt::ArithmeticError(basrt::ArithmeticFault::kDivisionByZero);
  return dividend / divisor;
}

// Clears the screen (code 12) and prints the title on row 1.
void show_title(Design& d, std::string_view title) {
  d.con.print(d.clear_screen_text.empty() ? std::string_view("\x0C") : d.clear_screen_text);
  d.con.print(title);
  d.con.end_line();
}

// Runs `step(i)` for i = 1, 2, ... while i <= freq_count (2.5 visits 1 and 2), never past the
// end of the per-frequency arrays.
template <class Step>
void for_each_frequency(Design& d, Step step) {
  for (int i = 1; i < static_cast<int>(d.freq_mhz.size()) && static_cast<float>(i) <= d.freq_count;
       ++i) {
    step(i);
  }
}

// 2 pi f, the angular frequency in radians per microsecond.
Ext omega(const Design& d, int i) {
  return (static_cast<Ext>(d.pi) * 2) * d.freq_mhz[i];
}

// The reactance of cap_pf at frequency i in the form of the series sections (positive here).
Ext series_cap_reactance(const Design& d, int i) {
  return quotient(1, (omega(d, i) * d.cap_pf) * kMicro);
}

// The reactance of ind_uh in parallel with cap_pf: inductive below resonance, capacitive above.
Ext parallel_lc_reactance(const Design& d, int i) {
  const Ext w = omega(d, i);
  const Ext l = d.ind_uh;
  return quotient(w * l, 1 - (((l * (w * w)) * d.cap_pf) * kMicro));
}

// Electrical length in degrees of a line of length_in at frequency i, series form (length first).
Ext series_line_degrees(const Design& d, int i) {
  return quotient(
      ((static_cast<Ext>(d.length_in) * kDegreesPerInchMhz) * d.freq_mhz[i]) / kInchesPerMetre,
      d.vel_factor);
}

// The same for the stub, with the factors in the stub's order (frequency first).
Ext stub_line_degrees(const Design& d, int i) {
  return quotient(
      ((static_cast<Ext>(d.freq_mhz[i]) * d.length_in) * kDegreesPerInchMhz) / kInchesPerMetre,
      d.vel_factor);
}

// Puts the branch reactance shunt_x across r_cur(i) + j x_cur(i): Z j shunt_x / (Z + j shunt_x).
void combine_shunt_reactance(Design& d, int i) {
  const Ext r = d.r_cur[i];
  const Ext x = d.x_cur[i];
  const Ext s = d.shunt_x;
  d.denom = store_single([&] { return (r * r) + ((s + x) * (s + x)); });
  d.r_new[i] = store_single([&] { return quotient((s * s) * r, d.denom); });
  d.x_new[i] = store_single([&] { return quotient((((r * r) + (x * x)) + (x * s)) * s, d.denom); });
}

// Asks C, then L, as the tuned circuits do.
void ask_c_then_l(Design& d) {
  d.cap_pf = d.con.input_number("WHAT IS VALUE OF C (IN PF)");
  d.ind_uh = d.con.input_number("WHAT IS VALUE OF L (IN UH)");
}

// --- series elements --------------------------------------------------------------------------

void series_capacitor(Design& d) {
  d.cap_pf = d.con.input_number("WHAT IS VALUE (IN PF)");
  for_each_frequency(d, [&](int i) {
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] =
        store_single([&] { return static_cast<Ext>(d.x_cur[i]) - series_cap_reactance(d, i); });
  });
}

void series_inductor(Design& d) {
  d.ind_uh = d.con.input_number("WHAT IS VALUE (IN UH)");
  for_each_frequency(d, [&](int i) {
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] = store_single([&] { return (omega(d, i) * d.ind_uh) + d.x_cur[i]; });
  });
}

void series_tuned_series_lc(Design& d) {
  ask_c_then_l(d);
  for_each_frequency(d, [&](int i) {
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] = store_single(
        [&] { return ((omega(d, i) * d.ind_uh) + d.x_cur[i]) - series_cap_reactance(d, i); });
  });
}

void series_tuned_parallel_lc(Design& d) {
  ask_c_then_l(d);
  for_each_frequency(d, [&](int i) {
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] = store_single([&] { return parallel_lc_reactance(d, i) + d.x_cur[i]; });
  });
}

// The line turns Z into line_z0 (1 + G) / (1 - G), with the reflection coefficient G of Z against
// line_z0 rotated towards the source by twice the electrical length.
void transform_through_line(Design& d, int i) {
  const Ext r = d.r_cur[i];
  const Ext x = d.x_cur[i];
  const Ext zl = d.line_z0;
  d.line_deg = store_single([&] { return series_line_degrees(d, i); });
  d.denom = store_single([&] { return ((zl + r) * (zl + r)) + (x * x); });
  d.gamma_re = store_single([&] { return quotient(((r * r) - (zl * zl)) + (x * x), d.denom); });
  d.gamma_im = store_single([&] { return quotient((zl * 2) * x, d.denom); });
  const Ext gre = d.gamma_re;
  const Ext gim = d.gamma_im;
  d.gamma_mag = store_single([&] { return basrt::sqrt((gre * gre) + (gim * gim)); });
  // The arc tangent covers -90..90 degrees; a coefficient in the left half plane needs -180. The
  // 1e-30 keeps the quotient defined for a zero real part.
  const Ext half_plane = d.gamma_re < 0 ? -180 : 0;
  d.gamma_deg = store_single([&] {
    return (((180 / static_cast<Ext>(d.pi)) * basrt::atan(gim / (kTiny + gre))) -
            (static_cast<Ext>(d.line_deg) * 2)) +
           half_plane;
  });
  const Ext radians = (static_cast<Ext>(d.pi) * d.gamma_deg) / 180;
  d.gamma_re = store_single([&] { return basrt::cos(radians) * d.gamma_mag; });
  d.gamma_im = store_single([&] { return basrt::sin(radians) * d.gamma_mag; });
  const Ext rre = d.gamma_re;
  const Ext rim = d.gamma_im;
  d.denom = store_single([&] { return ((1 - rre) * (1 - rre)) + (rim * rim); });
  d.r_new[i] =
      store_single([&] { return quotient(((1 - (rre * rre)) - (rim * rim)) * zl, d.denom); });
  d.x_new[i] = store_single([&] { return quotient((zl * 2) * rim, d.denom); });
}

void series_line(Design& d) {
  d.line_z0 = d.con.input_number("WHAT IS LINE IMPEDANCE (OHMS)");
  d.vel_factor = d.con.input_number("WHAT IS VELOCITY FACTOR");
  d.length_in = d.con.input_number("WHAT IS LENGTH (IN INCHES)");
  for_each_frequency(d, [&](int i) { transform_through_line(d, i); });
}

// --- shunt elements ---------------------------------------------------------------------------

// Z / (1 + j B Z) with the capacitor's susceptance B = f cap_b_per_mhz.
void shunt_capacitor(Design& d) {
  d.cap_pf = d.con.input_number("WHAT IS VALUE OF C (IN PF)");
  for_each_frequency(d, [&](int i) {
    const Ext f = d.freq_mhz[i];
    const Ext r = d.r_cur[i];
    const Ext x = d.x_cur[i];
    d.cap_b_per_mhz =
        store_single([&] { return ((static_cast<Ext>(d.pi) * 2) * d.cap_pf) * kMicro; });
    const Ext b = d.cap_b_per_mhz;
    const Ext one_less_bx = 1 - ((f * b) * x);
    d.denom =
        store_single([&] { return (one_less_bx * one_less_bx) + (((b * r) * f) * ((b * r) * f)); });
    d.r_new[i] = store_single([&] { return quotient(r, d.denom); });
    d.x_new[i] =
        store_single([&] { return quotient((one_less_bx * x) - (((r * r) * b) * f), d.denom); });
  });
}

void shunt_inductor(Design& d) {
  d.ind_uh = d.con.input_number("WHAT IS VALUE OF L (IN UH)");
  for_each_frequency(d, [&](int i) {
    d.shunt_x = store_single([&] { return omega(d, i) * d.ind_uh; });
    combine_shunt_reactance(d, i);
  });
}

void shunt_tuned_series_lc(Design& d) {
  ask_c_then_l(d);
  for_each_frequency(d, [&](int i) {
    const Ext w = omega(d, i);
    d.shunt_x = store_single([&] { return (w * d.ind_uh) - quotient(1000000, w * d.cap_pf); });
    combine_shunt_reactance(d, i);
  });
}

void shunt_tuned_parallel_lc(Design& d) {
  ask_c_then_l(d);
  for_each_frequency(d, [&](int i) {
    d.shunt_x = store_single([&] { return parallel_lc_reactance(d, i); });
    combine_shunt_reactance(d, i);
  });
}

// The stub question stands behind the length answer on row 4; only O, o, S, s are taken, any
// other answer brings a bare question mark on the next line.
void ask_stub_type(Design& d) {
  d.con.locate(4, 40);
  d.con.print("OPEN (O) OR SHORTED (S) STUB");
  for (;;) {
    d.stub_type = d.con.input_text("");
    if (d.stub_type == "s") d.stub_type = "S";
    if (d.stub_type == "o") d.stub_type = "O";
    if (d.stub_type == "O" || d.stub_type == "S") return;
  }
}

// A shorted stub has the reactance line_z0 tan(length); an open one line_z0 tan(length + 90).
void shunt_stub(Design& d) {
  d.line_z0 = d.con.input_number("WHAT IS LINE IMPEDANCE (OHMS)");
  d.vel_factor = d.con.input_number("WHAT IS LINE VELOCITY FACTOR");
  d.length_in = d.con.input_number("WHAT IS LENGTH (IN INCHES)");
  ask_stub_type(d);
  const Ext pi = d.pi;
  for_each_frequency(d, [&](int i) {
    d.line_deg = store_single([&] { return stub_line_degrees(d, i); });
    const Ext deg = d.line_deg;
    if (d.stub_type == "S") {
      d.shunt_x = store_single([&] { return basrt::tan((pi * deg) / 180) * d.line_z0; });
    }
    if (d.stub_type == "O") {
      d.shunt_x = store_single([&] { return basrt::tan((pi * (90 + deg)) / 180) * d.line_z0; });
    }
    combine_shunt_reactance(d, i);
  });
}

// --- transformer and resistors ----------------------------------------------------------------

bool is_step_letter(const std::string& answer) {
  return answer == "U" || answer == "D" || answer == "u" || answer == "d";
}

// An impedance ratio: up multiplies R and X by it, down by its stored reciprocal. A wrong
// direction answer starts the section again on a cleared screen.
void transformer(Design& d) {
  for (;;) {
    d.step_dir = d.con.input_text("STEP UP OR DOWN (U OR D)");
    if (is_step_letter(d.step_dir)) break;
    show_title(d, "ADD TRANSFORMER");
  }
  d.ratio = d.con.input_number("WHAT TRANSFORMATION RATIO");
  if (d.step_dir == "D" || d.step_dir == "d")
    d.ratio = store_single([&] { return quotient(1, d.ratio); });
  for_each_frequency(d, [&](int i) {
    d.r_new[i] = store_single([&] { return static_cast<Ext>(d.r_cur[i]) * d.ratio; });
    d.x_new[i] = store_single([&] { return static_cast<Ext>(d.x_cur[i]) * d.ratio; });
  });
}

void series_resistor(Design& d) {
  d.res_ohms = d.con.input_number("WHAT VALUE OF R");
  for_each_frequency(d, [&](int i) {
    d.r_new[i] = store_single([&] { return static_cast<Ext>(d.res_ohms) + d.r_cur[i]; });
    d.x_new[i] = d.x_cur[i];
  });
}

// Z res_ohms / (Z + res_ohms).
void shunt_resistor(Design& d) {
  d.res_ohms = d.con.input_number("WHAT VALUE OF R");
  for_each_frequency(d, [&](int i) {
    const Ext r = d.r_cur[i];
    const Ext x = d.x_cur[i];
    const Ext g = d.res_ohms;
    d.denom = store_single([&] { return ((g + r) * (g + r)) + (x * x); });
    d.r_new[i] =
        store_single([&] { return quotient((((r * r) + (r * g)) + (x * x)) * g, d.denom); });
    d.x_new[i] = store_single([&] { return quotient((g * g) * x, d.denom); });
  });
}

struct Section {
  std::string_view title;
  void (*run)(Design&);
};

// Indexed by the section menu's choice minus 1.
constexpr Section kSections[] = {
    {"ADD SERIES CAPACITOR", series_capacitor},
    {"ADD SERIES INDUCTOR", series_inductor},
    {"ADD SERIES TUNED (SERIES L-C)", series_tuned_series_lc},
    {"ADD SERIES TUNED (PARALLEL L-C)", series_tuned_parallel_lc},
    {"ADD SERIES TRANSMISSION LINE", series_line},
    {"ADD SHUNT CAPACITOR", shunt_capacitor},
    {"ADD SHUNT INDUCTOR", shunt_inductor},
    {"ADD SHUNT TUNED (SERIES L-C)", shunt_tuned_series_lc},
    {"ADD SHUNT TUNED (PARALLEL L-C)", shunt_tuned_parallel_lc},
    {"ADD SHUNT TRANSMISSION LINE", shunt_stub},
    {"ADD TRANSFORMER", transformer},
    {"ADD SERIES RESISTOR", series_resistor},
    {"ADD SHUNT RESISTOR", shunt_resistor},
};

}  // namespace

void run_section(Design& d, int choice) {
  if (choice < 1 || choice > static_cast<int>(std::size(kSections))) {
    throw std::out_of_range("section choice out of range");
  }
  const Section& section = kSections[choice - 1];
  show_title(d, section.title);
  section.run(d);
}

}  // namespace zdesign
