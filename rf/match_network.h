// A matching network as the solver works with it: zdesign's sections with their values in double
// precision, before they are stored as the singles the dialog takes, and the impedance looking
// into such a network computed in double with the dialog's own constants.
//
// Units are the section menu's: MHz, pF, uH, inches, ohms. Lines have a velocity factor of 1.
// The constants are the dialog's: pi is the single 3.141593 (so reactances are those zdesign
// shows), and a line of `length_in` inches is length_in 1.2 f / 39.37 electrical degrees at f MHz.
#pragma once

#include <complex>
#include <vector>

#include "rf/section.h"

namespace rf::match {

using Complex = std::complex<double>;

// The menu choices the solver builds with.
inline constexpr int kSeriesC = 1;
inline constexpr int kSeriesL = 2;
inline constexpr int kSeriesLine = 5;
inline constexpr int kShuntC = 6;
inline constexpr int kShuntL = 7;
inline constexpr int kStub = 10;

// The dialog's pi, widened exactly.
inline constexpr double kDialogPi = static_cast<double>(kPi);

// One section: its menu choice and its one free value (pF, uH or inches); a line's impedance;
// whether a stub is shorted.
struct Element {
  int choice = kSeriesC;
  double value = 0;
  double line_z0 = 0;
  bool shorted = false;
};

// From the load toward the source.
using Network = std::vector<Element>;

// The impedance looking into `e` at `freq_mhz` with `z` beyond it. Infinite or NaN where the
// section has none there (a shunt branch resonating with a purely reactive network).
Complex through_element(const Element& e, Complex z, double freq_mhz);
Complex through_network(const Network& n, Complex load, double freq_mhz);

// Any of the thirteen kept sections, its singles widened, through the same double formulas.
Complex through_kept(const KeptSection& kept, Complex z, double freq_mhz);

// |Gamma| of `z` against the real `z0`; 1 or more (or NaN) means no match.
double reflection(Complex z, double z0);
// The VSWR of a reflection magnitude; infinite from 1 up and for NaN.
double vswr_of(double gamma_mag);

// The element that puts the series reactance `x` (ohms, not 0) or the shunt susceptance `b`
// (siemens, not 0) at `freq_mhz`: an inductor for a positive reactance or a negative
// susceptance, else a capacitor.
Element series_reactance(double x, double freq_mhz);
Element shunt_susceptance(double b, double freq_mhz);

// The series line (choice 5) of `line_z0` whose electrical length at `freq_mhz` turns the
// reflection coefficient by `radians` (clockwise, toward the source), in the dialog's degrees.
Element series_line_turning(double radians, double line_z0, double freq_mhz);
// The shortest open or shorted stub of `line_z0` that has the reactance `x` at `freq_mhz`.
Element stub_with_reactance(double x, double line_z0, bool shorted, double freq_mhz);

// The section as the dialog keeps it: the values stored as singles.
KeptSection kept_section(const Element& e);
// Back from the dialog's singles (choices 1, 2, 5, 6, 7, 10 only).
Element element_of(const KeptSection& kept);

}  // namespace rf::match
