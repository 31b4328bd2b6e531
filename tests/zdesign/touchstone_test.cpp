// The Touchstone reader and writer on their own: every variant of the format read to the same
// impedances, one case for each fault a file can have, and a written file read back.
//
// The variants all describe one load, 30 + j40, 50 + j50 and 150 + j0 ohms at 100, 200 and
// 300 MHz. Against 50 ohms their reflection coefficients are j0.5, 0.2 + j0.4 and 0.5, worked by
// hand: (Z - 50) / (Z + 50). In magnitude and angle 0.5 at 90 degrees, 0.4472135954999579 at
// 63.43494882292201 degrees (atan2(0.4, 0.2)) and 0.5 at 0; in decibels 20 log10 of the
// magnitudes, -6.020599913279624 and -6.989700043360188.
#include "rf/touchstone.h"

#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rf::touchstone::FileError;
using rf::touchstone::Reader;

const std::vector<std::complex<double>> kLoad = {{30, 40}, {50, 50}, {150, 0}};
const std::vector<double> kFreqHz = {100e6, 200e6, 300e6};

struct Variant {
  const char* what;
  const char* name;
  const char* text;
};

// Two-port files: Z11 = Z + 25, Z12 = Z21 = Z22 = 50 ohms, so that port 1 with port 2 ended in
// 50 ohms shows Z11 - 50 * 50 / (50 + 50) = Z. Admittances: Y = 1 / Z.
const Variant kVariants[] = {
    {"S RI MHz", "a.s1p", "# MHz S RI R 50\n100 0 0.5\n200 0.2 0.4\n300 0.5 0\n"},
    {"S MA GHz, defaults for the rest",
     "a.s1p",
     "# GHz\n0.1 0.5 90\n0.2 0.4472135954999579 63.43494882292201\n0.3 0.5 0\n"},
    {"S DB kHz",
     "a.s1p",
     "# kHz S DB R 50\n100000 -6.020599913279624 90\n200000 -6.989700043360188 63.43494882292201\n"
     "300000 -6.020599913279624 0\n"},
    {"S RI Hz, lower case, options in another order",
     "a.s1p",
     "# ri r 50 hz s\n100e6 0 0.5\n2E8 0.2 0.4\n3.0e+8 0.5 0\n"},
    {"Z RI, version 1 normalised to R",
     "a.s1p",
     "# MHz Z RI R 50\n100 0.6 0.8\n200 1 1\n300 3 0\n"},
    {"Z RI, version 1 normalised to R 25",
     "a.s1p",
     "# MHz Z RI R 25\n100 1.2 1.6\n200 2 2\n300 6 0\n"},
    {"Z MA, version 1",
     "a.s1p",
     "# MHz Z MA R 50\n100 1 53.13010235415598\n200 1.4142135623730951 45\n300 3 0\n"},
    {"Y RI, version 1 normalised to R",
     "a.s1p",
     "# MHz Y RI R 50\n100 0.6 -0.8\n200 0.5 -0.5\n300 0.3333333333333333 0\n"},
    {"comments and blank lines everywhere",
     "a.s1p",
     "! measured on the bench\n\n!another\n# MHz S RI R 50 ! the options\n  ! indented\n"
     "100 0 0.5 ! first\n\n200\t0.2\t0.4\n! between\n300 0.5 0\n! end\n"},
    {"continuation lines", "a.s1p", "# MHz S RI R 50\n100\n0 0.5\n200 0.2\n0.4\n300 0.5 0\n"},
    {"CR LF line ends", "a.s1p", "# MHz S RI R 50\r\n100 0 0.5\r\n200 0.2 0.4\r\n300 0.5 0\r\n"},
    {"CR line ends only (an old Mac)",
     "a.s1p",
     "! x\r# MHz S RI R 50\r100 0 0.5\r\r200 0.2 0.4\r300 0.5 0"},
    {"a UTF-8 byte-order mark first",
     "a.s1p",
     "\xEF\xBB\xBF# MHz S RI R 50\n100 0 0.5\n200 0.2 0.4\n300 0.5 0\n"},
    {"a DOS end-of-file byte last",
     "a.s1p",
     "# MHz S RI R 50\r\n100 0 0.5\r\n200 0.2 0.4\r\n300 0.5 0\r\n\x1A"},
    {"a DOS end-of-file byte right after the last number",
     "a.s1p",
     "# MHz S RI R 50\n100 0 0.5\n200 0.2 0.4\n300 0.5 0\x1A"},
    {"version 2, Z in ohms",
     "a.ts",
     "[Version] 2.0\n# MHz Z RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 3\n"
     "[Network Data]\n100 30 40\n200 50 50\n300 150 0\n[End]\n"},
    {"version 2, Y in siemens, [Reference] on its own line",
     "a.ts",
     "[Version] 2.0\n# MHz Y RI R 75\n[Number of Ports] 1\n[Reference]\n50\n"
     "[Begin Information]\nanything\n[End Information]\n[Network Data]\n"
     "100 0.012 -0.016\n200 0.01 -0.01\n300 0.006666666666666667 0\n[End]\n"},
    {"two-port S, version 1 (S11 first)",
     "a.s2p",
     "# MHz S RI R 50\n100 0 0.5 0.9 0 0.9 0 0.1 0.1\n200 0.2 0.4 0.8 0 0.8 0 0.1 0\n"
     "300 0.5 0 0.7 0 0.7 0 0 0.2\n"},
    {"two-port Z, version 1, with its noise block",
     "a.s2p",
     "# MHz Z RI R 50\n100 1.1 0.8 1 0 1 0 1 0\n200 1.5 1 1 0 1 0 1 0\n300 3.5 0 1 0 1 0 1 0\n"
     "! noise parameters\n100 1.5 0.3 45 0.2\n300 1.8 0.2 40 0.25\n"},
    {"two-port Z, version 2, 21_12, continued lines",
     "a.ts",
     "[Version] 2.0\n# MHz Z RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n"
     "[Number of Frequencies] 3\n[Reference] 50 50\n[Network Data]\n"
     "100 55 40 50 0\n50 0 50 0\n200 75 50 50 0\n50 0 50 0\n300 175 0 50 0\n50 0 50 0\n"
     "[Noise Data]\n100 1.5 0.3 45 10\n[End]\n"},
    {"two-port Y, version 2, lower matrix",
     "a.ts",
     // Y21 = 0.01 and Y22 = 0.03 siemens, so that Y21^2 / (Y22 + 1/50) = 0.002 and
     // Y11 = 1/Z + 0.002.
     "[Version] 2.0\n# MHz Y RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
     "[Matrix Format] Lower\n[Network Data]\n100 0.014 -0.016 0.01 0 0.03 0\n"
     "200 0.012 -0.01 0.01 0 0.03 0\n300 0.008666666666666667 0 0.01 0 0.03 0\n[End]\n"},
};

