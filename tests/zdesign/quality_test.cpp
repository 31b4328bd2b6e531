// The quality numbers of the RF library against their closed forms, and the band's worst VSWR and
// ranges on a small band whose VSWR is known at every frequency.
#include "rf/quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kInf = INFINITY;

struct Case {
  rf::Impedance z;
  double gamma, vswr, return_loss_db, mismatch_loss_db;
};

TEST(Quality, AtOneFrequencyTheClosedForms) {
  // |Γ| = |Z - 50| / |Z + 50| and the rest from it, computed apart in Python.
  const std::vector<Case> cases = {
      {{100, 0}, 1.0 / 3, 2, 9.54242509439325, 0.5115252244738131},
      {{25, 25}, 0.4472135954999579, 2.6180339887498945, 6.989700043360188, 0.969100130080564},
      {{10, -5}, 0.6695340634119863, 5.052060979868452, 3.4845464559211914, 2.582780152430315},
      {{50, 0}, 0, 1, kInf, 0},     // matched: no reflection to lose
      {{0, 50}, 1, kInf, 0, kInf},  // a reactance alone reflects everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.z.r << "," << c.z.x);
    const rf::Quality q = rf::quality_of(c.z, 50);
    EXPECT_NEAR(q.gamma, c.gamma, 1e-7);
    EXPECT_TRUE(std::isinf(c.vswr) ? std::isinf(q.vswr) : std::fabs(q.vswr - c.vswr) < 1e-6);
    EXPECT_TRUE(std::isinf(c.return_loss_db)
                    ? std::isinf(q.return_loss_db)
                    : std::fabs(q.return_loss_db - c.return_loss_db) < 1e-6);
    EXPECT_TRUE(std::isinf(c.mismatch_loss_db)
                    ? std::isinf(q.mismatch_loss_db)
                    : std::fabs(q.mismatch_loss_db - c.mismatch_loss_db) < 1e-6);
  }
  // A negative resistance reflects more than it receives: no finite VSWR.
  EXPECT_TRUE(std::isinf(rf::quality_of({-20, 5}, 50).vswr));
}

// A resistance R against 50 ohms has VSWR R / 50 above 50 ohms, 50 / R below.
rf::BandPoint at(double mhz, float r) {
  return {mhz, rf::Impedance{r, 0}, ""};
}

TEST(Quality, OverTheBandTheWorstInTheSpanAndTheRuns) {
  const std::vector<rf::BandPoint> band = {
      at(10, 150),  // VSWR 3
      at(11, 90),   // 1.8
      at(12, 60),   // 1.2
      at(13, 50),   // 1
      {14, std::nullopt, "DIVISION BY ZERO"},
      at(15, 40),   // 1.25
      at(16, 120),  // 2.4, the worst of 11 .. 16
      at(17, 25),   // 2: on the limit, within
      at(18, 200),  // 4, outside the span
  };
  const rf::BandQuality q = rf::band_quality(band, 50, 11, 17);
  ASSERT_TRUE(q.worst_vswr.has_value());
  EXPECT_NEAR(*q.worst_vswr, 2.4, 1e-6);
  EXPECT_EQ(q.worst_at_mhz, 16);
  auto ends = [](const std::vector<rf::FrequencyRange>& r) {
    std::vector<std::pair<double, double>> out;
    for (const auto& x : r) out.push_back({x.low_mhz, x.high_mhz});
    return out;
  };
  using Runs = std::vector<std::pair<double, double>>;
  // The frequency without an impedance ends a run; a single frequency is a run of its own.
  EXPECT_EQ(ends(q.within_2), (Runs{{11, 13}, {15, 15}, {17, 17}}));
  EXPECT_EQ(ends(q.within_1_5), (Runs{{12, 13}, {15, 15}}));
  // No frequency of the band in the span: no worst.
  EXPECT_FALSE(rf::band_quality(band, 50, 100, 200).worst_vswr.has_value());
}

}  // namespace
