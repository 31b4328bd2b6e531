// The generated C++ source holding the 360 records, and the model-side facts about each record
// that the report and the documentation show.
#pragma once

#include <string>
#include <vector>

#include "tools/pathloss/fit.h"

namespace pathloss {

struct RecordEntry {
  char band;
  int upper;
  int lower;
  std::string record;  // what the table holds
  bool telling;        // carried verbatim instead of the model's own points
  FivePoints model;    // the model's five points for the pair
};

// Every record of the three tables, band by band, upper by upper, lower by lower.
std::vector<RecordEntry> build_records();

// The text of rangecalc/path_tables_data.cpp for these records.
std::string generated_source(const std::vector<RecordEntry>& records);

}  // namespace pathloss
