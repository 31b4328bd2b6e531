// Reading the reference rows and setting the tables' ranges beside them. The table's range is read
// as rangecalc reads it: straight-line interpolation between the record's points, none below its
// first loss or beyond its last.
#include "tools/pathloss/reference.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tools/pathloss/tables.h"

namespace pathloss {
namespace {

// Turns a height in feet into its one-based place on the menu, so 500 ft gives 4. Because
// numbering starts at 1, 0 is free to mean a height that is not on the menu.
int menu_number(int height_ft) {
  for (std::size_t i = 0; i < height_menu_ft.size(); ++i) {
    if (height_menu_ft[i] == height_ft) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The pointer leads into the constant band list and stays valid for the whole run. compare_rows
// dereferences it without a test, relying on parse_row having turned away unknown letters.
const Band* band_named(char letter) {
  for (const Band& band : bands) {
    if (band.letter == letter) return &band;
  }
  return nullptr;
}

// The last field is read to the end of the line, so a seventh field ends up inside the region text
// and fails the region check. Numbers that cannot be converted throw from std::stoi or std::stod.
ReferenceRow parse_row(const std::string& line) {
  std::istringstream fields(line);
  std::string band, lower, upper, loss, range, region;
  if (!std::getline(fields, band, ',') || !std::getline(fields, lower, ',') ||
      !std::getline(fields, upper, ',') || !std::getline(fields, loss, ',') ||
      !std::getline(fields, range, ',') || !std::getline(fields, region)) {
    throw std::runtime_error("six fields expected");
  }
  ReferenceRow row{band.empty() ? '?' : band[0],
                   std::stoi(lower),
                   std::stoi(upper),
                   std::stoi(loss),
                   std::stod(range),
                   region};
  if (band.size() != 1 || band_named(row.band) == nullptr)
    throw std::runtime_error("band V, U or L expected");
  // Records exist only for pairs with lower <= upper, so a swapped pair would find no record in
  // compare_rows.
  if (menu_number(row.lower_ft) == 0 || menu_number(row.upper_ft) == 0 ||
      row.lower_ft > row.upper_ft) {
    throw std::runtime_error("menu heights, lower first, expected");
  }
  if (region != "los" && region != "diffraction" && region != "troposcatter") {
    throw std::runtime_error("region los, diffraction or troposcatter expected");
  }
  return row;
}

// Takes its own copy because it sorts. An even count gives the mean of the middle two: 0.05, 0.10,
// 0.20 and 0.40 give 0.15.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

std::vector<ReferenceRow> read_reference_rows(std::istream& in) {
  std::vector<ReferenceRow> rows;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Blank lines are skipped but still counted, so the number in an error message is the line's
    // place in the input.
    if (number == 1 || line.empty()) continue;  // the header
    try {
      rows.push_back(parse_row(line));
    } catch (const std::exception& e) {
      throw std::runtime_error("reference line " + std::to_string(number) + ": " + e.what());
    }
  }
  return rows;
}

// Each result points into the caller's records, which must outlive the results and not be
// reallocated.
std::vector<RowComparison> compare_rows(const std::vector<ReferenceRow>& rows,
                                        const std::vector<RecordEntry>& records) {
  std::vector<RowComparison> out;
  for (const ReferenceRow& row : rows) {
    const int upper = menu_number(row.upper_ft);
    const int lower = menu_number(row.lower_ft);
    const auto it = std::find_if(records.begin(), records.end(), [&](const RecordEntry& e) {
      return e.band == row.band && e.upper == upper && e.lower == lower;
    });
    if (it == records.end()) throw std::runtime_error("no record for a reference row");
    const FivePoints points = record_points(it->record);
    std::optional<double> table;
    // Outside the record's first and last loss the table range stays empty, while the model's
    // range is still filled in.
    if (row.loss_db >= points.loss_db[0] && row.loss_db <= points.loss_db[4]) {
      table = interpolated_range(points, row.loss_db);
    }
    const LossCurve curve(
        Link{band_named(row.band)->ref_freq_mhz, height_m(upper), height_m(lower)});
    out.push_back({row, &*it, table, curve.range_at(row.loss_db)});
  }
  return out;
}

// A missing range scores the same as a range of zero, since |0 - r| / r is 1.
double table_error(const RowComparison& c) {
  if (!c.table_nmi) return 1.0;
  return std::abs(*c.table_nmi - c.row.reference_nmi) / c.row.reference_nmi;
}

// Makes one pass per region name, so a row counts once under its own region and again under "all".
// A region without rows keeps a median error of 0 and a worst ratio of 1.
std::vector<RegionSummary> summarise(const std::vector<RowComparison>& rows, bool skip_telling) {
  std::vector<RegionSummary> out;
  for (const std::string region : {"los", "diffraction", "troposcatter", "all"}) {
    std::vector<double> errors;
    RegionSummary s{region, 0, 0.0, 1.0, 0, 0};
    for (const RowComparison& c : rows) {
      if ((region != "all" && c.row.region != region) || (skip_telling && c.record->telling))
        continue;
      const double e = table_error(c);
      errors.push_back(e);
      ++s.rows;
      if (e <= 0.10) ++s.within_10;
      if (e <= 0.15) ++s.within_15;
      const double ratio = c.table_nmi ? *c.table_nmi / c.row.reference_nmi : 0.0;
      // Logarithms make half and double equally far from 1. The floor of 1e-9 keeps the logarithm
      // of a missing range finite; once 0 is stored as the worst ratio, its logarithm is infinite
      // and no later row displaces it.
      if (std::abs(std::log(std::max(ratio, 1e-9))) > std::abs(std::log(s.worst_ratio)))
        s.worst_ratio = ratio;
    }
    s.median_error = median(errors);
    out.push_back(s);
  }
  return out;
}

}  // namespace pathloss
