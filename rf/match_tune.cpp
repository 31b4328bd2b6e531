// The band optimiser: a minimax over two to six values, solved by Nelder-Mead on the values'
// logarithms. The worst reflection over the band has corners where the worst frequency changes,
// which stall a simplex; restarting it from its best point with a fresh simplex gets it past
// them. Over a long band the simplex works on a few of the band's frequencies (the edges, a
// spread and the worst found so far), and the frequencies that the result leaves worst are added
// until none of the whole band is worse than those it worked on.
#include "rf/match_tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace rf::match {

namespace {

using Point = std::vector<double>;

// A network's free values as logarithms, in order: each element's value, and a series line's
// impedance where it is not z0 (the quarter-wave line).
struct Parameters {
  Network shape;
  std::vector<bool> free_impedance;

  Point pack(const Network& n) const {
    Point x;
    for (size_t i = 0; i < n.size(); ++i) {
      x.push_back(std::log(n[i].value));
      if (free_impedance[i]) x.push_back(std::log(n[i].line_z0));
    }
    return x;
  }

  Network unpack(const Point& x) const {
    Network n = shape;
    size_t k = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      n[i].value = std::exp(x[k++]);
      if (free_impedance[i]) n[i].line_z0 = std::exp(x[k++]);
    }
    return n;
  }
};

Parameters parameters_of(const Network& n, double z0) {
  Parameters p{n, {}};
  for (const Element& e : n) {
    p.free_impedance.push_back(e.choice == kSeriesLine && std::abs(e.line_z0 - z0) > 1e-9 * z0);
  }
  return p;
}

struct Simplex {
  std::vector<Point> points;
  std::vector<double> values;
};

Point combine(const Point& a, const Point& b, double t) {  // a + t (b - a)
  Point r(a.size());
  for (size_t i = 0; i < a.size(); ++i) r[i] = a[i] + t * (b[i] - a[i]);
  return r;
}

// One run of Nelder-Mead from a right-angled simplex of sides `step` at `start`.
Minimum nelder_mead(const std::function<double(const Point&)>& f, const Point& start, double step,
                    int budget) {
  const size_t n = start.size();
  const double dim = static_cast<double>(n);
  // Gao and Han's coefficients, which keep the simplex from collapsing in more dimensions.
  const double expand = 1 + 2 / dim;
  const double contract = 0.75 - 1 / (2 * dim);
  const double shrink = 1 - 1 / dim;
  Minimum out;
  Simplex s;
  auto eval = [&](const Point& x) {
    ++out.evaluations;
    const double v = f(x);
    return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
  };
  s.points.push_back(start);
  for (size_t i = 0; i < n; ++i) {
    Point p = start;
    p[i] += step;
    s.points.push_back(p);
  }
  for (const Point& p : s.points) s.values.push_back(eval(p));
  std::vector<size_t> order(n + 1);
  while (out.evaluations < budget) {
    std::iota(order.begin(), order.end(), 0);
    std::sort(
        order.begin(), order.end(), [&](size_t a, size_t b) { return s.values[a] < s.values[b]; });
    const size_t best = order[0], worst = order[n], second = order[n - 1];
    const double spread = s.values[worst] - s.values[best];
    double size = 0;
    for (size_t i = 0; i <= n; ++i) {
      for (size_t k = 0; k < n; ++k)
        size = std::max(size, std::abs(s.points[i][k] - s.points[best][k]));
    }
    if (size < 1e-10 || spread <= 1e-15 * std::max(1e-300, std::abs(s.values[best]))) break;
    Point centroid(n, 0.0);
    for (size_t i = 0; i <= n; ++i) {
      if (i == worst) continue;
      for (size_t k = 0; k < n; ++k) centroid[k] += s.points[i][k] / dim;
    }
    const Point reflected = combine(centroid, s.points[worst], -1);
    const double fr = eval(reflected);
    if (fr < s.values[best]) {
      const Point expanded = combine(centroid, s.points[worst], -expand);
      const double fe = eval(expanded);
      if (fe < fr) {
        s.points[worst] = expanded, s.values[worst] = fe;
      } else {
        s.points[worst] = reflected, s.values[worst] = fr;
      }
      continue;
    }
    if (fr < s.values[second]) {
      s.points[worst] = reflected, s.values[worst] = fr;
      continue;
    }
    const bool outside = fr < s.values[worst];
    const Point contracted = outside ? combine(centroid, s.points[worst], -contract)
                                     : combine(centroid, s.points[worst], contract);
    const double fc = eval(contracted);
    if (fc < std::min(fr, s.values[worst])) {
      s.points[worst] = contracted, s.values[worst] = fc;
      continue;
    }
    for (size_t i = 0; i <= n; ++i) {
      if (i == best) continue;
      s.points[i] = combine(s.points[best], s.points[i], shrink);
      s.values[i] = eval(s.points[i]);
    }
  }
  const size_t best =
      static_cast<size_t>(std::min_element(s.values.begin(), s.values.end()) - s.values.begin());
  out.x = s.points[best];
  out.value = s.values[best];
  return out;
}

