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
#include <random>

namespace rf::match {

namespace {

using Point = std::vector<double>;

// A network's free values as logarithms, each held inside its range.
struct Parameters {
  Network shape;
  std::vector<FreeValue> free;

  Point pack(const Network& n) const {
    Point x;
    for (const FreeValue& v : free) {
      const Element& e = n[v.element];
      x.push_back(std::log(v.impedance ? e.line_z0 : e.value));
    }
    return x;
  }

  Network unpack(const Point& x) const {
    Network n = shape;
    for (size_t k = 0; k < free.size(); ++k) {
      const FreeValue& v = free[k];
      const double value = std::clamp(std::exp(x[k]), v.low, v.high);
      (v.impedance ? n[v.element].line_z0 : n[v.element].value) = value;
    }
    return n;
  }
};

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
  if (all.size() <= kSpread + 1) return all;
  std::vector<size_t> which;
  for (size_t k = 0; k <= kSpread; ++k) which.push_back(all[k * (all.size() - 1) / kSpread]);
  return which;
}

// The i-th point of the Halton sequence in dimension `dim` (bases the first primes), in [0, 1).
double halton(int i, size_t dim) {
  static constexpr std::array<int, 8> kPrimes = {2, 3, 5, 7, 11, 13, 17, 19};
  const int base = kPrimes[dim % kPrimes.size()];
  double f = 1, r = 0;
  for (int n = i; n > 0; n /= base) {
    f /= base;
    r += f * (n % base);
  }
  return r;
}

// Short simplex runs from points spread evenly over the box (a Halton sequence in the
// logarithms): the end points of the best three.
std::vector<Point> spread_starts(const std::function<double(const Point&)>& cost,
                                 const std::vector<double>& low, const std::vector<double>& high) {
  // More starts and longer runs for more values: the box grows as a power of its side.
  const int dim = static_cast<int>(low.size());
  const int starts = 12 * dim, budget = 60 * dim;
  std::vector<Minimum> runs;
  for (int i = 1; i <= starts; ++i) {
    Point start(low.size());
    for (size_t k = 0; k < start.size(); ++k) {
      start[k] = low[k] + (high[k] - low[k]) * halton(i, k);
    }
    runs.push_back(nelder_mead(cost, start, 0.3, budget));
  }
  std::sort(runs.begin(), runs.end(), [](const Minimum& a, const Minimum& b) {
    return a.value < b.value;
  });
  std::vector<Point> best;
  for (size_t i = 0; i < std::min<size_t>(3, runs.size()); ++i) best.push_back(runs[i].x);
  return best;
}

// A first look over the whole box of the values' ranges, by differential evolution (the
// "best/1/bin" scheme: each trial the best member plus a dithered difference of two others,
// crossed with its parent): a band optimum can lie far from the exact solution when the network
// has more values than the match needs (a pi's Q, the second L of two). The population starts
// with the exact solution and points spread over the box; the generator is seeded, so a problem
// always gets the same answer. Returns the best member.
Point evolve(const std::function<double(const Point&)>& cost, const Point& exact,
             const std::vector<double>& low, const std::vector<double>& high) {
  const size_t n = exact.size();
  const size_t size = std::max<size_t>(20, 15 * n);
  constexpr int kGenerations = 150;
  std::mt19937 gen(20270103);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Point> members = {exact};
  while (members.size() < size) {
    Point p(n);
    for (size_t k = 0; k < n; ++k) p[k] = low[k] + (high[k] - low[k]) * unit(gen);
    members.push_back(p);
  }
  std::vector<double> values;
  for (const Point& p : members) values.push_back(cost(p));
  std::uniform_int_distribution<size_t> pick(0, size - 1), pick_k(0, n - 1);
  for (int g = 0; g < kGenerations; ++g) {
    const size_t best =
        static_cast<size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    if (*hi - *lo <= 1e-10 * *lo) break;
    const double f = 0.5 + 0.5 * unit(gen);  // dithered once a generation
    for (size_t i = 0; i < size; ++i) {
      size_t a = pick(gen), b = pick(gen);
      while (a == i) a = pick(gen);
      while (b == i || b == a) b = pick(gen);
      Point trial = members[i];
      const size_t always = pick_k(gen);
      for (size_t k = 0; k < n; ++k) {
        if (k == always || unit(gen) < 0.7) {
          trial[k] =
              std::clamp(members[best][k] + f * (members[a][k] - members[b][k]), low[k], high[k]);
        }
      }
      const double v = cost(trial);
      if (v <= values[i]) members[i] = trial, values[i] = v;
    }
  }
  return members[static_cast<size_t>(std::min_element(values.begin(), values.end()) -
                                     values.begin())];
}

// Where to polish from: the exact solution (its own basin), the best of an evolution over the
// box of the values' ranges, and the best of simplex runs spread over it. Minimax landscapes of
// three or four values have narrow valleys that either way alone can miss.
std::vector<Point> explore(const std::function<double(const Point&)>& cost,
                           const Parameters& params, const Point& exact) {
  std::vector<double> low, high;
  for (const FreeValue& v : params.free) {
    low.push_back(std::log(v.low));
    high.push_back(std::log(v.high));
  }
  std::vector<Point> starts = {exact, evolve(cost, exact, low, high)};
  for (const Point& p : spread_starts(cost, low, high)) starts.push_back(p);
  return starts;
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

std::vector<FreeValue> free_values(const Network& start, double z0, double design_mhz) {
  // A line longer than a wavelength only repeats what a shorter one does.
  const double wavelength_in = 300 / design_mhz * 39.37;
  std::vector<FreeValue> free;
  for (size_t i = 0; i < start.size(); ++i) {
    const Element& e = start[i];
    const bool line = e.choice == kSeriesLine || e.choice == kStub;
    free.push_back(
        {i, false, e.value / 100, line ? std::min(100 * e.value, wavelength_in) : 100 * e.value});
    if (e.choice == kSeriesLine && std::abs(e.line_z0 - z0) > 1e-9 * z0) {
      free.push_back({i, true, e.line_z0 / 10, e.line_z0 * 10});
    }
  }
  return free;
}

Network tune_over_band(const Network& start, const std::vector<LoadAt>& band, double z0,
                       double design_mhz) {
  const std::vector<size_t> all = finite_points(band);
  if (all.empty() || start.empty()) return start;
  const Parameters params{start, free_values(start, z0, design_mhz)};
  std::vector<size_t> working = spread_of(all);
  Point x = params.pack(start);
  for (int round = 0; round < 20; ++round) {
    auto cost = [&](const Point& p) { return worst_on(params.unpack(p), band, working, z0); };
    if (round == 0) {
      Minimum best{x, cost(x), 1};
      for (const Point& from : explore(cost, params, x)) {
        const Minimum m = minimise(cost, from, 0.3, 4000);
        if (m.value < best.value) best = m;
      }
      x = best.x;
    } else {
      x = minimise(cost, x, 0.3, 4000).x;
    }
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
