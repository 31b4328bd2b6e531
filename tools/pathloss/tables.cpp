// The height menu in metres and the telling records of the three bands.
#include "tools/pathloss/tables.h"

namespace pathloss {
namespace {

// Both heights are menu numbers counted from 1, not feet.
struct Telling {
  char band;
  int upper;
  int lower;
  const char* record;
};

// Each entry has its upper height first, as build_records asks for it; a swapped pair would never
// be matched.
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

}  // namespace

// The number must lie in 1 to 15, as the index is not checked. Number 4 is 500 ft, giving 152.4 m.
double height_m(int number) {
  return height_menu_ft[static_cast<std::size_t>(number - 1)] * 0.3048;
}

// An empty result tells build_records to write the fitted model's record instead.
std::optional<std::string> telling_record(char band, int upper, int lower) {
  for (const Telling& t : telling_records) {
    if (t.band == band && t.upper == upper && t.lower == lower) return std::string(t.record);
  }
  return std::nullopt;
}

}  // namespace pathloss
