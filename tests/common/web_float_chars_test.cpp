// The WebAssembly build's floating-point texts (common/frontend/web/compat/float_chars.cpp), built
// natively and held to the native C++ library's std::to_chars and std::from_chars, which the
// programs use here: whatever a load file reads or a network file writes must come out the same
// on both platforms. A table of edge values, then random bit patterns of every exponent.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "common/float_chars.h"

namespace {

// The range of characters from float_to_chars carries no terminating zero, so the string is built
// from the start and the returned end. 64 characters hold the shortest text of a float or a
// double, including 5e-324 and DBL_MAX.
template <class Real>
std::string web_text(Real value) {
  char text[64];
  const auto [end, error] = basrt::float_to_chars(text, text + sizeof text, value);
  EXPECT_EQ(error, std::errc());
  return std::string(text, end);
}

// The yardstick: std::to_chars without a format picks the shortest digits that read back to the
// same value, in fixed or scientific notation, whichever is shorter, and fixed when they tie. 100
// gives "100", not "1e+02".
template <class Real>
std::string native_text(Real value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  EXPECT_EQ(error, std::errc());
  return std::string(text, end);
}

TEST(WebFloatChars, WritesEdgeSinglesAsTheNativeLibrary) {
  // Many of these sit where the notation changes. 1.5e7 becomes "1.5e+07", seven characters
  // against eight. 0.000123 takes eight either way and so stays fixed. 123456789 is held as
  // 123456792, which is what the fixed text shows. The sign of -0 must appear too.
  const float cases[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         0.1f,
                         14.2f,
                         100.0f,
                         1e7f,
                         1.5e7f,
                         1e10f,
                         123456789.0f,
                         3.4028235e38f,
                         FLT_MIN,
                         1e-45f,
                         1.4e-44f,
                         2.5e-7f,
                         0.000123f,
                         16777216.0f,
                         50.0f,
                         -12.5f,
                         1e-5f,
                         1e-4f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (const float value : cases) EXPECT_EQ(web_text(value), native_text(value)) << value;
}

TEST(WebFloatChars, WritesEdgeDoublesAsTheNativeLibrary) {
  // 1e22 is the last power of ten a double holds exactly; 1e23 is already rounded.
  // 9007199254740993 is 2^53 + 1 and becomes 2^53 before it is written. 5e-324 is the smallest
  // subnormal.
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          0.1,
                          14.2,
                          100.0,
                          1e15,
                          1e16,
                          1e21,
                          1e22,
                          1e23,
                          DBL_MAX,
                          DBL_MIN,
                          5e-324,
                          0.3,
                          2.0 / 3,
                          144.25,
                          1e-7,
                          9007199254740993.0,
                          123456789012345678.0,
                          std::numeric_limits<double>::infinity()};
  for (const double value : cases) EXPECT_EQ(web_text(value), native_text(value)) << value;
}

TEST(WebFloatChars, WritesRandomSinglesAsTheNativeLibrary) {
  // The fixed seed gives the same bit patterns on each run, so a difference can be reproduced.
  std::mt19937 random(20270103);
  int differences = 0;
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Only NaNs are left out, about one pattern in 256; infinities and subnormals stay in.
    if (std::isnan(value)) continue;
    // The count rises only when the texts differ, since && stops before the increment otherwise.
    // The first five differences are printed, the rest only counted.
    if (web_text(value) != native_text(value) && ++differences <= 5) {
      ADD_FAILURE() << web_text(value) << " against " << native_text(value);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(WebFloatChars, WritesRandomDoublesAsTheNativeLibrary) {
  // The 64-bit generator is needed here: 32 random bits would leave the sign and exponent zero and
  // try nothing but tiny subnormals.
  std::mt19937_64 random(20270103);
  int differences = 0;
  for (int i = 0; i < 100000; ++i) {
    const double value = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
    if (std::isnan(value)) continue;
    if (web_text(value) != native_text(value) && ++differences <= 5) {
      ADD_FAILURE() << web_text(value) << " against " << native_text(value);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(WebFloatChars, RefusesTooSmallABuffer) {
  char text[4];
  // "0.125" needs five characters and the buffer has four. As with std::to_chars, the end returned
  // is then the end of the buffer, not of a text.
  const auto [end, error] = basrt::float_to_chars(text, text + sizeof text, 0.125f);
  EXPECT_EQ(error, std::errc::value_too_large);
  EXPECT_EQ(end, text + sizeof text);
}

// No expected result is stored: the native reader supplies it at run time.
struct ReadCase {
  const char* text;
};

// Each text read by both: the same error, the same stop and, when it reads, the same double.
TEST(WebFloatChars, ReadsAsTheNativeLibrary) {
  // The texts mix full reads, partial reads and refusals. "12abc" stops after 12, "1e+" after the
  // 1, and "0x1p3" after the 0; "+1" and " 1" are refused because from_chars takes neither a plus
  // sign nor leading blanks.
  const ReadCase cases[] = {{"14.2"},
                            {"-0.5"},
                            {"1e3"},
                            {"1E-3"},
                            {".5"},
                            {"5."},
                            {"12abc"},
                            {"1e"},
                            {"1e+"},
                            {"+1"},
                            {" 1"},
                            {""},
                            {"-"},
                            {"."},
                            {"0x1p3"},
                            {"1e400"},
                            {"-1e400"},
                            {"inf"},
                            {"-infinity"},
                            {"nan"},
                            {"1,5"},
                            {"7e-5"},
                            {"1.0e+01"},
                            {"123456789012345678901234567890"},
                            {"2.2250738585072014e-308"},
                            {"4e-320"},
                            {"-5e-324"},
                            {"1e-400"},
                            {"0e-400"},
                            // Where a short decimal is read exactly, and where it ends.
                            {"-0"},
                            {"0.000"},
                            {"5."},
                            {".5"},
                            {"1e"},
                            {"1e+"},
                            {"2E-"},
                            {"00012.5000"},
                            {"1e22"},
                            {"1e23"},
                            {"3e-22"},
                            {"3e-23"},
                            {"123456789012345"},
                            {"1234567890123456"},
                            {"9007199254740993"},
                            {"0.000000000000000000001234"},
                            {"1.5E3x"},
                            {"7e0001"}};
  for (const ReadCase& c : cases) {
    const std::string text = c.text;
    // None of the texts reads as -7, so a value still at -7 after an error shows that the reader
    // left its output alone.
    double web = -7, native = -7;
    const auto w = basrt::float_from_chars(text.data(), text.data() + text.size(), web);
    const auto n = std::from_chars(text.data(), text.data() + text.size(), native);
    EXPECT_EQ(w.ec, n.ec) << text;
    EXPECT_EQ(w.ptr - text.data(), n.ptr - text.data()) << text;
    if (n.ec != std::errc()) {
      EXPECT_EQ(web, -7) << text;
    } else if (!std::isnan(native)) {
      // A NaN equals nothing, itself included, so for "nan" the error and the stop are what is
      // compared.
      EXPECT_EQ(web, native) << text;
    }
  }
}

// Decimals as Touchstone files write them (a few digits, a point, perhaps an exponent) read to
// the same bits as the C++ library's, whichever way they are read.
TEST(WebFloatChars, ReadsShortDecimalsAsTheNativeLibrary) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 18);
    // The point may fall on 0 to digits + 1, but the loop places it only before an existing digit.
    // With three digits, 0 gives ".123", 2 gives "12.3", and 3 or 4 give a whole number.
    const int point = static_cast<int>(random() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // One text in three gets an exponent from -30 to 30. With 18 digits at most, the values stay
    // far inside the range of a double.
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    double web = -7, native = -7;
    const auto w = basrt::float_from_chars(text.data(), text.data() + text.size(), web);
    const auto n = std::from_chars(text.data(), text.data() + text.size(), native);
    ASSERT_EQ(w.ec, n.ec) << text;
    ASSERT_EQ(w.ptr, n.ptr) << text;
    // Comparing bits also tells -0 from 0, which == would not; texts such as "-0" do arise here.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(web), std::bit_cast<std::uint64_t>(native)) << text;
  }
}

// The shortest text of a random double reads back to it.
TEST(WebFloatChars, ReadsBackRandomDoubles) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 100000; ++i) {
    const double value = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
    // Infinities and NaNs are skipped; subnormals remain.
    if (!std::isfinite(value)) continue;
    // The native writer makes the text, so a mismatch points to the reader under test and not to
    // float_to_chars.
    const std::string text = native_text(value);
    double read = 0;
    const auto [end, error] = basrt::float_from_chars(text.data(), text.data() + text.size(), read);
    ASSERT_EQ(error, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    ASSERT_EQ(read, value) << text;
  }
}

}  // namespace
