// One model curve as the tables need it: loss against ground range from 9 to 980 nautical miles,
// made non-decreasing, and its inverse, the range at which a loss is first reached.
#pragma once

#include <vector>

#include "tools/pathloss/propagation.h"

namespace pathloss {

inline constexpr double km_per_nmi = 1.852;
inline constexpr double min_range_nmi = 9.0;
inline constexpr double max_range_nmi = 980.0;

class LossCurve {
 public:
  explicit LossCurve(const Link& link);

  // Loss (dB) of the non-decreasing envelope at a range within 9..980 nmi.
  double loss_at(double range_nmi) const;

  // The farthest range (nmi) whose envelope loss does not exceed loss_db; 980 beyond the end.
  double range_at(double loss_db) const;

  double horizon_nmi() const { return horizon_nmi_; }
  double freq_mhz() const { return freq_mhz_; }

 private:
  std::vector<double> range_nmi_;
  std::vector<double> loss_db_;
  double horizon_nmi_;
  double freq_mhz_;
};

}  // namespace pathloss
