// The free and the pattern number formats. Expected texts are the house tables' worked values and
// digits taken from the exact decimal expansion of each single (worked out independently with
// Python's Decimal), never output of the code under test.
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using basrt::format_free;
using basrt::format_pattern;

struct FreeCase {
  float value;
  const char* printed;
};

TEST(FreeFormat, PrintsTheHouseTableAndEdgeValues) {
  const FreeCase cases[] = {
      // The house table.
      {100.0f, " 100 "},
      {14.2f, " 14.19999980926514 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {0.1f, " .1000000014901161 "},
      {0.01f, " 9.999999776482582E-003 "},
      {20098764.0f, " 20098764 "},
      {1.5e20f, " 1.500000030061316E+020 "},
      {std::ldexp(1.0f, 70), " 1.180591620717411E+021 "},
      {std::ldexp(1.0f, -60), " 8.673617379884035E-019 "},
      {1e16f, " 1.000000027256422E+016 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      // Signs, whole numbers, constants of the programs.
      {-100.0f, "-100 "},
      {-1.5e20f, "-1.500000030061316E+020 "},
      {123456789.0f, " 123456792 "},
      {9999999198822400.0f, " 9999999198822400 "},  // largest whole single below 10^16
      {3.141593f, " 3.141592979431152 "},
      {39.37f, " 39.36999893188477 "},
      {1.151f, " 1.151000022888184 "},
      {8388607.5f, " 8388607.5 "},
      {0.001f, " 1.000000047497451E-003 "},
      {1e-30f, " 1.000000003171077E-030 "},
      // Fixed form holds up to 16 places after the point: 2^-16 has 16, 2^-17 has 17.
      {std::ldexp(1.0f, -10), " .0009765625 "},
      {std::ldexp(1.0f, -14), " .00006103515625 "},
      {std::ldexp(1.0f, -16), " .0000152587890625 "},
      {std::ldexp(1.0f, -17), " 7.62939453125E-006 "},
      {std::ldexp(1.0f, -20), " 9.5367431640625E-007 "},
      // Range ends.
      {FLT_MAX, " 3.402823466385289E+038 "},
      {-FLT_MAX, "-3.402823466385289E+038 "},
      {FLT_MIN, " 1.175494350822288E-038 "},
      {std::ldexp(1.0f, -149), " 1.401298464324817E-045 "},
      // 1 + 2^-16 = 1.0000152587890625 is a tie at the 17th digit: to the even digit.
      {1.0f + std::ldexp(1.0f, -16), " 1.000015258789062 "},
  };
  for (const FreeCase& c : cases) {
    EXPECT_EQ(format_free(c.value), c.printed) << "value " << static_cast<double>(c.value);
  }
}

// The free-format text must read back as the very single it came from, and keep its shape: sign
// place, at most 16 significant digits, no point in a whole number below 10^16, one trailing
// blank. Gives what is wrong with the text, or nothing.
std::string round_trip_fault(float value) {
  const std::string text = format_free(value);
  if (text.size() < 3 || (text[0] != ' ' && text[0] != '-')) return "sign place: " + text;
  if (text.find(' ', 1) != text.size() - 1) return "trailing blank: " + text;
  size_t digits = 0;
  bool leading = true;
  for (char ch : text.substr(0, text.find('E'))) {
    if (ch < '0' || ch > '9') continue;
    if (ch != '0') leading = false;
    if (!leading) ++digits;
  }
  if (digits > 16) return "more than 16 digits: " + text;
  const double v = static_cast<double>(value);
  const bool whole = v == std::trunc(v) && std::fabs(v) < 1e16;
  if (whole && text.find_first_of(".E") != std::string::npos) return "whole number: " + text;
  const float back = std::strtof(text.c_str(), nullptr);
  const bool same = value == 0.0f ? back == 0.0f
                                  : std::bit_cast<uint32_t>(back) == std::bit_cast<uint32_t>(value);
  if (!same) return "reads back differently: " + text;
  return "";
}

void expect_round_trip(float value) {
  const std::string fault = round_trip_fault(value);
  if (!fault.empty()) ADD_FAILURE() << fault << " for bits " << std::bit_cast<uint32_t>(value);
}

TEST(FreeFormat, DigitsReadBackAsTheSameSingle) {
  std::mt19937 bits(20240611u);
  int checked = 0;
  int faults = 0;
  while (checked < 200000 && faults < 10) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(bits()));
    if (!std::isfinite(value)) continue;
    const std::string fault = round_trip_fault(value);
    if (!fault.empty()) {
      ADD_FAILURE() << fault << " for bits " << std::bit_cast<uint32_t>(value);
      ++faults;
    }
    ++checked;
  }
}

