// Choosing the five points. The curve is read as range against loss on a 0.1 dB grid over the
// covered span; a record is judged by the largest range error of its straight-line interpolation
// on that grid, taken relative to the range (5 nmi matter at 20 nmi, hardly at 500). A dynamic
// programme first places the three inner losses on every second whole dB with the points on the
// curve (chords); a coordinate search then moves one point at a time, loss and range in whole
// units and off the curve where that helps, or, once no single point can move, the ranges of two
// neighbouring points together, until no move lowers the largest error. Errors at the check
// losses count three times. Where a record has range bounds (the printed free-space distance,
// consistency with its neighbours), straying outside them counts before any error. Errors are
// compared in fixed steps, so that rounding noise of the model cannot reorder candidates and the
// output stays the same from one machine to the next.
#include "tools/pathloss/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace pathloss {
namespace {

constexpr int steps_per_db = 10;
constexpr double check_weight = 3.0;  // errors at the check losses count three times
constexpr int min_range = 9;
constexpr int max_range = 980;
constexpr double miles_per_nmi = 1.151;  // rangecalc's conversion of the range into statute miles
// A record starts at this fraction of the radio horizon. The line-of-sight stretch of a high link
// runs on to about 0.85 of the horizon, and one straight segment across 3 dB of free space
// bulges 1.5 percent past it between its ends.
constexpr double start_of_horizon = 0.6;

long long quantised(double relative_error) {
  return std::llround(relative_error * 1e7);
}
long long quantised_nmi(double nmi) {
  return std::llround(nmi * 1e4);
}

// The curve on the 0.1 dB grid of the covered span and the errors of segments against it.
class Grid {
 public:
  Grid(const LossCurve& curve, int lo_db, int hi_db, bool weighted = true) : lo_db_(lo_db) {
    const int n = (hi_db - lo_db) * steps_per_db;
    for (int i = 0; i <= n; ++i) {
      const double loss = lo_db + static_cast<double>(i) / steps_per_db;
      range_.push_back(
          std::min(curve.range_at(loss), printed_free_space_nmi(curve.freq_mhz(), loss)));
      weight_.push_back(1.0);
    }
    for (int loss : check_losses_db) {
      if (weighted && loss >= lo_db && loss <= hi_db) weight_[index(loss)] = check_weight;
    }
  }

  double range_at_db(int loss_db) const { return range_[index(loss_db)]; }

  // Largest |line - curve| / curve over the segment, sampled every `stride` grid steps; stops early
  // once the error reaches `bound`.
  double segment_error(int la, double ra, int lb, double rb, double bound, int stride = 1) const {
    const std::size_t ia = index(la);
    const std::size_t ib = index(lb);
    const double span = static_cast<double>(ib - ia);
    double worst = 0.0;
    for (std::size_t i = ia; i <= ib; i += static_cast<std::size_t>(stride)) {
      const double line = ra + (rb - ra) * static_cast<double>(i - ia) / span;
      worst = std::max(worst, weight_[i] * std::abs(line - range_[i]) / range_[i]);
      if (worst >= bound) break;
    }
    return worst;
  }

 private:
  std::size_t index(int loss_db) const {
    return static_cast<std::size_t>((loss_db - lo_db_) * steps_per_db);
  }

