// The exact matches at one frequency: for each topology, every network of zdesign's sections that
// turns the load into z0 there, its values in double precision before they are stored as singles.
//
// The load is R + jX ohms (R above 0), z0 a real impedance above 0, frequencies in MHz. An element
// whose value would be zero (the load already supplies that reactance) is left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rf/match_network.h"

namespace rf::match {

// A topology's exact networks at one frequency, or why it has none (in lower case).
struct ExactMatches {
  std::vector<Network> networks;
  std::string why_none;
};

// Every L network: series element first when R <= z0, shunt element first when the load's
// conductance is at most 1 / z0, each with a reactance of either sign where two exist.
ExactMatches exact_l(Complex load, double freq_mhz, double z0);

// The least loaded Q a pi (shunt, series, shunt) or T (series, shunt, series) network can have
// for this load: that of the L network it becomes at its limit.
double least_q_pi(Complex load, double z0);
double least_q_t(Complex load, double z0);

// The pi and T networks of loaded Q `q` (default: the least plus one), every sign combination of
// their two halves: through a virtual resistance below both ends (pi) or above both (T).
ExactMatches exact_pi(Complex load, double freq_mhz, double z0, std::optional<double> q);
ExactMatches exact_t(Complex load, double freq_mhz, double z0, std::optional<double> q);

// A series line of z0 to the first and second points where the admittance is 1/z0 + jB, each
// with the shortest open and the shortest shorted stub of z0 that cancels B.
ExactMatches exact_stub(Complex load, double freq_mhz, double z0);

// A series line of z0 to the nearest point where the impedance is real, then a quarter-wave line
// of sqrt(z0 R) there; the quarter wave alone for a real load.
ExactMatches exact_quarter_wave(Complex load, double freq_mhz, double z0);

// Two L networks in cascade through the geometric mean of z0 and the load's resistance: series
// first through sqrt(R z0) when R < z0, shunt first through sqrt(Rp z0) when the parallel
// resistance Rp = 1 / G exceeds z0; each half with either sign.
ExactMatches exact_two_l(Complex load, double freq_mhz, double z0);

}  // namespace rf::match