TEST(FreeFormat, EdgeValuesReadBackAsTheSameSingle) {
  const float edges[] = {0.0f,
                         -0.0f,
                         std::ldexp(1.0f, -149),
                         -std::ldexp(1.0f, -149),
                         FLT_MIN,
                         std::nextafter(FLT_MIN, 0.0f),
                         FLT_MAX,
                         -FLT_MAX,
                         std::nextafter(1e16f, 0.0f),
                         1e16f,
                         std::nextafter(1e16f, FLT_MAX),
                         16777217.0f,
                         std::nextafter(1.0f, 0.0f),
                         std::nextafter(1.0f, 2.0f)};
  for (float v : edges) expect_round_trip(v);
  for (int e = -149; e <= 127; ++e) {
    expect_round_trip(std::ldexp(1.0f, e));
    expect_round_trip(-std::ldexp(1.0f, e));
  }
  for (int e = -45; e <= 38; ++e) {
    const float p = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
    expect_round_trip(p);
    expect_round_trip(std::nextafter(p, 0.0f));
    expect_round_trip(std::nextafter(p, FLT_MAX));
  }
}

struct PatternCase {
  const char* pattern;
  float value;
  const char* printed;
};

class PatternFormat : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternFormat, Prints) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(format_pattern(c.pattern, c.value), c.printed)
      << "pattern \"" << c.pattern << "\" value " << static_cast<double>(c.value);
}

INSTANTIATE_TEST_SUITE_P(HouseTable, PatternFormat,
                         ::testing::Values(PatternCase{"##.#", 37.0f, "37.0"},
                                           PatternCase{"##.#", -10.0f, "%-10 "},
                                           PatternCase{"###,###.##", 5.0f, "      5.00"},
                                           PatternCase{"###,###.##", 0.1f, "      0.10"},
                                           PatternCase{"###,###.##", 12345.0f, " 12,345.00"},
                                           PatternCase{"###,###.##", 123456.0f, " 123456.00"},
                                           PatternCase{"##,###.###", 1600.0f, " 1,600.000"},
                                           PatternCase{"#,###,###", 1130.0f, "    1,130"},
                                           PatternCase{"#,###,###", 20098764.0f, " 20098764"},
                                           PatternCase{"####.##", -113.0f, "-113.00"},
                                           PatternCase{"######.##", 81.45517f, "    81.46"},
                                           PatternCase{"######.##", 1181100.0f, "%1181100 "},
                                           PatternCase{"#####.###", -25.0f, "  -25.000"},
                                           PatternCase{"##.##", -0.0001f, "-0.00"}));

// Rounding works on the 16-digit text, half up, and carries; overflow is decided after it.
INSTANTIATE_TEST_SUITE_P(
    Rounding, PatternFormat,
    ::testing::Values(
        PatternCase{"####.###", 3.141593f, "   3.142"},
        PatternCase{"###.##", 2.675f, "  2.67"},  // 2.67499995231628...
        PatternCase{"###.##", 1.005f, "  1.00"},  // 1.00499999523162...
        PatternCase{"###.##", 0.125f, "  0.13"},  // exact half goes up
        PatternCase{"###.##", -0.125f, " -0.13"}, PatternCase{"####", 12.5f, "  13"},
        PatternCase{"##.#", 9.96f, "10.0"},                  // carry into a new integer digit
        PatternCase{"##.#", 99.96f, "%99.95999908447266 "},  // the carry no longer fits
        PatternCase{"####", 9999.5f, "%9999.5 "}, PatternCase{".##", 0.996f, "%.9959999918937683 "},
        PatternCase{"####.###", -0.0005f, "  -0.001"},  // the 5 lies before the first kept digit
        PatternCase{"#####.###", 1e-30f, "    0.000"},
        // 1 + 579 * 2^-23 = 1.00006902217864990...; its 16-digit text 1.000069022178650 rounds
        // up at the 13th place where the binary value would round down.
        PatternCase{"#.#############", 1.0f + 579.0f * std::ldexp(1.0f, -23), "1.0000690221787"},
        // More decimals than the 16 digits give: zeros after them.
        PatternCase{"#.##################", 0.1f, "0.100000001490116100"}));

