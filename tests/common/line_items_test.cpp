// The items of a typed line: the number prefix and its conversion to a single, number items and
// text items separated by commas.
#include "common/line_items.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

using basrt::LineItems;
using basrt::parse_number_prefix;

struct PrefixCase {
  std::string text;
  float value;
  size_t used;
};

TEST(NumberPrefix, ReadsTheLongestPrefixFormingANumber) {
  const PrefixCase cases[] = {
      {"100", 100.0f, 3},
      {"14.2", 14.2f, 4},
      {"0.1", 0.1f, 3},
      {"1D3", 1000.0f, 3},
      {"1d3", 1000.0f, 3},
      {"1E-2", 0.01f, 4},
      {"2.5e+1", 25.0f, 6},
      {"-4.5E1", -45.0f, 6},
      {"1E", 1.0f, 1},  // an exponent letter without digits is not part of the number
      {"1E+", 1.0f, 1},
      {"1D-X", 1.0f, 1},
      {"-.5", -0.5f, 3},
      {"+3", 3.0f, 2},
      {"5.", 5.0f, 2},
      {"007", 7.0f, 3},
      {"12ABC", 12.0f, 2},
      {"12 34", 12.0f, 2},
      {".5.5", 0.5f, 2},
      {"1.5E3.5", 1500.0f, 5},
      {"1,2", 1.0f, 1},
      // No number at all.
      {"", 0.0f, 0},
      {".", 0.0f, 0},
      {"-", 0.0f, 0},
      {"-.", 0.0f, 0},
      {"E5", 0.0f, 0},
      {"ABC", 0.0f, 0},
      {" 5", 0.0f, 0},  // blanks are skipped by the item reader, not here
      // Only decimal digits reach the conversion.
      {"0x10", 0.0f, 1},
      {"inf", 0.0f, 0},
      {"nan", 0.0f, 0},
      // Ties and the edges of the single range, rounded once from the decimal digits.
      {"16777217", 16777216.0f, 8},
      {"1.4E-45", 1.4e-45f, 7},
      {"1E-50", 0.0f, 5},
      {"3.4028235E38", FLT_MAX, 12},
  };
  for (const PrefixCase& c : cases) {
    size_t used = 99;
    EXPECT_EQ(parse_number_prefix(c.text, &used), c.value) << '"' << c.text << '"';
    EXPECT_EQ(used, c.used) << '"' << c.text << '"';
  }
}

// 1.0000000596046448 lies just above the midpoint 1 + 2^-24 between two singles. Through double
// it would land on that midpoint and then tie down to 1; read directly it is 1 + 2^-23.
TEST(NumberPrefix, RoundsOnceFromTheDigits) {
  EXPECT_EQ(parse_number_prefix("1.0000000596046448"), 1.0f + std::ldexp(1.0f, -23));
  EXPECT_EQ(parse_number_prefix("1.00000005960464478"), 1.0f + std::ldexp(1.0f, -23));
  EXPECT_EQ(parse_number_prefix("1.000000059604644775390625"), 1.0f);  // the midpoint: to even
  EXPECT_EQ(parse_number_prefix("1.0000000596046447"), 1.0f);          // just below it
}

