// The height menu, the band definitions and the decoding of path-loss records. The records
// themselves live in path_tables_data.cpp; a band's 120 are copied into the state when it loads.
#include "rangecalc/tables.h"

#include <cmath>

#include "common/numeric.h"
#include "rangecalc/path_tables.h"

namespace rangecalc {

using basrt::Ext;

namespace {

constexpr std::array<BandDefinition, 3> kBands{{
    {'V', "VHF", 125, 100, 175},
    {'U', "UHF", 300, 225, 500},
    {'L', "L-BAND", 1600, 1000, 3500},
}};

constexpr std::array<float, 16> kHeightsFt{
    0, 25, 50, 100, 500, 1000, 2000, 5000, 10000, 15000, 20000, 30000, 40000, 60000, 80000, 100000};

float three_digits(std::string_view record, size_t first) {
  int value = 0;
  for (size_t i = first; i < first + 3 && i < record.size(); ++i)
    value = value * 10 + (record[i] - '0');
  return static_cast<float>(value);
}

// Statute miles of a curve's range point, to the nearest whole mile, halves up.
float whole_miles(float nautical_miles) {
  return basrt::store_single(
      [&] { return basrt::floor(Ext(1.151) * basrt::wide(nautical_miles) + Ext(0.5)); });
}

}  // namespace

const BandDefinition* band_definition(char letter) {
  for (const BandDefinition& b : kBands) {
    if (b.letter == letter) return &b;
  }
  return nullptr;
}

PathCurve decode_path_record(std::string_view record) {
  PathCurve curve;
  for (size_t k = 0; k < 5; ++k) {
    curve.loss[k] = three_digits(record, 6 * k);
    curve.range[k] = three_digits(record, 6 * k + 3);
  }
  return curve;
}

void initialise_tables(Calculator& c) {
  c.height_menu_ft = kHeightsFt;
}

void load_band(Calculator& c, char band_letter) {
  const BandDefinition* b = band_definition(band_letter);
  if (!b) return;
  c.ref_freq_mhz = b->ref_freq_mhz;
  c.freq_min_mhz = b->freq_min_mhz;
  c.freq_max_mhz = b->freq_max_mhz;
  for (int upper = 1; upper <= 15; ++upper) {
    for (int lower = 1; lower <= upper; ++lower) {
      c.path_table[upper][lower] = path_record(band_letter, upper, lower);
    }
  }
}

void select_path_record(Calculator& c, int upper, int lower) {
  c.path_record = c.path_table[upper][lower];
  c.curve = decode_path_record(c.path_record);
  c.range_1_miles = whole_miles(c.curve.range[0]);
  c.range_5_miles = whole_miles(c.curve.range[4]);
}

}  // namespace rangecalc
