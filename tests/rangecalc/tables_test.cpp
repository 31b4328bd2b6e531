// Decoding the path-loss record of a height pair, the two mile figures derived from it, the
// band definitions and the height menu.
#include "rangecalc/tables.h"

#include <gtest/gtest.h>

#include <string>

#include "rangecalc/state.h"
#include "tests/support/session.h"

namespace {

using rangecalc::Calculator;

// Checks the path-loss tables at two levels: how one record's text is decoded, and which records a
// band load puts in the table. The decoding checks write their own record straight into the table,
// so they do not depend on the band data; the loading checks go through the band loader and
// compare record text. Each calculator lives inside a session callback, so results needed later
// are copied to variables outside it. The order is fixed: a pair's record must be in the table
// before that pair is selected.
struct Decoded {
  std::array<float, 5> loss{}, range{};
  float range_1_miles = 0, range_5_miles = 0;
};

// Selects `record` as the record of pair (15, 7) and reads back what the decoding set.
Decoded select(const std::string& record) {
  Decoded d;
  session::run(
      [&](basrt::Console& con) {
        Calculator c(con);
        c.path_table[15][7] = record;
        rangecalc::select_path_record(c, 15, 7);
        d.loss = c.curve.loss;
        d.range = c.curve.range;
        d.range_1_miles = c.range_1_miles;
        d.range_5_miles = c.range_5_miles;
      },
      "");
  return d;
}

// A record is ten three-digit fields, loss and range by turns: 140 010 160 025 ... gives loss 140
// at range 10, then 160 at 25. The expected mile figures fit the first and last range times about
// 1.151, rounded to a whole number: 900 gives 1036, where 1.15 would give 1035.
TEST(SelectPathRecord, DecodesTheFivePointsAndTheMileFigures) {
  const struct {
    const char* record;
    std::array<float, 5> loss, range;
    float miles_1, miles_5;
  } cases[] = {
      {"140010160025170035176050225340", {140, 160, 170, 176, 225}, {10, 25, 35, 50, 340}, 12, 391},
      {"145140152300160725205770235900",
       {145, 152, 160, 205, 235},
       {140, 300, 725, 770, 900},
       161,
       1036},
      // Leading zeros: range 1 is 40.
      {"135040148170180185200220235385",
       {135, 148, 180, 200, 235},
       {40, 170, 185, 220, 385},
       46,
       443},
      {"130300137720163760179800210980",
       {130, 137, 163, 179, 210},
       {300, 720, 760, 800, 980},
       345,
       1128},
  };
  for (const auto& k : cases) {
    const Decoded d = select(k.record);
    // Exact comparison of floats works here because every expected value is a small whole number.
    EXPECT_EQ(d.loss, k.loss) << k.record;
    EXPECT_EQ(d.range, k.range) << k.record;
    EXPECT_EQ(d.range_1_miles, k.miles_1) << k.record;
    EXPECT_EQ(d.range_5_miles, k.miles_5) << k.record;
  }
}

TEST(BandDefinition, LimitsAndReferenceFrequencies) {
  const struct {
    char letter;
    const char* name;
    float ref, min, max;
  } cases[] = {
      {'V', "VHF", 125, 100, 175}, {'U', "UHF", 300, 225, 500}, {'L', "L-BAND", 1600, 1000, 3500}};
  for (const auto& k : cases) {
    const rangecalc::BandDefinition* b = rangecalc::band_definition(k.letter);
    // Ends the test on a null result, since the lines below dereference it.
    ASSERT_NE(b, nullptr) << k.letter;
    EXPECT_EQ(b->name, k.name);
    EXPECT_EQ(b->ref_freq_mhz, k.ref);
    EXPECT_EQ(b->freq_min_mhz, k.min);
    EXPECT_EQ(b->freq_max_mhz, k.max);
  }
  // Letters are matched by case, and an unknown one gives null.
  EXPECT_EQ(rangecalc::band_definition('v'), nullptr);
  EXPECT_EQ(rangecalc::band_definition('X'), nullptr);
}

TEST(LoadBand, SetsTheBandAndLoadsEveryPairOfTheTriangle) {
  session::run(
      [](basrt::Console& con) {
        Calculator c(con);
        rangecalc::initialise_tables(c);
        EXPECT_EQ(c.height_menu_ft[1], 25);
        EXPECT_EQ(c.height_menu_ft[4], 500);
        EXPECT_EQ(c.height_menu_ft[8], 10000);
        EXPECT_EQ(c.height_menu_ft[15], 100000);
        // V comes twice to cover loading a band over itself, and last so that the record checked
        // after the loop is a V record.
        for (char band : {'L', 'U', 'V', 'V'}) {
          rangecalc::load_band(c, band);
          const rangecalc::BandDefinition* b = rangecalc::band_definition(band);
          EXPECT_EQ(c.ref_freq_mhz, b->ref_freq_mhz);
          EXPECT_EQ(c.freq_min_mhz, b->freq_min_mhz);
          EXPECT_EQ(c.freq_max_mhz, b->freq_max_mhz);
          for (int upper = 1; upper <= 15; ++upper) {
            // The lower index never exceeds the upper, which makes 120 pairs for 15 heights.
            for (int lower = 1; lower <= upper; ++lower) {
              // Five points of two three-digit fields make 30 characters.
              EXPECT_EQ(c.path_table[upper][lower].size(), 30u) << band << upper << "/" << lower;
            }
          }
        }
        // A band's telling record, after the table has been loaded again.
        rangecalc::select_path_record(c, 1, 1);
        EXPECT_EQ(c.path_record, "140010160025170035176050225340");
      },
      "");
}

// The rows include both ends of each table, 1/1 and 15/15, where an index slip would show. L 14/8
// and 15/7 do share one text.
TEST(LoadBand, TellingRecordsOfTheThreeTables) {
  const struct {
    char band;
    int upper, lower;
    const char* record;
  } cases[] = {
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
  };
  for (const auto& k : cases) {
    std::string selected;
    session::run(
        [&](basrt::Console& con) {
          Calculator c(con);
          // A new calculator for each row keeps records of an earlier band out; the band is loaded
          // without initialise_tables.
          rangecalc::load_band(c, k.band);
          rangecalc::select_path_record(c, k.upper, k.lower);
          selected = c.path_record;
        },
        "");
    EXPECT_EQ(selected, k.record) << k.band << " " << k.upper << "/" << k.lower;
  }
}

}  // namespace