std::vector<rf::touchstone::Sample> read_all(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  Reader reader(in, name);
  std::vector<rf::touchstone::Sample> samples;
  while (auto s = reader.next()) samples.push_back(*s);
  return samples;
}

TEST(TouchstoneReader, EveryVariantReadsToTheSameLoad) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.what);
    std::vector<rf::touchstone::Sample> samples;
    ASSERT_NO_THROW(samples = read_all(v.text, v.name));
    ASSERT_EQ(samples.size(), kLoad.size());
    for (size_t i = 0; i < kLoad.size(); ++i) {
      EXPECT_NEAR(samples[i].freq_hz, kFreqHz[i], 1e-6);
      EXPECT_NEAR(samples[i].z_ohms.real(), kLoad[i].real(), 1e-9 * std::abs(kLoad[i]));
      EXPECT_NEAR(samples[i].z_ohms.imag(), kLoad[i].imag(), 1e-9 * std::abs(kLoad[i]));
    }
  }
}

TEST(TouchstoneReader, TellsTheLineOfEachFrequencyAndItsReflectionCoefficient) {
  const auto samples = read_all(kVariants[8].text, "a.s1p");  // comments and blank lines
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0].line, 6);
  EXPECT_EQ(samples[1].line, 8);
  EXPECT_EQ(samples[2].line, 10);
  EXPECT_NEAR(samples[1].gamma.real(), 0.2, 1e-12);
  EXPECT_NEAR(samples[1].gamma.imag(), 0.4, 1e-12);
  // An open has reflection coefficient 1 and no finite impedance.
  const auto open = read_all("# MHz S RI R 50\n100 1 0\n", "a.s1p");
  EXPECT_FALSE(std::isfinite(open[0].z_ohms.real()));
}