INSTANTIATE_TEST_SUITE_P(
    SignAndZero, PatternFormat,
    ::testing::Values(PatternCase{"##.#", -9.5f, "-9.5"}, PatternCase{"##.#", 0.04f, " 0.0"},
                      PatternCase{"##.#", -0.04f, "-0.0"}, PatternCase{"####", 0.4f, "   0"},
                      PatternCase{"####", -0.4f, "  -0"},
                      PatternCase{"##.##", -0.0f, " 0.00"},  // negative zero is zero
                      PatternCase{"#####", 30000.0f, "30000"},
                      PatternCase{"#####", -30000.0f, "%-30000 "},
                      PatternCase{"###", 1e20f, "%1.000000020040877E+020 "},
                      PatternCase{"###,###.##", -0.1f, "     -0.10"},
                      // No integer position: no 0 before the point, and no room for a sign.
                      PatternCase{".##", 0.5f, ".50"}, PatternCase{".##", 0.0f, ".00"},
                      PatternCase{".##", -0.5f, "%-.5 "}));

INSTANTIATE_TEST_SUITE_P(
    Grouping, PatternFormat,
    ::testing::Values(PatternCase{"##,###.###", 12345.678f, "12,345.678"},
                      PatternCase{"##,###.###", -1234.5f, "-1,234.500"},
                      PatternCase{"##,###.###", -12345.0f, "-12345.000"},  // sign leaves no room
                      PatternCase{"##,###.###", 123456.0f, "123456.000"},
                      PatternCase{"##,###.###", 1234567.0f, "%1234567 "},
                      PatternCase{"#,###,###", 1234567.0f, "1,234,567"},
                      PatternCase{"#,###,###", -1234567.0f, " -1234567"},
                      PatternCase{"###,###.##", 999.996f, "  1,000.00"},  // grouped after rounding
                      PatternCase{"###,###.##", -999.996f, " -1,000.00"}));

// Literal text around the field prints as it is, also where the field does not fit.
INSTANTIATE_TEST_SUITE_P(
    LiteralText, PatternFormat,
    ::testing::Values(PatternCase{"    #####.###", 12.3456f, "       12.346"},
                      PatternCase{"       #####.###", -0.000001f, "          -0.000"},
                      PatternCase{"R=##.## OHM", 50.0f, "R=50.00 OHM"},
                      PatternCase{"R=##.## OHM", -100.0f, "R=%-100  OHM"},
                      PatternCase{"A. ##.#", 2.25f, "A.  2.3"},  // a point before text is text
                      PatternCase{"#.#,", 1.25f, "1.3,"},        // a comma after the point is text
                      PatternCase{"NO FIELD ", 5.0f, "NO FIELD  5 "}));

// Patterns the two programs print with.
INSTANTIATE_TEST_SUITE_P(
    ProgramPatterns, PatternFormat,
    ::testing::Values(PatternCase{"#######.##", 1500000.0f, "1500000.00"},
                      PatternCase{"##.###", 0.001f, " 0.001"},
                      PatternCase{"###.##", 50.0f, " 50.00"},
                      PatternCase{"####.##", 0.5f, "   0.50"}, PatternCase{"####", 175.0f, " 175"},
                      PatternCase{"#####", 100000.0f, "%100000 "},
                      // -1234.5677490234375: overflow shows the free format, its tie to even.
                      PatternCase{"####.###", -1234.5678f, "%-1234.567749023438 "},
                      PatternCase{"###,###.##", 100000.0f, " 100000.00"},
                      PatternCase{"#,###,###", 0.0f, "        0"}));

}  // namespace