  int lo_db_;
  std::vector<double> range_;
  std::vector<double> weight_;
};

int whole_range(double range_nmi) {
  return std::clamp(static_cast<int>(std::lround(range_nmi)), min_range, max_range);
}

// Inner losses by dynamic programming over every second whole dB, points on the curve, errors
// every 1 dB: a coarse start that the search below refines.
std::array<int, 5> place_losses(const Grid& grid, int lo, int hi) {
  std::vector<int> knot;
  for (int loss = lo; loss < hi; loss += 2) knot.push_back(loss);
  knot.push_back(hi);
  const std::size_t n = knot.size() - 1;
  const double inf = 1e9;  // finite, so that it can be quantised
  std::vector<std::vector<double>> err(n + 1, std::vector<double>(n + 1, inf));
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t q = p + 1; q <= n; ++q) {
      err[p][q] = grid.segment_error(
          knot[p], grid.range_at_db(knot[p]), knot[q], grid.range_at_db(knot[q]), inf, 10);
    }
  }
  // best[k][q]: least largest error of k segments from knot 0 to knot q; from[k][q] the knot before
  // q.
  std::vector<std::vector<double>> best(5, std::vector<double>(n + 1, inf));
  std::vector<std::vector<std::size_t>> from(5, std::vector<std::size_t>(n + 1, 0));
  for (std::size_t q = 1; q <= n; ++q) best[1][q] = err[0][q];
  for (std::size_t k = 2; k <= 4; ++k) {
    for (std::size_t q = k; q <= n; ++q) {
      for (std::size_t p = k - 1; p < q; ++p) {
        const double e = std::max(best[k - 1][p], err[p][q]);
        if (quantised(e) < quantised(best[k][q])) {
          best[k][q] = e;
          from[k][q] = p;
        }
      }
    }
  }
  std::array<int, 5> knots{};
  std::size_t q = n;
  for (std::size_t k = 4; k >= 1; --k) {
    knots[k] = knot[q];
    q = from[k][q];
  }
  knots[0] = lo;
  return knots;
}

// A candidate's standing: first how far it strays outside the range bounds (nmi), then its
// largest relative range error; both quantised, compared in that order.
struct Score {
  long long violation;
  long long error;
  auto operator<=>(const Score&) const = default;
};

class Search {
 public:
  Search(const Grid& grid, FivePoints& points, const std::vector<RangeBound>& bounds)
      : grid_(grid), p_(points), bounds_(bounds) {
    for (std::size_t s = 0; s < 4; ++s)
      seg_[s] = segment(p_.loss_db[s], p_.range_nmi[s], p_.loss_db[s + 1], p_.range_nmi[s + 1]);
    violation_ = violation(p_);
  }

  double total() const { return *std::max_element(seg_.begin(), seg_.end()); }
  double violation_nmi() const { return violation_; }

  // Moves one point to its best place; true if the score fell.
  bool improve_point(std::size_t k) {
    double other = 0.0;
    for (std::size_t s = 0; s < 4; ++s) {
      if (s + 1 != k && s != k) other = std::max(other, seg_[s]);
    }
    const Score current{quantised_nmi(violation_), quantised(total())};
    if (current.violation == 0 && quantised(other) >= current.error) return false;
    Score best = current;
    double best_error = total();
    FivePoints trial = p_;
    int best_loss = p_.loss_db[k];
    int best_range = p_.range_nmi[k];
    const bool end = (k == 0 || k == 4);
    const int loss_from = end ? p_.loss_db[k] : std::max(p_.loss_db[k - 1] + 1, p_.loss_db[k] - 2);
    const int loss_to = end ? p_.loss_db[k] : std::min(p_.loss_db[k + 1] - 1, p_.loss_db[k] + 2);
    const int range_min = k == 0 ? min_range : p_.range_nmi[k - 1] + 1;
    const int range_max = k == 4 ? max_range : p_.range_nmi[k + 1] - 1;
    for (int loss = loss_from; loss <= loss_to; ++loss) {
      const double centre_nmi = grid_.range_at_db(loss);
      const int centre = static_cast<int>(std::lround(centre_nmi));
      const int window =
          std::min(150, static_cast<int>(std::ceil(total() * centre_nmi + violation_)) + 2);
      trial.loss_db[k] = loss;
      for (int range = std::max(range_min, centre - window);
           range <= std::min(range_max, centre + window);
           ++range) {
        trial.range_nmi[k] = range;
        const long long v = quantised_nmi(violation(trial, best.violation));
        if (v > best.violation) continue;
        const double bound =
            v == best.violation ? best_error : std::numeric_limits<double>::infinity();
        double e = other;
        if (k > 0)
          e = std::max(e, segment(p_.loss_db[k - 1], p_.range_nmi[k - 1], loss, range, bound));
        if (v == best.violation && quantised(e) >= best.error) continue;
        if (k < 4)
          e = std::max(e, segment(loss, range, p_.loss_db[k + 1], p_.range_nmi[k + 1], bound));
        const Score score{v, quantised(e)};
        if (score < best) {
          best = score;
          best_error = e;
          best_loss = loss;
          best_range = range;
        }
      }
    }
    if (!(best < current)) return false;
    p_.loss_db[k] = best_loss;
    p_.range_nmi[k] = best_range;
    if (k > 0) seg_[k - 1] = segment(p_.loss_db[k - 1], p_.range_nmi[k - 1], best_loss, best_range);
    if (k < 4) seg_[k] = segment(best_loss, best_range, p_.loss_db[k + 1], p_.range_nmi[k + 1]);
    violation_ = violation(p_);
    return true;
  }

