// Choosing the five points. The curve is read as range against loss on a 0.1 dB grid over the
// covered span; a record is judged by the largest range error of its straight-line interpolation
// on that grid. First a dynamic programme places the three inner losses at whole dB with the
// points on the curve (chords); then a coordinate search moves each point, loss and range in
// whole units, off the curve where that lowers the largest error, until no move helps. Errors are
// compared in steps of 1e-4 nmi so that rounding noise of the model cannot reorder candidates.
#include "fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace pathloss {
namespace {

constexpr int steps_per_db = 10;
constexpr int min_range = 9;
constexpr int max_range = 980;

long long quantised(double error_nmi) { return std::llround(error_nmi * 1e4); }

// The curve on the 0.1 dB grid of the covered span and the errors of segments against it.
class Grid {
public:
    Grid(const LossCurve& curve, int lo_db, int hi_db) : lo_db_(lo_db) {
        const int n = (hi_db - lo_db) * steps_per_db;
        for (int i = 0; i <= n; ++i) range_.push_back(curve.range_at(lo_db + static_cast<double>(i) / steps_per_db));
    }

    double range_at_db(int loss_db) const { return range_[index(loss_db)]; }

    // Largest |line - curve| over the segment, sampled every `stride` grid steps; stops early
    // once the error reaches `bound`.
    double segment_error(int la, double ra, int lb, double rb, double bound, int stride = 1) const {
        const std::size_t ia = index(la);
        const std::size_t ib = index(lb);
        const double span = static_cast<double>(ib - ia);
        double worst = 0.0;
        for (std::size_t i = ia; i <= ib; i += static_cast<std::size_t>(stride)) {
            const double line = ra + (rb - ra) * static_cast<double>(i - ia) / span;
            worst = std::max(worst, std::abs(line - range_[i]));
            if (worst >= bound) break;
        }
        return worst;
    }

private:
    std::size_t index(int loss_db) const { return static_cast<std::size_t>((loss_db - lo_db_) * steps_per_db); }

    int lo_db_;
    std::vector<double> range_;
};

int whole_range(double range_nmi) {
    return std::clamp(static_cast<int>(std::lround(range_nmi)), min_range, max_range);
}

// Inner losses by dynamic programming over whole dB, points on the curve, errors every 1 dB.
std::array<int, 5> place_losses(const Grid& grid, int lo, int hi) {
    const int n = hi - lo;
    const double inf = 1e9;  // finite, so that it can be quantised
    std::vector<std::vector<double>> err(static_cast<std::size_t>(n + 1), std::vector<double>(static_cast<std::size_t>(n + 1), inf));
    for (int p = 0; p < n; ++p) {
        for (int q = p + 1; q <= n; ++q) {
            err[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] =
                grid.segment_error(lo + p, grid.range_at_db(lo + p), lo + q, grid.range_at_db(lo + q), inf, 10);
        }
    }
    // best[k][q]: least largest error of k segments from 0 to q; from[k][q] the knot before q.
    std::vector<std::vector<double>> best(5, std::vector<double>(static_cast<std::size_t>(n + 1), inf));
    std::vector<std::vector<int>> from(5, std::vector<int>(static_cast<std::size_t>(n + 1), 0));
    for (int q = 1; q <= n; ++q) best[1][static_cast<std::size_t>(q)] = err[0][static_cast<std::size_t>(q)];
    for (std::size_t k = 2; k <= 4; ++k) {
        for (int q = static_cast<int>(k); q <= n; ++q) {
            for (int p = static_cast<int>(k) - 1; p < q; ++p) {
                const double e = std::max(best[k - 1][static_cast<std::size_t>(p)],
                                          err[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)]);
                if (quantised(e) < quantised(best[k][static_cast<std::size_t>(q)])) {
                    best[k][static_cast<std::size_t>(q)] = e;
                    from[k][static_cast<std::size_t>(q)] = p;
                }
            }
        }
    }
    std::array<int, 5> knots{};
    int q = n;
    for (std::size_t k = 4; k >= 1; --k) {
        knots[k] = lo + q;
        q = from[k][static_cast<std::size_t>(q)];
    }
    knots[0] = lo;
    return knots;
}

class Search {
public:
    Search(const Grid& grid, FivePoints& points) : grid_(grid), p_(points) {
        for (std::size_t s = 0; s < 4; ++s) seg_[s] = segment(s, p_.loss_db[s], p_.range_nmi[s], p_.loss_db[s + 1], p_.range_nmi[s + 1]);
    }

    double total() const { return *std::max_element(seg_.begin(), seg_.end()); }