struct Fault {
  const char* what;
  const char* name;
  const char* text;
  int line;
  const char* message;  // a part of the message
};

const Fault kFaults[] = {
    {"unknown option",
     "a.s1p",
     "! x\n# MHz S RI R 50 XYZ\n100 0 0.5\n",
     2,
     "unknown option 'XYZ' in the option line"},
    {"parameter not read", "a.s1p", "# MHz H RI R 50\n100 0 0.5\n", 1, "parameter H is not read"},
    {"reference not positive",
     "a.s1p",
     "# MHz S RI R 0\n100 0 0.5\n",
     1,
     "reference resistance must be above 0"},
    {"too many numbers",
     "a.s1p",
     "# MHz S RI R 50\n100 0 0.5\n200 0.2 0.4 7\n",
     3,
     "4 numbers: a one-port line has 3"},
    {"a continuation too long",
     "a.s1p",
     "# MHz S RI R 50\n100 0\n0.5 200\n",
     3,
     "needs only 1 more"},
    {"a frequency left unfinished",
     "a.s1p",
     "# MHz S RI R 50\n100 0 0.5\n200 0.2\n",
     3,
     "data end after 2 of its 3 numbers"},
    {"first line neither one- nor two-port",
     "a.txt",
     "# MHz S RI R 50\n100 0 0.5 1 1\n",
     2,
     "5 numbers"},
    {"not a number",
     "a.s1p",
     "# MHz S RI R 50\n100 0 0.5\n200 0.2 O.4\n",
     3,
     "'O.4' is not a number"},
    {"not a finite number", "a.s1p", "# MHz S RI R 50\n100 nan 0.5\n", 2, "'nan' is not a number"},
    {"no data", "a.s1p", "! only words\n# MHz S RI R 50\n", 2, "no network data"},
    {"an empty file", "a.s1p", "", 1, "no option line"},
    {"no option line", "a.s1p", "100 0 0.5\n", 1, "data before the option line"},
    {"three ports by name", "a.s3p", "# MHz S RI R 50\n", 1, "3 ports"},
    {"four ports by keyword",
     "a.ts",
     "[Version] 2.0\n# MHz S RI R 50\n[Number of Ports] 4\n",
     3,
     "4 ports: only one- and two-port files are read"},
    {"frequency falling",
     "a.s1p",
     "# MHz S RI R 50\n100 0 0.5\n300 0.5 0\n200 0.2 0.4\n",
     4,
     "does not increase on the 300 MHz of line 3"},
    {"frequency beyond any number",
     "a.s1p",
     "# GHz S RI R 50\n1e300 0 0.5\n",
     2,
     "the frequency 1e300 is too large"},
    {"frequency repeated",
     "a.s1p",
     "# MHz S RI R 50\n100 0 0.5\n100 0.2 0.4\n",
     3,
     "does not increase"},
    {"unknown keyword", "a.ts", "[Version] 2.0\n[Colour] blue\n", 2, "unknown keyword [Colour]"},
    {"frequencies miscounted",
     "a.ts",
     "[Version] 2.0\n# MHz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 2\n"
     "[Network Data]\n100 0 0.5\n[End]\n",
     7,
     "1 frequencies, but [Number of Frequencies] says 2"},
};

