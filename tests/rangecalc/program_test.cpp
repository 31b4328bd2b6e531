// The rangecalc executable under the scripted front-end: typed answers on standard input, the
// screens recorded with --record, the printer bytes in the --printer file, the exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/rangecalc/script.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"

namespace {

TEST(Program, RunsAScriptedCalculationPrintsAndQuits) {
  const std::string dir = subprocess::make_temp_dir();
  rangecalc_test::Calculation k;
  k.sens = "-110";
  const subprocess::Outcome out = subprocess::run(
      {RANGECALC_PROGRAM, "--record", dir + "/rec", "--printer", dir + "/paper.prn"},
      rangecalc_test::start_keys(k) + "P\nQ\n");
  EXPECT_EQ(out.status, 0) << out.err;
  // Colour prompt, units, title, band, frequency, power, sensitivity, three gains and losses,
  // two heights: the result screen is the 13th wait.
  const std::string result = subprocess::read_file(dir + "/rec/000013-line.txt");
  EXPECT_EQ(session::row(result, 1), "VHF PROPAGATION:  FREQ = 125.000 MHZ");
  EXPECT_EQ(session::row(result, 17), "MAXIMUM EXPECTED RANGE:    20 MILES");
  EXPECT_EQ(session::row(result, 24), "YOUR CHOICE?");
  const std::string paper = subprocess::read_file(dir + "/paper.prn");
  const auto lines = session::printer_lines(paper);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[3], "       TITLE:  TEST LINK");
  EXPECT_EQ(lines[23], std::string(30, ' ') + "   18 (NAUT MI)");
  // "Q" leaves the screen as it was; standard output gets that last screen.
  EXPECT_EQ(session::row(out.out, 21), "YOUR CHOICE? Q");
}

TEST(Program, InputEndingInTheDialogEndsWithStatus3) {
  const subprocess::Outcome out = subprocess::run({RANGECALC_PROGRAM}, "\nN\nTITLE\n");
  EXPECT_EQ(out.status, 3);
  EXPECT_NE(out.err.find("rangecalc: input ended"), std::string::npos) << out.err;
}

}  // namespace
