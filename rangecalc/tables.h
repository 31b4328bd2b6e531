// The fixed data of rangecalc: the height menu, the three band definitions and their path-loss
// tables, and the decoding of the record of the chosen height pair into its five-point curve.
// Height numbers are menu numbers 1..15; a record belongs to (upper, lower) with lower <= upper.
#pragma once

#include <array>
#include <string_view>

#include "rangecalc/range.h"
#include "rangecalc/state.h"

namespace rangecalc {

// One band: its name on screen, the reference frequency of its curves and its frequency limits.
struct BandDefinition {
  char letter;
  std::string_view name;
  float ref_freq_mhz;
  float freq_min_mhz;
  float freq_max_mhz;
};

// The band of `letter` ('V', 'U' or 'L'); nullptr for any other letter.
const BandDefinition* band_definition(char letter);

// Reads the ten three-digit fields of a record: loss 1, range 1, ..., loss 5, range 5.
PathCurve decode_path_record(std::string_view record);

// Fills `height_menu_ft`.
void initialise_tables(Calculator& c);

// Sets the band constants of `band_letter` and loads its 120 records into `path_table`.
void load_band(Calculator& c, char band_letter);

// Takes the record of (upper, lower) from the loaded table and decodes it into `curve`,
// range_1_miles and range_5_miles.
void select_path_record(Calculator& c, int upper, int lower);

}  // namespace rangecalc
