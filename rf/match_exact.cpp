// The closed forms of the classic matching networks, written through the two L networks every
// one of them is made of: a series element then a shunt one (from a resistance up to a higher
// one) or a shunt element then a series one (down to a lower one). Pi and T join two of them
// through a virtual resistance; the stub and the quarter wave turn the load along a line first.
#include "rf/match_exact.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rf/number_text.h"

namespace rf::match {

namespace {

constexpr double kNegligible = 1e-9;      // of the impedance level: an element not worth building
constexpr double kNegligibleTurn = 1e-7;  // radians of a line: moves Gamma by less than that

// Appends the series reactance `x` unless it is negligible beside `level` ohms.
void add_series(Network& n, double x, double level, double f) {
  if (std::abs(x) > kNegligible * level) n.push_back(series_reactance(x, f));
}

// Appends the shunt susceptance `b` unless it is negligible beside `level` siemens.
void add_shunt(Network& n, double b, double level, double f) {
  if (std::abs(b) > kNegligible * level) n.push_back(shunt_susceptance(b, f));
}

// The impedance that a series-first L of sign `sign` leaves at its node between the elements:
// R + jX' with conductance 1 / target (target >= R).
Complex series_first_node(Complex z, double target, double sign) {
  const double r = z.real();
  return {r, sign * std::sqrt(std::max(0.0, r * target - r * r))};
}

// The admittance that a shunt-first L of sign `sign` leaves at its node: G + jB' with
// resistance `target` (target <= 1 / G).
Complex shunt_first_node(Complex z, double target, double sign) {
  const double g = (1.0 / z).real();
  return {g, sign * std::sqrt(std::max(0.0, g / target - g * g))};
}

// Series then shunt element, from z to the real `target`.
void append_series_first(Network& n, Complex z, double target, double sign, double f) {
  const Complex node = series_first_node(z, target, sign);
  add_series(n, node.imag() - z.imag(), std::abs(z) + target, f);
  add_shunt(n, -(1.0 / node).imag(), 1 / target + std::abs(1.0 / node), f);
}

// Shunt then series element, from z to the real `target`.
void append_shunt_first(Network& n, Complex z, double target, double sign, double f) {
  const Complex y = 1.0 / z;
  const Complex node_y = shunt_first_node(z, target, sign);
  add_shunt(n, node_y.imag() - y.imag(), std::abs(y) + 1 / target, f);
  add_series(n, -(1.0 / node_y).imag(), std::abs(1.0 / node_y) + target, f);
}

bool same_network(const Network& a, const Network& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].choice != b[i].choice || a[i].shorted != b[i].shorted) return false;
    if (std::abs(a[i].value - b[i].value) > 1e-9 * std::abs(a[i].value)) return false;
    if (std::abs(a[i].line_z0 - b[i].line_z0) > 1e-9 * std::abs(a[i].line_z0)) return false;
  }
  return true;
}

// Adds `n` unless it is empty (nothing to build) or already found.
void keep(ExactMatches& m, const Network& n) {
  if (n.empty()) return;
  for (const Network& other : m.networks) {
    if (same_network(other, n)) return;
  }
  m.networks.push_back(n);
}

std::string mhz_words(double f) {
  return mhz_digits(f, 7) + " MHz";
}

bool is_matched(Complex load, double z0) {
  return std::abs((load - z0) / (load + z0)) <= kNegligible;
}

// Why a topology found nothing for a load that needs no network.
void say_matched(ExactMatches& m, double f) {
  if (m.networks.empty() && m.why_none.empty()) {
    m.why_none = "the load is already matched at " + mhz_words(f) + ": no network is needed";
  }
}

std::string q_words(double q) {
  return mhz_digits(q, 4);
}

// The loaded Q to build: `asked` if it is at least `least`, else nullopt with the reason.
std::optional<double> settle_q(std::optional<double> asked, double least, ExactMatches& m) {
  if (!asked) return least + 1;
  if (*asked < least) {
    m.why_none = "a loaded q of " + q_words(*asked) + " is below the least this load allows (" +
                 q_words(least) + ")";
    return std::nullopt;
  }
  return asked;
}

// The turn toward the source, in [0, 2 pi), that brings the angle `from` to `to`.
double turn_between(double from, double to) {
  double turn = std::fmod(from - to, 2 * std::numbers::pi);
  if (turn < 0) turn += 2 * std::numbers::pi;
  return turn;
}

}  // namespace

ExactMatches exact_l(Complex load, double f, double z0) {
  ExactMatches m;
  for (double sign : {1.0, -1.0}) {
    if (load.real() <= z0) {
      Network n;
      append_series_first(n, load, z0, sign, f);
      keep(m, n);
    }
    if ((1.0 / load).real() <= 1 / z0) {
      Network n;
      append_shunt_first(n, load, z0, sign, f);
      keep(m, n);
    }
  }
  say_matched(m, f);
  return m;
}

double least_q_pi(Complex load, double z0) {
  const double rp = 1 / (1.0 / load).real();
  return std::sqrt(std::max(rp, z0) / std::min(rp, z0) - 1);
}

double least_q_t(Complex load, double z0) {
  const double r = load.real();
  return std::sqrt(std::max(r, z0) / std::min(r, z0) - 1);
}

