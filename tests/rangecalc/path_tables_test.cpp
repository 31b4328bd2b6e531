// The path-loss records as rangecalc reads them: their format and bounds, the telling records,
// and the physical sense of the generated ones. Ranges are read off a record by straight-line
// interpolation of range against loss, as the range computation does; heights are the menu's.
#include "rangecalc/path_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr std::array<int, 15> height_ft = {
    25, 50, 100, 500, 1000, 2000, 5000, 10000, 15000, 20000, 30000, 40000, 60000, 80000, 100000};
constexpr std::array<char, 3> band_letters = {'V', 'U', 'L'};
constexpr std::array<double, 3> check_losses_db = {150.0, 170.0, 190.0};

struct Point {
  int loss_db;
  int range_nmi;
};
using Curve = std::array<Point, 5>;

int field(const char* record, int first_digit) {
  return (record[first_digit - 1] - '0') * 100 + (record[first_digit] - '0') * 10 +
         (record[first_digit + 1] - '0');
}

Curve decode(const char* record) {
  Curve c{};
  for (int k = 1; k <= 5; ++k)
    c[static_cast<std::size_t>(k - 1)] = {field(record, 6 * k - 5), field(record, 6 * k - 2)};
  return c;
}

Curve curve_of(char band, int upper, int lower) {
  return decode(rangecalc::path_record(band, upper, lower));
}

// Range at a loss within the curve: segment k with loss k <= B < loss k+1, the last one taking B =
// loss 5.
double range_at(const Curve& c, double loss_db) {
  std::size_t k = 0;
  while (k < 3 && loss_db >= c[k + 1].loss_db) ++k;
  return ((loss_db - c[k].loss_db) * (c[k + 1].range_nmi - c[k].range_nmi)) /
             (c[k + 1].loss_db - c[k].loss_db) +
         c[k].range_nmi;
}

double horizon_nmi(int upper, int lower) {
  return 1.23 * (std::sqrt(height_ft[static_cast<std::size_t>(upper - 1)]) +
                 std::sqrt(height_ft[static_cast<std::size_t>(lower - 1)]));
}

struct Telling {
  char band;
  int upper;
  int lower;
  const char* record;
};

constexpr std::array<Telling, 10> telling_records = {{
    {'V', 1, 1, "140010160025170035176050225340"},
    {'V', 15, 15, "130300137720163760179800210980"},
    {'U', 1, 1, "142010170030178050187100225315"},
    {'U', 8, 3, "135120168160173170177180210360"},
    {'U', 15, 15, "140400145720170750190800210900"},
    {'L', 1, 1, "140010175024190050200088224208"},
    {'L', 7, 7, "135040148170180185200220235385"},
    {'L', 14, 8, "145140157450190470205500235640"},
    {'L', 15, 7, "145140157450190470205500235640"},
    {'L', 15, 15, "145140152300160725205770235900"},
}};

bool is_telling(char band, int upper, int lower) {
  for (const Telling& t : telling_records) {
    if (t.band == band && t.upper == upper && t.lower == lower) return true;
  }
  return false;
}

// Where raising one antenna shortens the range read off the tables, at the whole dB from
// `from_db` to `to_db`, by at most `most_nmi`. Every case sits next to a telling record, which is
// carried as given rather than computed from the propagation model, and binds no neighbour:
// - V 100000/80000 -> 100000/100000 ft, 138-141 dB: the telling record's line-of-sight part
//   runs 5.5 nmi (0.8 percent) inside the model's 100000 over 80000 ft.
// - U 10000/50 -> 10000/100 ft, 168-210 dB, and 5000/100 -> 10000/100 ft at 210 dB: the
//   telling 10000 over 100 ft record's troposcatter ends short of the model's (up to 19 nmi at
//   210 dB; 5.8 percent at most, at 177 dB).
// - L 5000/2000 -> 5000/5000 ft, 200-235 dB (up to 10 nmi, 2.5 percent), and 5000/5000 ->
//   10000/5000 ft, 144-145 dB (8 nmi, 6.2 percent): the telling 5000 over 5000 ft record leaves
//   the model early in scatter and reaches farther than it in line of sight.
// - L 80000/10000 and 100000/5000 (one shared telling record) against their neighbours, 150-235
//   dB: the record reaches 269 nmi at 150 dB, 11 percent beyond the free-space distance of 243
//   nmi that the program prints at 1600 MHz, which the model's neighbours keep to (up to 33 nmi,
//   12.3 percent); beyond 154 dB it crosses them by up to 19 nmi (4.5 percent).
// - L 100000/80000 -> 100000/100000 ft, 151-180 dB: the telling record runs short of the
//   model's 100000 over 80000 ft (up to 11 nmi; 3.4 percent at most, at 152 dB).
struct Exception {
  char band;
  int upper;
  int lower;
  int raised_upper;
  int raised_lower;
  int from_db;
  int to_db;
  double most_nmi;
};