  // Moves the ranges of points k and k+1 together, their losses kept: a single point often
  // cannot move without raising the error on its other side.
  bool improve_pair(std::size_t k) {
    const Score current{quantised_nmi(violation_), quantised(total())};
    double other = 0.0;
    for (std::size_t s = 0; s < 4; ++s) {
      if (s + 1 != k && s != k && s != k + 1) other = std::max(other, seg_[s]);
    }
    if (current.violation == 0 && quantised(other) >= current.error) return false;
    const double inf = std::numeric_limits<double>::infinity();
    const int min0 = k == 0 ? min_range : p_.range_nmi[k - 1] + 1;
    const int max1 = k + 1 == 4 ? max_range : p_.range_nmi[k + 2] - 1;
    const int w0 = std::min(40, static_cast<int>(std::ceil(total() * p_.range_nmi[k])) + 2);
    const int w1 = std::min(40, static_cast<int>(std::ceil(total() * p_.range_nmi[k + 1])) + 2);
    const int from0 = std::max(min0, p_.range_nmi[k] - w0);
    const int to0 = p_.range_nmi[k] + w0;
    const int from1 = p_.range_nmi[k + 1] - w1;
    const int to1 = std::min(max1, p_.range_nmi[k + 1] + w1);
    // The outer segments depend on one of the two ranges only.
    std::vector<double> right;
    for (int r1 = from1; r1 <= to1; ++r1) {
      right.push_back(
          k + 1 < 4
              ? segment(p_.loss_db[k + 1], r1, p_.loss_db[k + 2], p_.range_nmi[k + 2], seg_bound())
              : 0.0);
    }
    Score best = current;
    double best_error = total();
    int best0 = p_.range_nmi[k];
    int best1 = p_.range_nmi[k + 1];
    FivePoints trial = p_;
    for (int r0 = from0; r0 <= to0; ++r0) {
      const double left =
          k > 0 ? segment(p_.loss_db[k - 1], p_.range_nmi[k - 1], p_.loss_db[k], r0, inf) : 0.0;
      trial.range_nmi[k] = r0;
      for (int r1 = std::max(from1, r0 + 1); r1 <= to1; ++r1) {
        trial.range_nmi[k + 1] = r1;
        const long long v = quantised_nmi(violation(trial, best.violation));
        if (v > best.violation) continue;
        const double bound = v == best.violation ? best_error : inf;
        double e = std::max({other, left, right[static_cast<std::size_t>(r1 - from1)]});
        if (quantised(e) >= quantised(bound)) continue;
        e = std::max(e, segment(p_.loss_db[k], r0, p_.loss_db[k + 1], r1, bound));
        const Score score{v, quantised(e)};
        if (score < best) {
          best = score;
          best_error = e;
          best0 = r0;
          best1 = r1;
        }
      }
    }
    if (!(best < current)) return false;
    p_.range_nmi[k] = best0;
    p_.range_nmi[k + 1] = best1;
    for (std::size_t s = 0; s < 4; ++s)
      seg_[s] = segment(p_.loss_db[s], p_.range_nmi[s], p_.loss_db[s + 1], p_.range_nmi[s + 1]);
    violation_ = violation(p_);
    return true;
  }