ExactMatches exact_pi(Complex load, double f, double z0, std::optional<double> asked) {
  ExactMatches m;
  if (is_matched(load, z0)) {
    say_matched(m, f);
    return m;
  }
  const std::optional<double> q = settle_q(asked, least_q_pi(load, z0), m);
  if (!q) return m;
  const double rp = 1 / (1.0 / load).real();
  const double virtual_r = std::max(rp, z0) / (1 + *q * *q);
  for (double load_sign : {1.0, -1.0}) {
    for (double source_sign : {1.0, -1.0}) {
      // Load side: shunt element down to virtual_r; source side: series element, then the
      // shunt element that brings virtual_r up to z0. The two series reactances are one.
      const Complex y = 1.0 / load;
      const Complex node_y = shunt_first_node(load, virtual_r, load_sign);
      const Complex node_z = 1.0 / node_y;
      const Complex source_node = series_first_node(virtual_r, z0, source_sign);
      Network n;
      add_shunt(n, node_y.imag() - y.imag(), std::abs(y) + 1 / virtual_r, f);
      add_series(n, source_node.imag() - node_z.imag(), std::abs(node_z) + z0, f);
      add_shunt(n, -(1.0 / source_node).imag(), 1 / z0 + std::abs(1.0 / source_node), f);
      keep(m, n);
    }
  }
  say_matched(m, f);
  return m;
}

ExactMatches exact_t(Complex load, double f, double z0, std::optional<double> asked) {
  ExactMatches m;
  if (is_matched(load, z0)) {
    say_matched(m, f);
    return m;
  }
  const std::optional<double> q = settle_q(asked, least_q_t(load, z0), m);
  if (!q) return m;
  const double virtual_r = std::min(load.real(), z0) * (1 + *q * *q);
  for (double load_sign : {1.0, -1.0}) {
    for (double source_sign : {1.0, -1.0}) {
      // Load side: series element up to virtual_r; source side: the shunt element that brings
      // virtual_r down to z0, then a series element. The two shunt susceptances are one.
      const Complex node_z = series_first_node(load, virtual_r, load_sign);
      const Complex node_y = 1.0 / node_z;
      const Complex source_node_y = shunt_first_node(virtual_r, z0, source_sign);
      Network n;
      add_series(n, node_z.imag() - load.imag(), std::abs(load) + virtual_r, f);
      add_shunt(n, source_node_y.imag() - node_y.imag(), std::abs(node_y) + 1 / z0, f);
      add_series(n, -(1.0 / source_node_y).imag(), z0 + std::abs(1.0 / source_node_y), f);
      keep(m, n);
    }
  }
  say_matched(m, f);
  return m;
}

ExactMatches exact_stub(Complex load, double f, double z0) {
  ExactMatches m;
  if (is_matched(load, z0)) {
    say_matched(m, f);
    return m;
  }
  const Complex gamma = (load - z0) / (load + z0);
  const double mag = std::abs(gamma);
  // On the circle of conductance 1 / z0 the reflection coefficient m e^(j psi) has
  // cos psi = -m; the line turns the load's angle to either psi.
  const double psi = std::acos(-mag);
  std::vector<double> turns = {turn_between(std::arg(gamma), psi),
                               turn_between(std::arg(gamma), -psi)};
  std::sort(turns.begin(), turns.end());
  for (double turn : turns) {
    const Complex at_stub = std::polar(mag, std::arg(gamma) - turn);
    const double b = ((1.0 - at_stub) / (1.0 + at_stub)).imag() / z0;
    for (bool shorted : {false, true}) {
      Network n;
      if (turn > kNegligibleTurn) n.push_back(series_line_turning(turn, z0, f));
      // The stub's admittance -jB is the reactance 1 / B.
      if (std::abs(b) * z0 > kNegligible) n.push_back(stub_with_reactance(1 / b, z0, shorted, f));
      keep(m, n);
    }
  }
  say_matched(m, f);
  return m;
}

ExactMatches exact_quarter_wave(Complex load, double f, double z0) {
  ExactMatches m;
  if (is_matched(load, z0)) {
    say_matched(m, f);
    return m;
  }
  const Complex gamma = (load - z0) / (load + z0);
  const double mag = std::abs(gamma);
  Network n;
  double r = load.real();
  if (load.imag() != 0) {
    // The nearer of the maximum (angle 0) and the minimum (angle pi) of the standing wave.
    const double to_max = turn_between(std::arg(gamma), 0);
    const double to_min = turn_between(std::arg(gamma), std::numbers::pi);
    const double turn = std::min(to_max, to_min);
    r = to_max <= to_min ? z0 * (1 + mag) / (1 - mag) : z0 * (1 - mag) / (1 + mag);
    if (turn > kNegligibleTurn) n.push_back(series_line_turning(turn, z0, f));
  }
  n.push_back(series_line_turning(std::numbers::pi, std::sqrt(z0 * r), f));
  keep(m, n);
  return m;
}

ExactMatches exact_two_l(Complex load, double f, double z0) {
  ExactMatches m;
  const double r = load.real();
  const double rp = 1 / (1.0 / load).real();
  for (double first_sign : {1.0, -1.0}) {
    for (double second_sign : {1.0, -1.0}) {
      if (r < z0) {
        const double mean = std::sqrt(r * z0);
        Network n;
        append_series_first(n, load, mean, first_sign, f);
        append_series_first(n, mean, z0, second_sign, f);
        keep(m, n);
      }
      if (rp > z0) {
        const double mean = std::sqrt(rp * z0);
        Network n;
        append_shunt_first(n, load, mean, first_sign, f);
        append_shunt_first(n, mean, z0, second_sign, f);
        keep(m, n);
      }
    }
  }
  say_matched(m, f);
  return m;
}

}  // namespace rf::match