constexpr std::array<Exception, 13> height_exceptions = {{
    {'V', 15, 14, 15, 15, 138, 141, 5.5},
    {'U', 7, 3, 8, 3, 210, 210, 0.4},
    {'U', 8, 2, 8, 3, 168, 210, 19.3},
    {'L', 7, 6, 7, 7, 200, 235, 10.0},
    {'L', 7, 7, 8, 7, 144, 145, 8.0},
    {'L', 13, 8, 14, 8, 154, 154, 4.5},
    {'L', 14, 7, 15, 7, 154, 235, 15.7},
    {'L', 14, 7, 14, 8, 154, 235, 15.7},
    {'L', 14, 8, 15, 8, 150, 154, 33.2},
    {'L', 14, 8, 14, 9, 150, 235, 25.2},
    {'L', 15, 6, 15, 7, 154, 235, 18.7},
    {'L', 15, 7, 15, 8, 150, 154, 33.2},
    {'L', 15, 14, 15, 15, 151, 180, 11.0},
}};

const Exception* exception_for(char band, int upper, int lower, int raised_upper,
                               int raised_lower) {
  for (const Exception& e : height_exceptions) {
    if (e.band == band && e.upper == upper && e.lower == lower && e.raised_upper == raised_upper &&
        e.raised_lower == raised_lower)
      return &e;
  }
  return nullptr;
}

// Interpolated ranges are compared with a margin for rounding only: two records may give the
// same range through different fractions.
constexpr double rounding_nmi = 1e-9;

}  // namespace

TEST(PathTables, EveryRecordIsThirtyDigitsWithRisingPointsInBounds) {
  for (char band : band_letters) {
    for (int upper = 1; upper <= 15; ++upper) {
      for (int lower = 1; lower <= upper; ++lower) {
        SCOPED_TRACE(std::string(1, band) + " " + std::to_string(upper) + "/" +
                     std::to_string(lower));
        const char* record = rangecalc::path_record(band, upper, lower);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(std::strlen(record), 30u);
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(record[i] >= '0' && record[i] <= '9') << record;
        const Curve c = decode(record);
        for (std::size_t k = 0; k + 1 < 5; ++k) {
          EXPECT_LT(c[k].loss_db, c[k + 1].loss_db) << record;
          EXPECT_LT(c[k].range_nmi, c[k + 1].range_nmi) << record;
        }
        EXPECT_GE(c[0].loss_db, 100) << record;
        EXPECT_LE(c[0].loss_db, 150) << record;
        EXPECT_GE(c[4].loss_db, 197) << record;
        EXPECT_LE(c[4].loss_db, 235) << record;
        for (const Point& p : c) {
          EXPECT_GE(p.range_nmi, 9) << record;
          EXPECT_LE(p.range_nmi, 980) << record;
        }
      }
    }
  }
}

TEST(PathTables, TellingRecordsAreCarriedVerbatim) {
  for (const Telling& t : telling_records) {
    const char* record = rangecalc::path_record(t.band, t.upper, t.lower);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record, t.record) << t.band << " " << t.upper << "/" << t.lower;
  }
  EXPECT_STREQ(rangecalc::path_record('L', 15, 7), rangecalc::path_record('L', 14, 8));
}

TEST(PathTables, WorkedRangesReadOffTellingRecords) {
  // 25 over 25 ft VHF at 150 dB, and 10000 over 100 ft UHF at 156 dB (worked by hand).
  EXPECT_DOUBLE_EQ(range_at(curve_of('V', 1, 1), 150.0), 17.5);
  EXPECT_NEAR(range_at(curve_of('U', 8, 3), 156.0), 120.0 + 21.0 * 40.0 / 33.0, 1e-12);
  EXPECT_DOUBLE_EQ(range_at(curve_of('L', 15, 15), 235.0), 900.0);
}

TEST(PathTables, PairsOffTheMenuHaveNoRecord) {
  EXPECT_EQ(rangecalc::path_record('X', 1, 1), nullptr);
  EXPECT_EQ(rangecalc::path_record('V', 1, 2), nullptr);
  EXPECT_EQ(rangecalc::path_record('U', 0, 0), nullptr);
  EXPECT_EQ(rangecalc::path_record('L', 16, 1), nullptr);
  EXPECT_EQ(rangecalc::path_record('L', 5, 0), nullptr);
}