 private:
  // Outer segments are worth computing exactly only up to twice the present error.
  double seg_bound() const { return 2.0 * total() + 1e-9; }

  double segment(int la, int ra, int lb, int rb,
                 double bound = std::numeric_limits<double>::infinity()) const {
    return grid_.segment_error(la, ra, lb, rb, bound);
  }

  // The bounds rise in loss, so the segment is found by walking on. Past `cap` (quantised) the
  // candidate has lost already and the sum stops early.
  double violation(const FivePoints& points,
                   long long cap = std::numeric_limits<long long>::max()) const {
    const double stop_nmi = cap == std::numeric_limits<long long>::max()
                                ? std::numeric_limits<double>::infinity()
                                : (static_cast<double>(cap) + 1.0) * 1e-4;
    double total_nmi = 0.0;
    std::size_t k = 0;
    for (const RangeBound& b : bounds_) {
      while (k < 3 && b.loss_db >= points.loss_db[k + 1]) ++k;
      const double t =
          (b.loss_db - points.loss_db[k]) / (points.loss_db[k + 1] - points.loss_db[k]);
      const double r = points.range_nmi[k] + t * (points.range_nmi[k + 1] - points.range_nmi[k]);
      total_nmi += std::max(0.0, b.min_nmi - r) + std::max(0.0, r - b.max_nmi);
      if (total_nmi > stop_nmi) break;
    }
    return total_nmi;
  }

  const Grid& grid_;
  FivePoints& p_;
  const std::vector<RangeBound>& bounds_;
  std::array<double, 4> seg_{};
  double violation_ = 0.0;
};

void search_points(const Grid& grid, FivePoints& points, const std::vector<RangeBound>& bounds) {
  Search search(grid, points, bounds);
  for (int sweep = 0; sweep < 500; ++sweep) {
    bool moved = false;
    for (std::size_t k = 0; k < 5; ++k) moved = search.improve_point(k) || moved;
    if (moved) continue;
    for (std::size_t k = 0; k < 4; ++k) moved = search.improve_pair(k) || moved;
    if (!moved) break;
  }
  points.max_error = search.total();
  points.bound_violation_nmi = search.violation_nmi();
}

// Where the search leaves the record short of a lower bound (a neighbour at some loss), points
// of the segment there are raised by the whole nautical miles missing, round by round: of the
// nearer point raised by what mends the shortfall alone and the farther one raised by the
// shortfall itself, the one that keeps best within the band below, then reaches farthest towards
// the lower bounds, then keeps best within free space, then stays nearest its curve. Raising only
// ever lifts, so that a raised pair ends no shorter than its neighbour; it may pass free space by
// the whole nautical mile that needs.
struct LiftScore {
  long long beyond_band_below;
  long long short_of_lower;
  long long beyond_upper;
  long long error;
  auto operator<=>(const LiftScore&) const = default;
};

