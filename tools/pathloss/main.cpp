// pathloss_tables: writes or checks rangecalc/path_tables_data.cpp, or reports on the model.
//   pathloss_tables --write FILE     write the generated source
//   pathloss_tables --check FILE     exit 1 unless FILE is exactly what would be generated
//   pathloss_tables --report         every record with the model's fit error and horizon
//   pathloss_tables --curve B U L    the model curve of one height pair, loss against range
//   pathloss_tables --compare        Markdown table: the model's range at each telling record's
//   losses pathloss_tables --reference CSV  the tables and the model against reference median
//   ranges, by region
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/pathloss/reference.h"
#include "tools/pathloss/source.h"
#include "tools/pathloss/tables.h"

namespace {

using namespace pathloss;

// Binary mode keeps newlines untranslated, so the bytes written are the ones check_source later
// compares. The stream is tested after the insertion, so a failed open is reported there too.
int write_source(const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << generated_source(build_records());
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

int check_source(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The comparison is byte for byte, so a changed line ending alone counts as a difference. A file
  // that could not be opened also ends here, before any records are built.
  if (!in || text.str() != generated_source(build_records())) {
    std::cerr << path
              << " differs from what tools/pathloss generates; rebuild the target "
                 "regenerate_path_tables and commit the result\n";
    return 1;
  }
  return 0;
}

// Finds the band whose frequency a record's loss curve needs; records carry only the band letter.
const Band& band_of(char letter) {
  for (const Band& band : bands) {
    if (band.letter == letter) return band;
  }
  // A letter that matches no band gets the first one, whereas curve() refuses it.
  return bands[0];
}

// Rebuilds the loss curve of each record, because the entries hold only the band letter and height
// numbers. The error printed is the plain relative one from max_relative_error, not
// e.model.max_error, which weights the check losses; 0.034 prints as 3.4 %.
int report() {
  for (const RecordEntry& e : build_records()) {
    const LossCurve curve(Link{band_of(e.band).ref_freq_mhz, height_m(e.upper), height_m(e.lower)});
    std::printf(
        "%c %2d %2d  %s  %s  model %s  error %5.1f %%  outside bounds %5.1f nmi  horizon %6.1f "
        "nmi\n",
        e.band,
        e.upper,
        e.lower,
        e.record.c_str(),
        e.telling ? "T" : " ",
        record_text(e.model).c_str(),
        100.0 * max_relative_error(curve, e.model),
        e.model.bound_violation_nmi,
        curve.horizon_nmi());
  }
  return 0;
}

// Prints a row for each telling record, evaluating the model at the record's own five losses so
// that the two range lists line up item by item.
int compare() {
  std::printf(
      "| band | upper / lower (ft) | horizon (nmi) | loss (dB) | record range (nmi) | model range "
      "(nmi) | model's own record |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const RecordEntry& e : build_records()) {
    if (!e.telling) continue;
    const LossCurve c(Link{band_of(e.band).ref_freq_mhz, height_m(e.upper), height_m(e.lower)});
    std::string losses, record_ranges, model_ranges;
    for (int k = 0; k < 5; ++k) {
      // A record is five groups of six digits, three for loss and then three for range. For k = 2
      // the loss is at offsets 12 to 14 and the range at 15 to 17; a padded 097 reads as 97.
      const int loss = std::stoi(e.record.substr(static_cast<std::size_t>(6 * k), 3));
      const int range = std::stoi(e.record.substr(static_cast<std::size_t>(6 * k + 3), 3));
      const char* sep = k == 0 ? "" : ", ";
      losses += sep + std::to_string(loss);
      record_ranges += sep + std::to_string(range);
      char text[16];
      std::snprintf(text, sizeof text, "%.0f", c.range_at(loss));
      // The plus sign marks a model range at or above max_range_nmi. The test uses the unrounded
      // range, not the printed text.
      model_ranges += sep + std::string(text) + (c.range_at(loss) >= max_range_nmi ? "+" : "");
    }
    // Heights in a record are numbered from 1, hence the minus one when indexing the menu.
    std::printf("| %c | %d / %d | %.0f | %s | %s | %s | %s |\n",
                e.band,
                height_menu_ft[static_cast<std::size_t>(e.upper - 1)],
                height_menu_ft[static_cast<std::size_t>(e.lower - 1)],
                c.horizon_nmi(),
                losses.c_str(),
                record_ranges.c_str(),
                model_ranges.c_str(),
                record_text(e.model).c_str());
  }
  return 0;
}

void print_summary(const std::vector<RowComparison>& rows, bool skip_telling) {
  // The leading newline leaves a blank line, without which Markdown would run this table into the
  // one before.
  std::printf(
      "\n| region | rows | median error | worst ratio | within 10 %% | within 15 %% "
      "|\n|---|---|---|---|---|---|\n");
  for (const RegionSummary& s : summarise(rows, skip_telling)) {
    std::printf("| %s | %d | %.1f %% | %.2f | %d | %d |\n",
                s.region.c_str(),
                s.rows,
                100.0 * s.median_error,
                s.worst_ratio,
                s.within_10,
                s.within_15);
  }
}

int reference(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 1;
  }
  const std::vector<RecordEntry> records = build_records();
  const std::vector<RowComparison> rows = compare_rows(read_reference_rows(in), records);
  std::printf(
      "| band | lower / upper (ft) | loss (dB) | region | reference (nmi) | table (nmi) | ratio | "
      "model curve (nmi) |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const RowComparison& c : rows) {
    // These defaults stay when the comparison has no table range. The ratio is table over
    // reference, so 90 nmi against 100 gives 0.90, below 1 where the table falls short.
    char table[32] = "none";
    char ratio[32] = "-";
    if (c.table_nmi) {
      std::snprintf(table, sizeof table, "%.0f", *c.table_nmi);
      std::snprintf(ratio, sizeof ratio, "%.2f", *c.table_nmi / c.row.reference_nmi);
    }
    // Heights appear lower first here, the reverse of report() and compare().
    std::printf("| %c | %d / %d | %d | %s | %.0f | %s%s | %s | %.0f |\n",
                c.row.band,
                c.row.lower_ft,
                c.row.upper_ft,
                c.row.loss_db,
                c.row.region.c_str(),
                c.row.reference_nmi,
                table,
                c.record->telling ? " (T)" : "",
                ratio,
                c.model_nmi);
  }
  // The same rows are summarised twice, with skip_telling off and then on, so the two summaries
  // can be compared.
  print_summary(rows, false);
  print_summary(rows, true);
  return 0;
}

int curve(char band_letter, int upper, int lower) {
  for (const Band& band : bands) {
    if (band.letter != band_letter) continue;
    const LossCurve c(Link{band.ref_freq_mhz, height_m(upper), height_m(lower)});
    std::printf("horizon %.1f nmi\n", c.horizon_nmi());
    // The step widens with range: 9, 10 and so on to 50, then 55 to 200, then 210 to 980, 150
    // lines in all. The values are whole numbers, exact in a double, so the last line falls on
    // 980.
    for (double r = 9.0; r <= 980.0; r += (r < 50.0 ? 1.0 : r < 200.0 ? 5.0 : 10.0)) {
      std::printf("%7.1f nmi  %6.1f dB\n", r, c.loss_at(r));
    }
    return 0;
  }
  // An unknown band letter prints nothing and gives the same exit code as a usage error.
  return 2;
}

}  // namespace

// An option counts only with its exact number of arguments; anything else falls through to the
// usage text. Exit code 1 means a file could not be written or read or did not match, 2 a bad
// command line.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return write_source(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check_source(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "--report") == 0) return report();
  if (argc == 2 && std::strcmp(argv[1], "--compare") == 0) return compare();
  if (argc == 3 && std::strcmp(argv[1], "--reference") == 0) return reference(argv[2]);
  // Only the first character of the band argument is used, and the upper height comes before the
  // lower.
  if (argc == 5 && std::strcmp(argv[1], "--curve") == 0)
    return curve(argv[2][0], std::atoi(argv[3]), std::atoi(argv[4]));
  std::cerr << "usage: pathloss_tables --write FILE | --check FILE | --report | --compare | "
               "--reference CSV | --curve BAND UPPER LOWER\n";
  return 2;
}
