// The zdesign executable under the scripted front-end: typed answers on standard input, the
// screens recorded with --record, the printer bytes in the --printer file, the exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session.h"
#include "tests/support/subprocess.h"

namespace {

TEST(Program, RunsAScriptedDesignToItsGoodBy) {
  const std::string dir = subprocess::make_temp_dir();
  const subprocess::Outcome out =
      subprocess::run({ZDESIGN_PROGRAM, "--record", dir + "/rec", "--printer", dir + "/paper.prn"},
                      "1\n50\n1\n145\n50,-25\nY\nY\n14\nN\n");
  EXPECT_EQ(out.status, 0) << out.err;
  // Standard output is not a terminal: the last screen is written there.
  EXPECT_EQ(session::row(out.out, 12), std::string(33, ' ') + "GOOD-BY");
  const std::string review = subprocess::read_file(dir + "/rec/000006-line.txt");
  EXPECT_EQ(session::row(review, 6), "      145.000          50.000         -25.000");
  EXPECT_EQ(session::row(review, 18), "ARE YOU SATISFIED (Y=YES)?");
  const std::string paper = subprocess::read_file(dir + "/paper.prn");
  EXPECT_EQ(paper.substr(0, 4), "\x1B@\r\n");
  EXPECT_EQ(session::printer_lines(paper).size(), 1u + 8u + 2u);
}

TEST(Program, InputEndingInTheDialogEndsWithStatus3) {
  const subprocess::Outcome out = subprocess::run({ZDESIGN_PROGRAM}, "1\n50\n");
  EXPECT_EQ(out.status, 3);
  EXPECT_NE(out.err.find("zdesign: input ended"), std::string::npos) << out.err;
}

}  // namespace