void lift_to_lower_bounds(const Grid& grid, FivePoints& points,
                          const std::vector<RangeBound>& bounds) {
  for (int round = 0; round < 200; ++round) {
    const RangeBound* worst = nullptr;
    double worst_short = 1e-9;
    for (const RangeBound& b : bounds) {
      const double short_nmi = b.min_nmi - interpolated_range(points, b.loss_db);
      if (short_nmi > worst_short) {
        worst_short = short_nmi;
        worst = &b;
      }
    }
    if (worst == nullptr) break;
    std::size_t k = 0;
    while (k < 3 && worst->loss_db >= points.loss_db[k + 1]) ++k;
    const double t =
        (worst->loss_db - points.loss_db[k]) / (points.loss_db[k + 1] - points.loss_db[k]);
    const auto lifted = [](FivePoints p, std::size_t i, double by_nmi) {
      p.range_nmi[i] += static_cast<int>(std::ceil(by_nmi - 1e-9));
      for (std::size_t j = i + 1; j < 5; ++j)
        p.range_nmi[j] = std::max(p.range_nmi[j], p.range_nmi[j - 1] + 1);
      return p;
    };
    // The farther point by the shortfall itself is a small step that the next round continues.
    std::vector<FivePoints> trials;
    if (t <= 0.5) trials.push_back(lifted(points, k, worst_short / (1.0 - t)));
    if (t >= 0.5) trials.push_back(lifted(points, k + 1, worst_short / t));
    trials.push_back(lifted(points, t <= 0.5 ? k + 1 : k, worst_short));
    const FivePoints* best = nullptr;
    LiftScore best_score{};
    for (FivePoints& trial : trials) {
      if (trial.range_nmi[4] > max_range) continue;
      double firm_total = 0.0;
      double short_total = 0.0;
      double over_total = 0.0;
      for (const RangeBound& b : bounds) {
        const double r = interpolated_range(trial, b.loss_db);
        firm_total += std::max(0.0, r - b.firm_max_nmi);
        short_total += std::max(0.0, b.min_nmi - r);
        over_total += std::max(0.0, r - b.max_nmi);
      }
      Search judge(grid, trial, {});
      const LiftScore score{quantised_nmi(firm_total),
                            quantised_nmi(short_total),
                            quantised_nmi(over_total),
                            quantised(judge.total())};
      if (best == nullptr || score < best_score) {
        best = &trial;
        best_score = score;
      }
    }
    if (best == nullptr) break;
    points.loss_db = best->loss_db;
    points.range_nmi = best->range_nmi;
  }
  Search judge(grid, points, bounds);
  points.max_error = judge.total();
  points.bound_violation_nmi = judge.violation_nmi();
}

// A neighbour's points moved onto the span of `own`: its line read at own end losses, whole
// nautical miles rounded up so that it still reaches as far as the neighbour. A record that
// must keep up with a neighbour often does best with the neighbour's own breakpoints, where a
// line across free space has to bend.
std::optional<FivePoints> on_span_of(const FivePoints& neighbour, const FivePoints& own) {
  FivePoints p = neighbour;
  p.loss_db[0] = own.loss_db[0];
  p.loss_db[4] = own.loss_db[4];
  for (std::size_t k = 0; k < 4; ++k) {
    if (p.loss_db[k] >= p.loss_db[k + 1]) return std::nullopt;
  }
  for (std::size_t k = 0; k < 5; ++k) {
    p.range_nmi[k] = whole_range(std::ceil(interpolated_range(neighbour, p.loss_db[k]) - 1e-9));
    if (k > 0 && p.range_nmi[k] <= p.range_nmi[k - 1]) p.range_nmi[k] = p.range_nmi[k - 1] + 1;
  }
  if (p.range_nmi[4] > max_range) return std::nullopt;
  return p;
}

// How a refitted record stands: first how far it falls short of its lower bounds, then how far
// it passes its upper ones, then its fit error.
struct Standing {
  long long short_of_lower;
  long long beyond_upper;
  long long error;
  auto operator<=>(const Standing&) const = default;
};

Standing standing_of(const FivePoints& p, const std::vector<RangeBound>& bounds) {
  double short_total = 0.0;
  double over_total = 0.0;
  for (const RangeBound& b : bounds) {
    const double r = interpolated_range(p, b.loss_db);
    short_total += std::max(0.0, b.min_nmi - r);
    over_total += std::max(0.0, r - b.max_nmi);
  }
  return {quantised_nmi(short_total), quantised_nmi(over_total), quantised(p.max_error)};
}

}  // namespace

double printed_free_space_nmi(double freq_mhz, double loss_db) {
  return std::pow(10.0, (loss_db - 37.0 - 20.0 * std::log10(freq_mhz)) / 20.0) / miles_per_nmi;
}

std::array<int, 2> covered_losses(const LossCurve& curve) {
  const double start_nmi = std::max(min_range_nmi, start_of_horizon * curve.horizon_nmi());
  const double shortest_db =
      37.0 + 20.0 * std::log10(curve.freq_mhz()) + 20.0 * std::log10(miles_per_nmi * min_range_nmi);
  const double first_db = std::max(curve.loss_at(start_nmi), shortest_db);
  const int lo = std::clamp(static_cast<int>(std::ceil(first_db)), 100, 150);
  const int hi = std::clamp(static_cast<int>(std::floor(curve.loss_at(max_range_nmi))), 197, 235);
  return {lo, hi};
}