// The band's points through `n` on the frequencies `which`.
double worst_on(const Network& n, const std::vector<LoadAt>& band, const std::vector<size_t>& which,
                double z0) {
  double worst = 0;
  for (size_t i : which) {
    const LoadAt& l = band[i];
    const double g = reflection(through_network(n, l.z, l.freq_mhz), z0);
    if (!(g < 1)) return 1;
    worst = std::max(worst, g);
  }
  return worst;
}

std::vector<size_t> finite_points(const std::vector<LoadAt>& band) {
  std::vector<size_t> which;
  for (size_t i = 0; i < band.size(); ++i) {
    if (std::isfinite(band[i].z.real()) && std::isfinite(band[i].z.imag())) which.push_back(i);
  }
  return which;
}

// The frequencies the simplex starts on: the band's ends and a spread of about 24 between.
std::vector<size_t> spread_of(const std::vector<size_t>& all) {
  constexpr size_t kSpread = 24;
  if (all.size() <= 2 * kSpread) return all;
  std::vector<size_t> which;
  for (size_t k = 0; k <= kSpread; ++k) which.push_back(all[k * (all.size() - 1) / kSpread]);
  return which;
}

}  // namespace

double worst_reflection(const Network& n, const std::vector<LoadAt>& band, double z0) {
  return worst_on(n, band, finite_points(band), z0);
}

Minimum minimise(const std::function<double(const Point&)>& f, Point start, double step,
                 int max_evaluations) {
  Minimum best{start, f(start), 1};
  int left = max_evaluations - 1;
  double side = step;
  int stalls = 0;
  while (left > 0 && stalls < 3) {
    Minimum run = nelder_mead(f, best.x, side, left);
    left -= run.evaluations;
    best.evaluations += run.evaluations;
    const bool better = run.value < best.value * (1 - 1e-12);
    if (run.value < best.value) best.x = run.x, best.value = run.value;
    if (better) {
      stalls = 0;
    } else {
      ++stalls;
      side /= 4;  // a smaller simplex to polish the corner it stopped at
    }
  }
  return best;
}

Network tune_over_band(const Network& start, const std::vector<LoadAt>& band, double z0) {
  const std::vector<size_t> all = finite_points(band);
  if (all.empty() || start.empty()) return start;
  const Parameters params = parameters_of(start, z0);
  std::vector<size_t> working = spread_of(all);
  Point x = params.pack(start);
  for (int round = 0; round < 20; ++round) {
    auto cost = [&](const Point& p) { return worst_on(params.unpack(p), band, working, z0); };
    x = minimise(cost, x, 0.3, 4000).x;
    // The whole band's worst frequencies beyond those worked on join them.
    const Network n = params.unpack(x);
    const double worked_worst = worst_on(n, band, working, z0);
    std::vector<std::pair<double, size_t>> worse;
    for (size_t i : all) {
      const double g = reflection(through_network(n, band[i].z, band[i].freq_mhz), z0);
      if (!(g <= worked_worst * (1 + 1e-9))) worse.push_back({std::isnan(g) ? 2.0 : g, i});
    }
    if (worse.empty()) break;
    std::sort(worse.rbegin(), worse.rend());
    for (size_t k = 0; k < std::min<size_t>(worse.size(), 4); ++k)
      working.push_back(worse[k].second);
  }
  return params.unpack(x);
}