// The file is refused on the fault's line, with its words.
void expect_refused(const Fault& f) {
  SCOPED_TRACE(f.what);
  try {
    read_all(f.text, f.name);
    ADD_FAILURE() << "no fault found";
  } catch (const FileError& e) {
    EXPECT_EQ(e.line(), f.line);
    EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
  }
}

TEST(TouchstoneReader, RefusesEachFaultWithItsLine) {
  for (const auto& f : kFaults) expect_refused(f);
}

// Lines end at LF, CR LF or a lone CR alike; a byte-order mark counts only before the first line,
// a Ctrl-Z only as the last byte.
TEST(TouchstoneReader, CountsLinesOverEveryKindOfLineEnd) {
  const auto samples =
      read_all("! a\r\n! b\r! c\n# MHz S RI R 50\r100 0 0.5\r\n\r200 0 0.5\n", "a.s1p");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].line, 5);
  EXPECT_EQ(samples[1].line, 7);
  const Fault later[] = {
      {"a byte-order mark on a later line",
       "a.s1p",
       "# MHz S RI R 50\n\xEF\xBB\xBF"
       "100 0 0.5\n",
       2,
       "is not a number"},
      {"a Ctrl-Z before the end",
       "a.s1p",
       "# MHz S RI R 50\n100 0 0.5\x1A\n",
       2,
       "is not a number"},
  };
  for (const auto& f : later) expect_refused(f);
}

// Lines are counted in 64 bits: a file read on past 2^31 lines names its lines as they are (a
// 32-bit count would say line -2147483643). The count starts near the limit, as reading two
// billion lines would take the suite's whole time.
TEST(TouchstoneReader, CountsLinesPastTwoToTheThirtyFirst) {
  const long long before = (1LL << 31) - 3;
  std::istringstream in("! x\n# MHz S RI R 50\n100 0 0.5\n\n\n200 0 0.5\n150 0 0\n");
  rf::touchstone::Reader reader(in, "a.s1p", before);
  EXPECT_EQ(reader.next()->line, before + 3);
  EXPECT_EQ(reader.next()->line, 2147483651LL);  // 2^31 + 3: beyond any int
  try {
    reader.next();
    ADD_FAILURE() << "no fault found";
  } catch (const FileError& e) {
    EXPECT_EQ(e.line(), 2147483652LL);
    EXPECT_NE(std::string(e.what()).find("of line 2147483651"), std::string::npos) << e.what();
  }
}

// A line far too long for any Touchstone file is refused rather than held in memory whole.
TEST(TouchstoneReader, RefusesALineWithoutEnd) {
  const std::string text = "# MHz S RI R 50\n100 0 0.5 " + std::string(100000, '0') + "\n";
  try {
    read_all(text, "a.s1p");
    ADD_FAILURE() << "no fault found";
  } catch (const FileError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(std::string(e.what()).find("longer than"), std::string::npos);
  }
}

// Frequencies sorted, S against z0 in real and imaginary parts, read back to the same
// impedances; the comments come first, each behind "! ".
TEST(TouchstoneWriter, WritesSParametersThatReadBackToTheImpedances) {
  const std::string text = rf::touchstone::write_one_port(
      {"FIRST LINE", "SECOND"}, 50.0f, {{300, 150, 0}, {100, 30, 40}, {200, 50, 50}});
  EXPECT_EQ(text.substr(0, 30), "! FIRST LINE\n! SECOND\n# MHZ S ");
  EXPECT_NE(text.find("# MHZ S RI R 50\n100 0 0.5\n200 0.2 0.4\n300 0.5 0\n"), std::string::npos)
      << text;
  const auto samples = read_all(text, "m.s1p");
  ASSERT_EQ(samples.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(samples[i].z_ohms - kLoad[i]), 0, 1e-9);
}

