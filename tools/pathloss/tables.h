// What the tables are made for: the three bands with their reference frequencies, the height menu,
// and the telling records that are carried verbatim in place of the model's own.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace pathloss {

inline constexpr int height_count = 15;
inline constexpr std::array<int, height_count> height_menu_ft = {
    25, 50, 100, 500, 1000, 2000, 5000, 10000, 15000, 20000, 30000, 40000, 60000, 80000, 100000};

struct Band {
  char letter;
  const char* array_name;
  double ref_freq_mhz;
};

inline constexpr std::array<Band, 3> bands = {
    {{'V', "vhf_records", 125.0}, {'U', "uhf_records", 300.0}, {'L', "l_band_records", 1600.0}}};

// Height of menu number n (1..15) in metres.
double height_m(int number);

// The telling record of a height pair, where the pair has one.
std::optional<std::string> telling_record(char band, int upper, int lower);

}  // namespace pathloss
