// The generated records against reference median ranges of the aeronautical propagation curves
// (tests/tools/data/p528_reference.csv: band, heights, loss, the reference's range and the region
// it is in there), and against the free-space distance the program prints beside the range.
// Ranges are read off the records as rangecalc reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pathloss/reference.h"
#include "tools/pathloss/source.h"
#include "tools/pathloss/tables.h"

namespace {

using namespace pathloss;

const std::vector<RecordEntry>& records() {
  static const std::vector<RecordEntry> built = build_records();
  return built;
}

std::vector<ReferenceRow> reference_rows() {
  std::ifstream in(PATHLOSS_REFERENCE_CSV);
  if (!in) throw std::runtime_error("cannot read " PATHLOSS_REFERENCE_CSV);
  return read_reference_rows(in);
}

// Rows allowed outside their tolerance: all on telling records, which are carried as given. The
// telling 25 ft records end their troposcatter short of the reference at 190 dB.
struct Allowed {
  char band;
  int lower_ft;
  int upper_ft;
  int loss_db;
};

constexpr Allowed allowed[] = {
    {'V', 25, 25, 190},  // 133 nmi against 200
    {'U', 25, 25, 190},  // 117 nmi against 154
    {'L', 25, 25, 190},  // 50 nmi against 64
};

bool is_allowed(const ReferenceRow& r) {
  return std::any_of(std::begin(allowed), std::end(allowed), [&](const Allowed& a) {
    return a.band == r.band && a.lower_ft == r.lower_ft && a.upper_ft == r.upper_ft &&
           a.loss_db == r.loss_db;
  });
}

}  // namespace

TEST(PathLossReference, RowsHoldWithinTheirRegionsTolerance) {
  const std::vector<ReferenceRow> rows = reference_rows();
  ASSERT_EQ(rows.size(), 54u);
  int checked = 0;
  for (const RowComparison& c : compare_rows(rows, records())) {
    const ReferenceRow& r = c.row;
    SCOPED_TRACE(std::string(1, r.band) + " " + std::to_string(r.lower_ft) + "/" +
                 std::to_string(r.upper_ft) + " ft " + std::to_string(r.loss_db) +
                 " dB, reference " + std::to_string(r.reference_nmi) + " nmi");
    if (r.region == "los") continue;  // the reference adds its line-of-sight variability there
    const double tolerance = r.region == "diffraction" ? 0.10 : 0.15;
    if (is_allowed(r)) {
      EXPECT_TRUE(c.record->telling);
      EXPECT_GT(table_error(c), tolerance)
          << "allowed row now within tolerance: drop it from the list";
      continue;
    }
    ASSERT_TRUE(c.table_nmi.has_value());
    EXPECT_LE(table_error(c), tolerance) << "table " << *c.table_nmi << " nmi";
    ++checked;
  }
  EXPECT_EQ(checked, 46);
}

TEST(PathLossReference, SummaryByRegion) {
  // Worked by hand on three rows: errors 0.10, 0.20 and 0.05 (ratios 1.1, 0.8, 1.05).
  RecordEntry entry{'V', 1, 1, "100010200100210200220300230400", false, {}};
  std::vector<RowComparison> rows = {
      {{'V', 25, 25, 150, 100.0, "troposcatter"}, &entry, 110.0, 0.0},
      {{'V', 25, 25, 160, 100.0, "troposcatter"}, &entry, 80.0, 0.0},
      {{'V', 25, 25, 170, 100.0, "diffraction"}, &entry, 105.0, 0.0},
  };
  const std::vector<RegionSummary> s = summarise(rows, false);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].rows, 0);
  EXPECT_EQ(s[1].region, "diffraction");
  EXPECT_NEAR(s[1].median_error, 0.05, 1e-12);
  EXPECT_EQ(s[2].rows, 2);
  EXPECT_NEAR(s[2].median_error, 0.15, 1e-12);
  EXPECT_NEAR(s[2].worst_ratio, 0.8, 1e-12);
  EXPECT_EQ(s[2].within_10, 1);
  EXPECT_EQ(s[3].rows, 3);
  EXPECT_NEAR(s[3].median_error, 0.10, 1e-12);
}

TEST(PathLossReference, MalformedRowsAreRefusedWithTheirLine) {
  const std::string header = "band,lower_ft,upper_ft,loss_db,p528_nmi,region\n";
  const std::string bad_rows[] = {
      "X,25,25,150,17,diffraction",  // no such band
      "V,30,25,150,17,diffraction",  // height off the menu
      "V,50,25,150,17,diffraction",  // lower above upper
      "V,25,25,150,17,ducting",      // no such region
      "V,25,25,150,17",              // a field missing
  };
  for (const std::string& row : bad_rows) {
    std::istringstream in(header + "V,25,25,150,17,diffraction\n" + row + "\n");
    try {
      read_reference_rows(in);
      ADD_FAILURE() << "accepted: " << row;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
  }
}

namespace {

// The free-space distance in statute miles that rangecalc prints for a loss at frequency f:
// 37 + 20 log f + 20 log d = loss.
double printed_free_space_miles(double freq_mhz, double loss_db) {
  return std::pow(10.0, (loss_db - 37.0 - 20.0 * std::log10(freq_mhz)) / 20.0);
}

double ref_freq_mhz(char band) {
  for (const Band& b : bands) {
    if (b.letter == band) return b.ref_freq_mhz;
  }
  return 0.0;
}

}  // namespace

TEST(PathLossRecords, RangesKeepWithinThePrintedFreeSpaceDistance) {
  for (const RecordEntry& e : records()) {
    if (e.telling) continue;
    const FivePoints p = record_points(e.record);
    double worst = 0.0;
    for (int tenth = p.loss_db[0] * 10; tenth <= p.loss_db[4] * 10; ++tenth) {
      const double loss = tenth / 10.0;
      const double miles = 1.151 * interpolated_range(p, loss);
      worst = std::max(worst, miles / printed_free_space_miles(ref_freq_mhz(e.band), loss) - 1.0);
    }
    EXPECT_LE(worst, 0.02) << e.band << " " << e.upper << "/" << e.lower << " " << e.record;
  }
}