// A file's frequencies rise strictly from 0: the design's others are named, not written, and the
// file reads back.
TEST(TouchstoneWriter, LeavesOutAFrequencyBelowZeroOrGivenTwice) {
  const std::string text = rf::touchstone::write_one_port(
      {}, 50.0f, {{200, 50, 50}, {-5, 10, 0}, {100, 30, 40}, {200, 75, 0}, {0, 50, 0}});
  EXPECT_NE(text.find("! -5 MHZ (10, 0 OHMS) LEFT OUT: BELOW 0\n"
                      "! 200 MHZ (75, 0 OHMS) LEFT OUT: A FREQUENCY GIVEN TWICE\n"
                      "# MHZ S RI R 50\n0 0 0\n100 0 0.5\n200 0.2 0.4\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(read_all(text, "m.s1p").size(), 3u);
}

// With no positive z0 there is no reflection coefficient to write: Z against 50 ohms, said so.
TEST(TouchstoneWriter, WritesZParametersWhenZ0IsNotPositive) {
  for (const float z0 : {0.0f, -50.0f}) {
    const std::string text = rf::touchstone::write_one_port({}, z0, {{100, 30, 40}});
    EXPECT_NE(text.find("Z PARAMETERS AGAINST 50 OHMS"), std::string::npos);
    EXPECT_NE(text.find("# MHZ Z RI R 50\n100 0.6 0.8\n"), std::string::npos) << text;
    const auto samples = read_all(text, "m.s1p");
    EXPECT_NEAR(std::abs(samples[0].z_ohms - kLoad[0]), 0, 1e-9);
  }
  // A z0 of 0.1 ohm names itself as typed.
  EXPECT_NE(rf::touchstone::write_one_port({}, 0.1f, {{14.2f, 0.1f, 0}})
                .find("# MHZ S RI R 0.1\n14.2 0 0\n"),
            std::string::npos);
  // An impedance of -z0 has an infinite reflection coefficient: Z parameters too.
  const std::string text = rf::touchstone::write_one_port({}, 50.0f, {{100, -50, 0}});
  EXPECT_NE(text.find("# MHZ Z RI R 50\n100 -1 0\n"), std::string::npos) << text;
}

// A frequency a file gave keeps its own digits (144.123456789, not the single's 144.12346); the
// design's singles are written as typed.
TEST(TouchstoneWriter, AFileFrequencyKeepsItsDigits) {
  const std::string text =
      rf::touchstone::write_one_port({}, 50.0f, {{144.123456789, 50, 0, false}, {14.2f, 50, 0}});
  EXPECT_NE(text.find("# MHZ S RI R 50\n14.2 0 0\n144.123456789 0 0\n"), std::string::npos) << text;
}

// The two-port: S11, S21, S12, S22 on a line in rising frequency, as the format orders them; a
// frequency below 0 or given twice left out and named; port 1 reads back as S11.
TEST(TouchstoneWriter, WritesATwoPortInTheFormatsOrder) {
  using rf::touchstone::WrittenTwoPort;
  const WrittenTwoPort thru{100, {0, 1, 1, 0}};
  const WrittenTwoPort half{50, {{0.5L, -0.25L}, 0.75L, 0.5L, {0, 0.125L}}};
  const WrittenTwoPort below{-1, {0, 1, 1, 0}};
  const std::string text =
      rf::touchstone::write_two_port({"A NETWORK"}, 75.0f, {thru, half, below, thru});
  EXPECT_EQ(text,
            "! A NETWORK\n"
            "! -1 MHZ LEFT OUT: BELOW 0\n"
            "! 100 MHZ LEFT OUT: A FREQUENCY GIVEN TWICE\n"
            "# MHZ S RI R 75\n"
            "50 0.5 -0.25 0.75 0 0.5 0 0 0.125\n"
            "100 0 0 1 0 1 0 0 0\n");
  const auto samples = read_all(text, "n.s2p");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_NEAR(std::abs(samples[0].gamma - std::complex<double>(0.5, -0.25)), 0, 1e-12);
}

}  // namespace