    // Moves one point to its best place; true if the largest error fell.
    bool improve_point(std::size_t k) {
        double other = 0.0;
        for (std::size_t s = 0; s < 4; ++s) {
            if (s + 1 != k && s != k) other = std::max(other, seg_[s]);
        }
        const double current = total();
        if (quantised(other) >= quantised(current)) return false;
        double best = current;
        int best_loss = p_.loss_db[k];
        int best_range = p_.range_nmi[k];
        const bool end = (k == 0 || k == 4);
        const int loss_from = end ? p_.loss_db[k] : std::max(p_.loss_db[k - 1] + 1, p_.loss_db[k] - 2);
        const int loss_to = end ? p_.loss_db[k] : std::min(p_.loss_db[k + 1] - 1, p_.loss_db[k] + 2);
        const int range_min = k == 0 ? min_range : p_.range_nmi[k - 1] + 1;
        const int range_max = k == 4 ? max_range : p_.range_nmi[k + 1] - 1;
        const int window = std::min(80, static_cast<int>(std::ceil(current)) + 1);
        for (int loss = loss_from; loss <= loss_to; ++loss) {
            const int centre = static_cast<int>(std::lround(grid_.range_at_db(loss)));
            for (int range = std::max(range_min, centre - window); range <= std::min(range_max, centre + window); ++range) {
                double e = other;
                if (k > 0) e = std::max(e, segment(k - 1, p_.loss_db[k - 1], p_.range_nmi[k - 1], loss, range, best));
                if (quantised(e) >= quantised(best)) continue;
                if (k < 4) e = std::max(e, segment(k, loss, range, p_.loss_db[k + 1], p_.range_nmi[k + 1], best));
                if (quantised(e) < quantised(best)) {
                    best = e;
                    best_loss = loss;
                    best_range = range;
                }
            }
        }
        if (quantised(best) >= quantised(current)) return false;
        p_.loss_db[k] = best_loss;
        p_.range_nmi[k] = best_range;
        if (k > 0) seg_[k - 1] = segment(k - 1, p_.loss_db[k - 1], p_.range_nmi[k - 1], best_loss, best_range);
        if (k < 4) seg_[k] = segment(k, best_loss, best_range, p_.loss_db[k + 1], p_.range_nmi[k + 1]);
        return true;
    }

private:
    double segment(std::size_t, int la, int ra, int lb, int rb,
                   double bound = std::numeric_limits<double>::infinity()) const {
        return grid_.segment_error(la, ra, lb, rb, bound);
    }

    const Grid& grid_;
    FivePoints& p_;
    std::array<double, 4> seg_{};
};

}  // namespace

std::array<int, 2> covered_losses(const LossCurve& curve) {
    const double start_nmi = std::max(min_range_nmi, curve.horizon_nmi() / 4.0);
    const int lo = std::clamp(static_cast<int>(std::ceil(curve.loss_at(start_nmi))), 100, 150);
    const int hi = std::clamp(static_cast<int>(std::floor(curve.loss_at(max_range_nmi))), 197, 235);
    return {lo, hi};
}

FivePoints fit_five_points(const LossCurve& curve) {
    const auto [lo, hi] = covered_losses(curve);
    const Grid grid(curve, lo, hi);
    FivePoints points{};
    points.loss_db = place_losses(grid, lo, hi);
    for (std::size_t k = 0; k < 5; ++k) points.range_nmi[k] = whole_range(grid.range_at_db(points.loss_db[k]));
    // Whole ranges must still rise strictly where the curve climbs less than 1 nmi per knot.
    for (std::size_t k = 1; k < 5; ++k) points.range_nmi[k] = std::max(points.range_nmi[k], points.range_nmi[k - 1] + 1);
    for (std::size_t k = 4; k-- > 0;) points.range_nmi[k] = std::min(points.range_nmi[k], points.range_nmi[k + 1] - 1);
    Search search(grid, points);
    for (int sweep = 0; sweep < 200; ++sweep) {
        bool moved = false;
        for (std::size_t k = 0; k < 5; ++k) moved = search.improve_point(k) || moved;
        if (!moved) break;
    }
    points.max_error_nmi = search.total();
    return points;
}

double max_range_error_nmi(const LossCurve& curve, const FivePoints& points) {
    const Grid grid(curve, points.loss_db[0], points.loss_db[4]);
    double worst = 0.0;
    for (std::size_t s = 0; s < 4; ++s) {
        worst = std::max(worst, grid.segment_error(points.loss_db[s], points.range_nmi[s], points.loss_db[s + 1],
                                                   points.range_nmi[s + 1], std::numeric_limits<double>::infinity()));
    }
    return worst;
}

std::string record_text(const FivePoints& points) {
    char text[31];
    std::snprintf(text, sizeof text, "%03d%03d%03d%03d%03d%03d%03d%03d%03d%03d", points.loss_db[0], points.range_nmi[0],
                  points.loss_db[1], points.range_nmi[1], points.loss_db[2], points.range_nmi[2], points.loss_db[3],
                  points.range_nmi[3], points.loss_db[4], points.range_nmi[4]);
    return text;
}

}  // namespace pathloss