TEST(NumberPrefix, BeyondTheSingleRangeGivesTheLargestSingleOfItsSign) {
  const std::string huge_digits = "1" + std::string(300, '0');
  const struct {
    std::string text;
    float value;
  } cases[] = {
      {"3.5E38", FLT_MAX},
      {"1E39", FLT_MAX},
      {"-1E39", -FLT_MAX},
      {"1D99999999999999999999", FLT_MAX},
      {"-1E99999999999999999999", -FLT_MAX},
      {huge_digits, FLT_MAX},
      {"-" + huge_digits, -FLT_MAX},
      {"1E-99999999999999999999", 0.0f},
  };
  for (const auto& c : cases) {
    const float v = parse_number_prefix(c.text);
    EXPECT_TRUE(std::isfinite(v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(NumberPrefix, TypedZeroIsPlainZero) {
  for (const char* text : {"0", "-0", "-0.000", "-1E-60"}) {
    const float v = parse_number_prefix(text);
    EXPECT_EQ(v, 0.0f) << text;
    EXPECT_FALSE(std::signbit(v)) << text;
  }
}

struct NumbersCase {
  std::string line;
  std::vector<float> numbers;  // read in turn, more than the line may hold
};

TEST(LineItemsNumbers, ReadsCommaSeparatedNumbers) {
  const NumbersCase cases[] = {
      {"1,2,3", {1, 2, 3}},
      {"  12 ,  -4.5E1 ,7", {12, -45, 7}},
      {"12 34, 5", {12, 5}},  // the rest of an item up to its comma is ignored
      {"1E,2", {1, 2}},
      {"ABC, 5", {0, 5}},
      {",5", {0, 5}},
      {"1,,3", {1, 0, 3}},
      {"1", {1, 0, 0}},  // missing items give 0
      {"", {0, 0}},
      {"   ", {0}},
      {"\"5\",6", {0, 6}},
      {"1,2,3,4", {1, 2}},  // extra items are never read
      {"100 MHZ,25 W", {100, 25}},
  };
  for (const NumbersCase& c : cases) {
    LineItems items(c.line);
    for (size_t i = 0; i < c.numbers.size(); ++i) {
      EXPECT_EQ(items.next_number(), c.numbers[i]) << '"' << c.line << "\" item " << i;
    }
  }
}

struct TextsCase {
  std::string line;
  std::vector<std::string> texts;
};

TEST(LineItemsTexts, ReadsPlainAndQuotedTexts) {
  const TextsCase cases[] = {
      {"Y", {"Y", ""}},
      {"", {""}},
      {"  HELLO  , WORLD", {"HELLO  ", "WORLD"}},  // leading blanks skipped, trailing kept
      {"N   ", {"N   "}},
      {",X", {"", "X"}},
      {"A,B,C", {"A", "B"}},
      {"\"A, B\" REST, C", {"A, B", "C"}},  // after the closing quote, up to the comma dropped
      {"  \"X\"  ,Y", {"X", "Y"}},
      {"\"\"", {"", ""}},
      {"  \"UNCLOSED, STILL", {"UNCLOSED, STILL", ""}},  // runs to the end of the line
      {"A\"B\",C", {"A\"B\"", "C"}},                     // a quote inside an item is text
      {"TITLE: 50 OHM LINE", {"TITLE: 50 OHM LINE"}},
  };
  for (const TextsCase& c : cases) {
    LineItems items(c.line);
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(items.next_text(), c.texts[i]) << '"' << c.line << "\" item " << i;
    }
  }
}

TEST(LineItemsMixed, NumbersAndTextsShareOneWalk) {
  LineItems items("5, NAME ,\"Q,R\" x, 7.5E0");
  EXPECT_EQ(items.next_number(), 5.0f);
  EXPECT_EQ(items.next_text(), "NAME ");
  EXPECT_EQ(items.next_text(), "Q,R");
  EXPECT_EQ(items.next_number(), 7.5f);
  EXPECT_EQ(items.next_text(), "");
  EXPECT_EQ(items.next_number(), 0.0f);
}

// The console builds the reader straight from the typed line it returns; the reader keeps its
// own copy, so the line may be a temporary.
std::string typed_line() {
  return "123.25, A TEXT LONG ENOUGH TO LIVE OUTSIDE THE STRING ITSELF";
}

TEST(LineItemsMixed, MayBeBuiltFromATemporaryLine) {
  LineItems items(typed_line());
  const std::string overwrite(200, 'X');  // reuses the freed heap block if the copy were missing
  EXPECT_EQ(items.next_number(), 123.25f);
  EXPECT_EQ(items.next_text(), "A TEXT LONG ENOUGH TO LIVE OUTSIDE THE STRING ITSELF");
  EXPECT_EQ(overwrite.size(), 200u);
}

}  // namespace
