// The matching solver: every network of zdesign's own sections that matches a load to z0 at a
// design frequency, each topology's values tuned over a measured band, and values taken from the
// standard E series.
//
// A solution is a list of sections from the load toward the source, in the section menu's units
// (pF, uH, ohms, inches; lines of velocity factor 1), its values stored as the singles the dialog
// takes. Its figures (VSWR at each design frequency, the worst VSWR over the band) are those of
// the values as stored, computed in double precision with the dialog's own constants (pi as the
// single 3.141593, 1.2 degrees per inch MHz over 39.37 for the lines), so that zdesign, given
// the same values, shows the same match.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rf/section.h"

namespace rf::match {

enum class Topology {
  kL,            // "l": an L network, series and shunt element in either order
  kPi,           // "pi": shunt, series, shunt
  kT,            // "t": series, shunt, series
  kStub,         // "stub": a series line of z0, then a shunt open or shorted stub
  kQuarterWave,  // "qw": a series line to the nearest real point, then a quarter-wave line
  kTwoL,         // "l2": two L networks through the geometric-mean resistance
};

// All six, in the order of the command line's list.
const std::vector<Topology>& all_topologies();
// "l", "pi", "t", "stub", "qw", "l2".
std::string_view topology_name(Topology t);
std::optional<Topology> topology_of(std::string_view name);

// Capacitors and inductors at any value, or each a value of the E12, E24, E48 or E96 series
// times a power of ten.
enum class ValueSeries { kExact, kE12, kE24, kE48, kE96 };
std::string_view series_name(ValueSeries s);  // "exact", "E12", ...
std::optional<ValueSeries> series_of(std::string_view name);

// The load at one frequency: the frequency and impedance as the dialog stores them (singles,
// widened exactly).
struct LoadAt {
  double freq_mhz = 0;
  std::complex<double> z;
};

struct Problem {
  double z0 = 50;                    // ohms, above 0
  std::vector<LoadAt> design;        // the design frequencies, one to ten
  std::vector<LoadAt> band;          // the load file's points inside --band; empty without one
  std::vector<Topology> topologies;  // which to solve, in this order
  std::optional<double> q;           // the loaded Q of pi and t; default the least plus one
  ValueSeries values = ValueSeries::kExact;
};

struct Solution {
  Topology topology = Topology::kL;
  std::vector<KeptSection> sections;  // from the load toward the source
  double exact_at_mhz = 0;            // the design frequency it was solved at
  bool tuned = false;                 // its values tuned over the band
  std::vector<double> vswr;           // at each design frequency, as Problem::design
  std::optional<double> band_vswr;    // the worst over Problem::band, when there is a band
  double loaded_q = 0;                // the largest |X| / R at a node between sections
};

// A topology that has no solution for the load, and why: "the load lies inside the 1 + jx
// circle and outside the 1 + jb circle" style words, in lower case.
struct NoSolution {
  Topology topology = Topology::kL;
  std::string why;
};

struct Answer {
  std::vector<Solution> ranked;  // best first: the worst VSWR over the band where there is one,
                                 // else over the design frequencies; then fewer sections, lower Q
  std::vector<NoSolution> none;
};

// Solves `p`. Throws std::invalid_argument for a problem out of its domain (z0 not above 0, no
// design frequency, a load of R <= 0 at a design frequency).
Answer solve(const Problem& p);

// The VSWR against `z0` that `load` presents at `freq_mhz` through `sections` (from the load
// outward), in double precision with the dialog's constants; infinite where the network has no
// finite input impedance there.
double vswr_through(const std::vector<KeptSection>& sections, std::complex<double> load,
                    double freq_mhz, double z0);

}  // namespace rf::match