namespace {

// The series' values as whole numbers of `digits` significant digits (E12 47, E96 475).
std::vector<int> series_digits(ValueSeries series, int& digits) {
  static const std::array<int, 12> kE12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
  static const std::array<int, 24> kE24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                           33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
  static const std::array<int, 96> kE96 = {
      100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
      147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
      215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
      316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
      464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
      681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
  digits = series == ValueSeries::kE12 || series == ValueSeries::kE24 ? 2 : 3;
  switch (series) {
    case ValueSeries::kExact:
      break;
    case ValueSeries::kE12:
      return {kE12.begin(), kE12.end()};
    case ValueSeries::kE24:
      return {kE24.begin(), kE24.end()};
    case ValueSeries::kE48: {  // every second value of E96
      std::vector<int> m;
      for (size_t i = 0; i < kE96.size(); i += 2) m.push_back(kE96[i]);
      return m;
    }
    case ValueSeries::kE96:
      return {kE96.begin(), kE96.end()};
  }
  return {};
}

// digits times ten to the `power`, rounded once: 82 / 10000 is the double nearest 0.0082.
double scaled(int digits, int power) {
  return power >= 0 ? digits * std::pow(10.0, power) : digits / std::pow(10.0, -power);
}

}  // namespace

std::vector<double> series_mantissas(ValueSeries series) {
  int digits = 0;
  std::vector<double> m;
  for (int v : series_digits(series, digits)) m.push_back(scaled(v, 1 - digits));
  return m;
}

std::vector<double> series_neighbours(double value, ValueSeries series, int each_side) {
  int digits = 0;
  const std::vector<int> whole = series_digits(series, digits);
  if (whole.empty() || !(value > 0) || !std::isfinite(value)) return {value};
  const int decade = static_cast<int>(std::floor(std::log10(value)));
  std::vector<double> values;
  for (int d = decade - 1; d <= decade + 1; ++d) {
    for (int v : whole) values.push_back(scaled(v, d + 1 - digits));
  }
  const auto at = std::lower_bound(values.begin(), values.end(), value);
  const auto first = at - std::min<std::ptrdiff_t>(each_side, at - values.begin());
  const auto last = at + std::min<std::ptrdiff_t>(each_side, values.end() - at);
  return {first, last};
}

Network snap_to_series(const Network& start, ValueSeries series,
                       const std::function<double(const Network&)>& cost) {
  if (series == ValueSeries::kExact) return start;
  std::vector<size_t> lumped;
  std::vector<std::vector<double>> choices;
  for (size_t i = 0; i < start.size(); ++i) {
    if (start[i].choice == kSeriesLine || start[i].choice == kStub) continue;
    lumped.push_back(i);
    choices.push_back(series_neighbours(start[i].value, series, 2));
  }
  if (lumped.empty()) return start;
  Network best = start, trial = start;
  double best_cost = std::numeric_limits<double>::infinity();
  std::vector<size_t> pick(lumped.size(), 0);
  for (;;) {
    for (size_t k = 0; k < lumped.size(); ++k) trial[lumped[k]].value = choices[k][pick[k]];
    const double c = cost(trial);
    if (c < best_cost) best_cost = c, best = trial;
    size_t k = 0;  // the next combination, as an odometer
    while (k < pick.size() && ++pick[k] == choices[k].size()) pick[k++] = 0;
    if (k == pick.size()) break;
  }
  return best;
}

}  // namespace rf::match