// At every whole dB that both records cover: both are straight between whole dB, so their
// difference is too, and what holds at the whole dB holds at every budget between (the program's
// budget is fractional once the frequency differs from the band's reference). Below the raised
// pair's first loss the program answers "not in program" with that pair's first range, which a
// rising lower record cannot pass.
TEST(PathTablesPhysics, RaisingAnAntennaNeverShortensTheRange) {
  for (const Exception& e : height_exceptions) {
    EXPECT_TRUE(is_telling(e.band, e.upper, e.lower) ||
                is_telling(e.band, e.raised_upper, e.raised_lower))
        << "exception without a telling record: " << e.band << " " << e.upper << "/" << e.lower;
  }
  for (char band : band_letters) {
    for (int upper = 1; upper <= 15; ++upper) {
      for (int lower = 1; lower <= upper; ++lower) {
        // Raising the lower antenna past the upper one gives the pair (lower + 1, upper),
        // which is raising the upper antenna of (upper, upper).
        const std::array<std::array<int, 2>, 2> raised = {{{upper + 1, lower}, {upper, lower + 1}}};
        for (const auto& [ru, rl] : raised) {
          if (ru > 15 || rl > ru) continue;
          SCOPED_TRACE(std::string(1, band) + " " + std::to_string(upper) + "/" +
                       std::to_string(lower) + " -> " + std::to_string(ru) + "/" +
                       std::to_string(rl));
          const Curve own = curve_of(band, upper, lower);
          const Curve higher = curve_of(band, ru, rl);
          const Exception* allowed = exception_for(band, upper, lower, ru, rl);
          double most_short_nmi = 0.0;
          for (int loss = std::max(own[0].loss_db, higher[0].loss_db);
               loss <= std::min(own[4].loss_db, higher[4].loss_db);
               ++loss) {
            const double short_nmi = range_at(own, loss) - range_at(higher, loss);
            if (short_nmi <= rounding_nmi) continue;
            most_short_nmi = std::max(most_short_nmi, short_nmi);
            const bool listed = allowed != nullptr && loss >= allowed->from_db &&
                                loss <= allowed->to_db && short_nmi <= allowed->most_nmi + 0.05;
            if (!listed) {
              ADD_FAILURE() << "at " << loss << " dB: " << range_at(own, loss) << " -> "
                            << range_at(higher, loss) << " nmi";
            }
          }
          if (allowed != nullptr) {
            EXPECT_GT(most_short_nmi, allowed->most_nmi - 0.5)
                << "listed exception no longer that large";
          }
        }
      }
    }
  }
}

TEST(PathTablesPhysics, HigherBandsNeverReachFarther) {
  for (std::size_t b = 0; b + 1 < band_letters.size(); ++b) {
    for (int upper = 1; upper <= 15; ++upper) {
      for (int lower = 1; lower <= upper; ++lower) {
        for (double loss : check_losses_db) {
          const double lower_band = range_at(curve_of(band_letters[b], upper, lower), loss);
          const double higher_band = range_at(curve_of(band_letters[b + 1], upper, lower), loss);
          EXPECT_LE(higher_band, lower_band + rounding_nmi)
              << band_letters[b] << " -> " << band_letters[b + 1] << " " << upper << "/" << lower
              << " at " << loss << " dB";
        }
      }
    }
  }
}

// A record whose line-of-sight part grows like free space (at most 25 dB per decade of range;
// free space is 20, the plane-earth law 40) turns at its knee into the steep diffraction shadow:
// its steepest segment in dB per nautical mile follows that part and spans the radio horizon
// within 15 percent. Records of antennas low in wavelengths climb steeply from the first point
// on and have no such knee.
TEST(PathTablesPhysics, KneeMeetsTheRadioHorizon) {
  int curves_with_knee = 0;
  for (char band : band_letters) {
    for (int upper = 1; upper <= 15; ++upper) {
      for (int lower = 1; lower <= upper; ++lower) {
        const Curve c = curve_of(band, upper, lower);
        std::array<double, 4> db_per_nmi{};
        std::array<double, 4> db_per_decade{};
        for (std::size_t k = 0; k < 4; ++k) {
          const double rise = c[k + 1].loss_db - c[k].loss_db;
          db_per_nmi[k] = rise / (c[k + 1].range_nmi - c[k].range_nmi);
          db_per_decade[k] =
              rise / std::log10(static_cast<double>(c[k + 1].range_nmi) / c[k].range_nmi);
        }
        std::size_t steep = 0;
        for (std::size_t k = 1; k < 4; ++k) {
          if (db_per_nmi[k] > db_per_nmi[steep]) steep = k;
        }
        if (steep == 0 || db_per_decade[steep - 1] > 25.0) continue;
        ++curves_with_knee;
        const double horizon = horizon_nmi(upper, lower);
        EXPECT_LE(c[steep].range_nmi, 1.15 * horizon) << band << " " << upper << "/" << lower;
        EXPECT_GE(c[steep + 1].range_nmi, 0.85 * horizon) << band << " " << upper << "/" << lower;
      }
    }
  }
  // The knee is there for all but the lowest antennas, but the rule that raising an antenna
  // never shortens the range takes precedence over it: a raised pair must reach as far as its
  // lower neighbour at every whole dB, so where its first loss falls in the neighbour's
  // line-of-sight segment its first point is lifted onto that segment, its line-of-sight part
  // then grows faster than free space and the knee no longer shows. It still shows on at
  // least half of the 360 curves.
  EXPECT_GE(curves_with_knee, 180);
}
