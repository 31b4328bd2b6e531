// The propagation model behind the path-loss tables, against textbook values worked by hand
// (free space, radio horizon, plane-earth law, first-term diffraction rate, median troposcatter)
// and against its own physical limits (never below free space, no jump at the horizon), and the
// five-point fit against its curve. Heights in metres, distances in km unless named otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/pathloss/curve.h"
#include "tools/pathloss/fit.h"
#include "tools/pathloss/propagation.h"

namespace {

using namespace pathloss;

constexpr double ft = 0.3048;

Link link_ft(double freq_mhz, double upper_ft, double lower_ft) {
  return Link{freq_mhz, upper_ft * ft, lower_ft * ft};
}

const Link sample_links[] = {
    link_ft(125, 25, 25),
    link_ft(125, 10000, 100),
    link_ft(125, 100000, 100000),
    link_ft(300, 500, 25),
    link_ft(300, 30000, 30000),
    link_ft(300, 10000, 100),
    link_ft(1600, 25, 25),
    link_ft(1600, 5000, 5000),
    link_ft(1600, 80000, 10000),
};

}  // namespace

TEST(PathLossModel, FreeSpaceAndHorizonFollowTheTextbookForms) {
  EXPECT_NEAR(free_space_loss_db(125, 1.0), 74.388200, 1e-6);
  EXPECT_NEAR(free_space_loss_db(1600, 100.0), 32.45 + 64.082400 + 40.0, 1e-6);
  // sqrt(2 a_e h) for 10000 ft and 100 ft over the 4/3 earth: 135.160 nmi, close to the rule
  // of thumb 1.23 (sqrt 10000 + sqrt 100) = 135.3 nmi.
  const double horizon_nmi = horizon_distance_km(link_ft(300, 10000, 100)) / km_per_nmi;
  EXPECT_NEAR(horizon_nmi, 135.1597, 1e-3);
  EXPECT_NEAR(horizon_nmi, 1.23 * 110.0, 0.002 * horizon_nmi);
}

TEST(PathLossModel, NeverBelowFreeSpace) {
  for (const Link& link : sample_links) {
    for (double nmi = 9.0; nmi <= 980.0; nmi *= 1.05) {
      const double d = nmi * km_per_nmi;
      EXPECT_GE(basic_transmission_loss_db(link, d),
                free_space_loss_db(link.freq_mhz, direct_path_km(link, d)) - 0.01)
          << link.freq_mhz << " MHz " << link.h1_m << "/" << link.h2_m << " m at " << nmi << " nmi";
    }
  }
}

TEST(PathLossModel, HighAntennasSeeFreeSpaceWellInsideTheHorizon) {
  const Link link = link_ft(300, 30000, 30000);
  for (double nmi : {20.0, 100.0, 300.0}) {
    const double d = nmi * km_per_nmi;
    EXPECT_NEAR(
        basic_transmission_loss_db(link, d), free_space_loss_db(300, direct_path_km(link, d)), 1e-9)
        << nmi;
  }
}

TEST(PathLossModel, LowAntennasFollowThePlaneEarthLaw) {
  // 25 ft over 25 ft at VHF: L = 40 log d - 20 log (h1 h2), d and h in metres.
  const Link link = link_ft(125, 25, 25);
  for (double nmi : {3.0, 5.0, 7.0, 9.0}) {
    const double d_m = nmi * km_per_nmi * 1000.0;
    const double plane_earth = 40.0 * std::log10(d_m) - 20.0 * std::log10(link.h1_m * link.h2_m);
    EXPECT_NEAR(basic_transmission_loss_db(link, nmi * km_per_nmi), plane_earth, 2.0) << nmi;
  }
}

TEST(PathLossModel, NoJumpAtTheRadioHorizon) {
  for (const Link& link : sample_links) {
    const double horizon = horizon_distance_km(link);
    const double before = basic_transmission_loss_db(link, horizon * (1.0 - 1e-7));
    const double after = basic_transmission_loss_db(link, horizon * (1.0 + 1e-7));
    EXPECT_NEAR(before, after, 0.5)
        << link.freq_mhz << " MHz " << link.h1_m << "/" << link.h2_m << " m";
  }
}

TEST(PathLossModel, DiffractionBeyondTheHorizonGrowsAtTheFirstTermRate) {
  // 5000 ft over 5000 ft at 1600 MHz, 50 to 60 km behind the horizon: 17.6 dB per unit of
  // X = 2.188 beta f^(1/3) a_e^(-2/3) d, less the slow 10 log X: 1.0702 dB/km (worked apart).
  const Link link = link_ft(1600, 5000, 5000);
  const double d = horizon_distance_km(link) + 50.0;
  const double rate =
      (diffraction_excess_db(link, d + 10.0) - diffraction_excess_db(link, d)) / 10.0;
  EXPECT_NEAR(rate, 1.0702, 1e-3);
}

TEST(PathLossModel, TroposcatterMedianLoss) {
  // Worked apart from the model with the NBS TN 101 forms, N_s = 341 and a 9257 km earth.
  // 25 ft over 25 ft at 125 MHz, 340 nmi: theta 65.456 mrad, crossover 10.3 km high,
  // efficiency 5.86, r = 2 k h theta = 2.613 at both ends, frequency gain 14.98 dB: 219.329 dB.
  EXPECT_NEAR(troposcatter_loss_db(link_ft(125, 25, 25), 340.0 * km_per_nmi), 219.329, 1e-3);
  // 10000 ft over 100 ft at 300 MHz, 200 nmi: unequal horizon distances, efficiency 0.373
  // (below 1: the low-efficiency blend), r = 451.7 and 4.517, frequency gain 1.48 dB: 177.337 dB.
  EXPECT_NEAR(troposcatter_loss_db(link_ft(300, 10000, 100), 200.0 * km_per_nmi), 177.337, 1e-3);
  // No scatter term inside the scatter horizon.
  EXPECT_TRUE(std::isinf(troposcatter_loss_db(link_ft(125, 25, 25), 10.0)));
}

TEST(PathLossModel, CurveReadsBackItsRanges) {
  const LossCurve curve(link_ft(300, 30000, 30000));
  for (double nmi : {20.0, 150.0, 400.0, 560.0, 600.0, 900.0}) {
    EXPECT_NEAR(curve.range_at(curve.loss_at(nmi)), nmi, 0.05) << nmi;
  }
  EXPECT_DOUBLE_EQ(curve.range_at(1000.0), max_range_nmi);
}

TEST(PathLossModel, FiveRoundPointsFollowTheirCurve) {
  for (const Link& link : sample_links) {
    const LossCurve curve(link);
    const FivePoints points = fit_five_points(curve);
    const std::string record = record_text(points);
    SCOPED_TRACE(record);
    EXPECT_EQ(record.size(), 30u);
    EXPECT_LE(max_relative_error(curve, points), 0.15);
    const auto [first, last] = covered_losses(curve);
    EXPECT_EQ(points.loss_db[0], first);
    EXPECT_EQ(points.loss_db[4], last);
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_DOUBLE_EQ(interpolated_range(points, points.loss_db[k]), points.range_nmi[k]);
  }
}
