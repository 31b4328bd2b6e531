// The matched network kept as a Touchstone file: what is written after the load entry and after
// every keep, and a write that fails.
#include "zdesign/network_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/devices/output_file.h"
#include "rf/touchstone.h"
#include "tests/support/session.h"
#include "zdesign/program.h"

namespace {

struct Kept {
  std::vector<std::string> files;  // every file handed over, in order
  int fail_from = 1000;            // the write from which on every write fails
};

zdesign::ProgramSettings keeping(Kept& kept) {
  zdesign::ProgramSettings s;
  s.program = "zdesign 9.9";
  s.touchstone.path = "matched.s1p";
  s.now = [] { return std::string("2026-12-20 10:00:00 UTC"); };
  s.touchstone.write = [&kept](const std::string& bytes) -> std::string {
    if (static_cast<int>(kept.files.size()) >= kept.fail_from) return "No space left on device";
    kept.files.push_back(bytes);
    return "";
  };
  return s;
}

// The 14 MHz L network of the examples: 12.5 ohms, a series inductor of 0.2461 uH (kept), a
// series capacitor of 1 pF (discarded), a shunt capacitor of 393.8 pF (kept).
const std::string kDesign =
    "1\n50\n1\n14\n12.5,0\nY\nN\n2\n0.2461\n1\n1\n1\n3\n6\n393.8\n1\n14\nN\n";

session::Result run(const zdesign::ProgramSettings& s, const std::string& keys) {
  return session::run([&s](basrt::Console& c) { zdesign::run_program_with(c, s); }, keys);
}

TEST(NetworkFile, IsWrittenAfterTheLoadEntryAndAfterEveryKeep) {
  Kept kept;
  const auto r = run(keeping(kept), kDesign);
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(kept.files.size(), 3u);
  EXPECT_EQ(kept.files[0],
            "! zdesign 9.9: THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH DESIGN "
            "FREQUENCY\n"
            "! CHARACTERISTIC IMPEDANCE 50 OHMS\n"
            "! NO SECTIONS KEPT YET: THE LOAD ITSELF\n"
            "! WRITTEN 2026-12-20 10:00:00 UTC\n"
            "# MHZ S RI R 50\n"
            "14 -0.6 0\n");
  const std::string& last = kept.files[2];
  EXPECT_NE(last.find("! SECTIONS KEPT, FROM THE LOAD OUTWARD:\n"
                      "!    2 SERIES L: 0.2461 UH\n"
                      "!    6 SHUNT  C: 393.8 PF\n"),
            std::string::npos)
      << last;
  // The matched load reads back as the last table showed it: about 50 + j0.
  std::istringstream in(last);
  rf::touchstone::Reader reader(in, "matched.s1p");
  const auto sample = reader.next();
  ASSERT_TRUE(sample);
  EXPECT_NEAR(sample->freq_hz, 14e6, 1e-3);
  EXPECT_NEAR(sample->z_ohms.real(), 50.0, 0.05);
  EXPECT_NEAR(sample->z_ohms.imag(), 0.0, 0.05);
}

TEST(NetworkFile, NamesEverySectionInTheWordsOfTheMenu) {
  struct Case {
    const char* keys;  // the section's choice and answers
    const char* words;
  };
  const Case cases[] = {
      {"3\n100\n1.5\n", " 3 SERIES TUNED (SERIES L-C): 100 PF, 1.5 UH"},
      {"5\n50\n0.66\n100\n", " 5 SERIES TRANSMISSION LINE: 50 OHMS, VELOCITY FACTOR 0.66, 100 IN"},
      {"10\n50\n0.66\n12\ns\n",
       "10 SHUNT  TRANSMISSION LINE: 50 OHMS, VELOCITY FACTOR 0.66, 12 IN, SHORTED STUB"},
      {"10\n50\n1\n12\no\n",
       "10 SHUNT  TRANSMISSION LINE: 50 OHMS, VELOCITY FACTOR 1, 12 IN, OPEN STUB"},
      {"11\nd\n3\n", "11 TRANSFORMER: STEP DOWN, RATIO 3"},
      // The ratio as typed, not the reciprocal of its stored reciprocal (3.9739997).
      {"11\nD\n3.974\n", "11 TRANSFORMER: STEP DOWN, RATIO 3.974"},
      {"11\nU\n4\n", "11 TRANSFORMER: STEP UP, RATIO 4"},
      {"13\n-10\n", "13 SHUNT  R: -10 OHMS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Kept kept;
    const auto r =
        run(keeping(kept), std::string("1\n50\n1\n14\n12.5,0\nY\nN\n") + c.keys + "1\n14\nN\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(kept.files.size(), 2u);
    EXPECT_NE(kept.files[1].find(std::string("!   ") + c.words + "\n"), std::string::npos)
        << kept.files[1];
  }
}

// A write that fails ends the program at once, like a printer fault, with its own status; the
// message names the file and the fault.
TEST(NetworkFile, AFailedWriteEndsTheProgramWithStatus4) {
  Kept kept;
  kept.fail_from = 1;
  const auto r = run(keeping(kept), kDesign);
  EXPECT_EQ(r.status, basrt::kExitDeviceFault);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.errors,
            "program: cannot write Touchstone file 'matched.s1p': No space left on device; its "
            "previous version is kept\n");
  EXPECT_EQ(kept.files.size(), 1u);
  // It ended right after the keep: the table of the kept section is the last screen.
  EXPECT_EQ(session::row(r.final_text, 1), "ADD SERIES INDUCTOR");
}

TEST(NetworkFile, ReplacesTheFileWholeAndTellsAFailure) {
  const std::string dir = ::testing::TempDir() + "network_file_test";
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string path = dir + "/m.s1p";
  EXPECT_EQ(basrt::replace_output_file(path, "first\n"), "");
  EXPECT_EQ(basrt::replace_output_file(path, "second\n"), "");
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "second\n");
  EXPECT_NE(basrt::replace_output_file(dir + "/no-such-folder/m.s1p", "x"), "");
}

}  // namespace