FivePoints fit_five_points(const LossCurve& curve) {
  const auto [lo, hi] = covered_losses(curve);
  const Grid grid(curve, lo, hi);
  FivePoints points{};
  points.loss_db = place_losses(grid, lo, hi);
  for (std::size_t k = 0; k < 5; ++k)
    points.range_nmi[k] = whole_range(grid.range_at_db(points.loss_db[k]));
  // Whole ranges must still rise strictly where the curve climbs less than 1 nmi per knot.
  for (std::size_t k = 1; k < 5; ++k)
    points.range_nmi[k] = std::max(points.range_nmi[k], points.range_nmi[k - 1] + 1);
  for (std::size_t k = 4; k-- > 0;)
    points.range_nmi[k] = std::min(points.range_nmi[k], points.range_nmi[k + 1] - 1);
  search_points(grid, points, {});
  return points;
}

FivePoints refit_within(const LossCurve& curve, FivePoints start,
                        const std::vector<RangeBound>& bounds,
                        const std::vector<FivePoints>& neighbours) {
  const Grid grid(curve, start.loss_db[0], start.loss_db[4]);
  // The start is the best fit already; only a record outside its bounds has to move.
  Search check(grid, start, bounds);
  if (quantised_nmi(check.violation_nmi()) == 0) return start;
  search_points(grid, start, bounds);
  lift_to_lower_bounds(grid, start, bounds);
  Standing best_standing = standing_of(start, bounds);
  // Kept within its bounds from its own fit, a record stays nearest its own curve.
  if (best_standing.short_of_lower == 0 && best_standing.beyond_upper == 0) return start;
  FivePoints best = start;
  for (const FivePoints& n : neighbours) {
    std::optional<FivePoints> c = on_span_of(n, start);
    if (!c) continue;
    search_points(grid, *c, bounds);
    lift_to_lower_bounds(grid, *c, bounds);
    const Standing standing = standing_of(*c, bounds);
    if (standing < best_standing) {
      best = *c;
      best_standing = standing;
    }
  }
  return best;
}

double interpolated_range(const FivePoints& points, double loss_db) {
  std::size_t k = 0;
  while (k < 3 && loss_db >= points.loss_db[k + 1]) ++k;
  const double t = (loss_db - points.loss_db[k]) / (points.loss_db[k + 1] - points.loss_db[k]);
  return points.range_nmi[k] + t * (points.range_nmi[k + 1] - points.range_nmi[k]);
}

double max_relative_error(const LossCurve& curve, const FivePoints& points) {
  const Grid grid(curve, points.loss_db[0], points.loss_db[4], false);
  double worst = 0.0;
  for (std::size_t s = 0; s < 4; ++s) {
    worst = std::max(worst,
                     grid.segment_error(points.loss_db[s],
                                        points.range_nmi[s],
                                        points.loss_db[s + 1],
                                        points.range_nmi[s + 1],
                                        std::numeric_limits<double>::infinity()));
  }
  return worst;
}

std::string record_text(const FivePoints& points) {
  char text[31];
  std::snprintf(text,
                sizeof text,
                "%03d%03d%03d%03d%03d%03d%03d%03d%03d%03d",
                points.loss_db[0],
                points.range_nmi[0],
                points.loss_db[1],
                points.range_nmi[1],
                points.loss_db[2],
                points.range_nmi[2],
                points.loss_db[3],
                points.range_nmi[3],
                points.loss_db[4],
                points.range_nmi[4]);
  return text;
}

FivePoints record_points(const std::string& record) {
  FivePoints points{};
  for (std::size_t k = 0; k < 5; ++k) {
    points.loss_db[k] = std::stoi(record.substr(6 * k, 3));
    points.range_nmi[k] = std::stoi(record.substr(6 * k + 3, 3));
  }
  return points;
}

}  // namespace pathloss
