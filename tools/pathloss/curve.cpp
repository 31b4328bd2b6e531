// Sampling of a model curve. Ranges are sampled every 2 percent (at most 2 nmi) and each step is
// halved while the loss changes by more than 0.25 dB across it, down to 1/32 of the step: the
// steep rise behind the horizon is resolved to a small fraction of a nautical mile, the gentle
// free-space and scatter regions need few points. The envelope is the running maximum from 9 nmi
// outwards: a loss once reached counts as reached at every greater range, which makes the range
// at a loss well defined.
#include "tools/pathloss/curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pathloss {
namespace {

constexpr double max_loss_step_db = 0.25;

// Appends samples strictly after a up to and including b.
void sample_between(const Link& link, double a, double loss_a, double b, double loss_b, int depth,
                    std::vector<double>& ranges, std::vector<double>& losses) {
  if (depth > 0 && std::abs(loss_b - loss_a) > max_loss_step_db) {
    const double mid = 0.5 * (a + b);
    const double loss_mid = basic_transmission_loss_db(link, mid * km_per_nmi);
    sample_between(link, a, loss_a, mid, loss_mid, depth - 1, ranges, losses);
    sample_between(link, mid, loss_mid, b, loss_b, depth - 1, ranges, losses);
    return;
  }
  ranges.push_back(b);
  losses.push_back(loss_b);
}

}  // namespace

LossCurve::LossCurve(const Link& link)
    : horizon_nmi_(horizon_distance_km(link) / km_per_nmi), freq_mhz_(link.freq_mhz) {
  double range = min_range_nmi;
  double loss = basic_transmission_loss_db(link, range * km_per_nmi);
  range_nmi_.push_back(range);
  loss_db_.push_back(loss);
  while (range < max_range_nmi) {
    const double next = std::min(max_range_nmi, range + std::min(0.02 * range, 2.0));
    const double next_loss = basic_transmission_loss_db(link, next * km_per_nmi);
    sample_between(link, range, loss, next, next_loss, 5, range_nmi_, loss_db_);
    range = next;
    loss = next_loss;
  }
  for (std::size_t i = 1; i < loss_db_.size(); ++i)
    loss_db_[i] = std::max(loss_db_[i], loss_db_[i - 1]);
}

double LossCurve::loss_at(double range_nmi) const {
  const auto it = std::lower_bound(range_nmi_.begin(), range_nmi_.end(), range_nmi);
  if (it == range_nmi_.begin()) return loss_db_.front();
  if (it == range_nmi_.end()) return loss_db_.back();
  const std::size_t j = static_cast<std::size_t>(it - range_nmi_.begin());
  const double t = (range_nmi - range_nmi_[j - 1]) / (range_nmi_[j] - range_nmi_[j - 1]);
  return loss_db_[j - 1] + t * (loss_db_[j] - loss_db_[j - 1]);
}

double LossCurve::range_at(double loss_db) const {
  const auto it = std::upper_bound(loss_db_.begin(), loss_db_.end(), loss_db);
  if (it == loss_db_.begin()) return range_nmi_.front();
  if (it == loss_db_.end()) return range_nmi_.back();
  const std::size_t j = static_cast<std::size_t>(it - loss_db_.begin());
  const double t = (loss_db - loss_db_[j - 1]) / (loss_db_[j] - loss_db_[j - 1]);
  return range_nmi_[j - 1] + t * (range_nmi_[j] - range_nmi_[j - 1]);
}

}  // namespace pathloss
