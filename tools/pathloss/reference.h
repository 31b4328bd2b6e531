// Comparison of the tables with reference median ranges of a recognised propagation model: rows of
// band, antenna heights, loss and the range at which the reference loss first exceeds that loss,
// with the propagation region the reference is in there.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "tools/pathloss/source.h"

namespace pathloss {

struct ReferenceRow {
  char band;
  int lower_ft;
  int upper_ft;
  int loss_db;
  double reference_nmi;
  std::string region;  // "los", "diffraction" or "troposcatter"
};

// Rows of the CSV form "band,lower_ft,upper_ft,loss_db,p528_nmi,region" after a header line.
// A malformed row or a height off the menu throws std::runtime_error naming the line.
std::vector<ReferenceRow> read_reference_rows(std::istream& in);

struct RowComparison {
  ReferenceRow row;
  const RecordEntry* record;        // the table's record of the height pair
  std::optional<double> table_nmi;  // range read off the record; none outside its losses
  double model_nmi;                 // range on the model's own curve
};

std::vector<RowComparison> compare_rows(const std::vector<ReferenceRow>& rows,
                                        const std::vector<RecordEntry>& records);

// Relative error |table - reference| / reference of one row; 1 where the record gives no range.
double table_error(const RowComparison& c);

struct RegionSummary {
  std::string region;
  int rows;
  double median_error;  // median of table_error
  double worst_ratio;   // table / reference farthest from 1
  int within_10;        // rows within 10 percent
  int within_15;
};

// One summary per region in the order los, diffraction, troposcatter, then all rows together
// ("all"); with skip_telling the rows of telling records are left out.
std::vector<RegionSummary> summarise(const std::vector<RowComparison>& rows, bool skip_telling);

}  // namespace pathloss
