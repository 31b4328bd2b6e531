// The command line and the scripted front-end from outside: options, --record files, the
// printer file, the last screen on standard output and the exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

const std::string kDemo = DEMO_PROGRAM;

subprocess::Outcome demo(std::vector<std::string> args, const std::string& input,
                         const std::string& cwd = "") {
  // The program's path goes first, as the argument list is the whole command. `args` is a copy, so
  // callers' lists stay as they were.
  args.insert(args.begin(), kDemo);
  return subprocess::run(args, input, cwd);
}

using subprocess::list_dir;

// The first `n` lines of a screen text.
std::string first_lines(const std::string& text, int n) {
  size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) at = text.find('\n', at + 1);
  // The last line end is kept in the result. A text with fewer than `n` line ends comes back
  // whole.
  return text.substr(0, at == std::string::npos ? text.size() : at + 1);
}

TEST(CommandLine, AWholeScriptedRunEndsWithStatus0AndTheLastScreen) {
  const std::string dir = subprocess::make_temp_dir();
  // "ADA\n" answers the question and "x" is the key waited for. Running in a new directory makes
  // demo.prn land there, apart from other tests.
  const auto r = demo({}, "ADA\nx", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(first_lines(r.out, 4), "WHAT IS YOUR NAME? ADA\nHELLO, ADA\nPRESS ANY KEY\nGOOD-BY\n");
  // One line end for each of the 25 screen rows, blank ones included.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  EXPECT_EQ(subprocess::read_file(dir + "/demo.prn"), "NAME: ADA\r\n");
}

TEST(CommandLine, NothingPrintedCreatesNoPrinterFile) {
  const std::string dir = subprocess::make_temp_dir();
  // With no input the program ends at its first question, before it prints anything.
  EXPECT_EQ(demo({}, "", dir).status, 3);
  EXPECT_EQ(list_dir(dir), std::vector<std::string>{});
}

TEST(CommandLine, PrinterOptionAppendsToThePath) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string path = dir + "/paper.txt";
  EXPECT_EQ(demo({"--printer", path}, "ONE\nx").status, 0);
  // The second run uses the spelling with "=", and must add to the file the first run left.
  EXPECT_EQ(demo({"--printer=" + path}, "TWO\nx").status, 0);
  EXPECT_EQ(subprocess::read_file(path), "NAME: ONE\r\nNAME: TWO\r\n");
}

TEST(CommandLine, RecordWritesTheScreenAtEveryWait) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string rec = dir + "/rec";
  EXPECT_EQ(demo({"--record", rec}, "ADA\nx", dir).status, 0);
  EXPECT_EQ(list_dir(rec), (std::vector<std::string>{"000001-line.txt", "000002-key.txt"}));
  const std::string first = subprocess::read_file(rec + "/000001-line.txt");
  // The screen is written before the answer is taken, so the name is missing. The blank after the
  // question mark is dropped as a trailing blank, and the other 24 rows are empty lines.
  EXPECT_EQ(first, "WHAT IS YOUR NAME?\n" + std::string(24, '\n'));
  const std::string second = subprocess::read_file(rec + "/000002-key.txt");
  EXPECT_EQ(first_lines(second, 3), "WHAT IS YOUR NAME? ADA\nHELLO, ADA\nPRESS ANY KEY\n");
}

TEST(CommandLine, EndOfInputGivesStatus3AndOneLineAfterTheScreen) {
  const auto r = demo({}, "ADA\n");
  // The line is answered but the key is missing, so the input ends at the second wait.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "demo: input ended\n");
  EXPECT_EQ(first_lines(r.out, 3), "WHAT IS YOUR NAME? ADA\nHELLO, ADA\nPRESS ANY KEY\n");
}

TEST(CommandLine, TheInputEndedMessageComesAfterTheLastScreen) {
  // Both streams into one pipe, so that their order shows.
  const auto r = subprocess::run({"/bin/sh", "-c", "exec \"$0\" 2>&1", kDemo}, "ADA\n");
  // sh takes the argument after the script as $0, and exec puts the demo in the shell's place, so
  // this is the demo's own status.
  EXPECT_EQ(r.status, 3);
  const std::string message = "demo: input ended\n";
  // Must stop the test here if the output is too short, or the unsigned subtraction below would
  // wrap around.
  ASSERT_GE(r.out.size(), message.size());
  EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
  const std::string screen = r.out.substr(0, r.out.size() - message.size());
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
  EXPECT_EQ(first_lines(screen, 3), "WHAT IS YOUR NAME? ADA\nHELLO, ADA\nPRESS ANY KEY\n");
}

TEST(CommandLine, APrinterFaultIsReportedWithStatus1) {
  const auto r = demo({"--printer", "/dev/full"}, "ADA\nx");
  EXPECT_EQ(r.status, 1);
  // Cuts the third line out by dropping the length of the first two. The same length serves for
  // the second run below because "BOB" is as long as "ADA".
  const std::string third = first_lines(r.out, 3).substr(first_lines(r.out, 2).size());
  EXPECT_EQ(third.substr(0, 22), "Error 27  at pgm-ctr: ");
  EXPECT_EQ(third.back(), '\n');
  // The same statement gives the same location on every run.
  EXPECT_EQ(first_lines(demo({"--printer", "/dev/full"}, "BOB\nx").out, 3)
                .substr(first_lines(r.out, 2).size()),
            third);
}

TEST(CommandLine, BadCommandLinesGiveStatus2AndAUsageLine) {
  // An unknown option, an argument that belongs to no option, two options without their value, and
  // a value for an option that takes none.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"extra"}, {"--printer"}, {"--record"}, {"--realtime=yes"}};
  for (const auto& args : bad) {
    const auto r = demo(args, "");
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("usage: demo"), std::string::npos) << args[0];
    // The command line is refused before any screen is written.
    EXPECT_EQ(r.out, "") << args[0];
  }
}

TEST(CommandLine, HelpAndVersion) {
  const auto help = demo({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--printer PATH"), std::string::npos);
  EXPECT_NE(help.out.find("--record DIR"), std::string::npos);
  const auto version = demo({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  // Only the first line is compared whole, so the text after it may change as long as it still
  // names the licence.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "demo 1.0\n");
  EXPECT_NE(version.out.find("Licence: MIT"), std::string::npos) << version.out;
}

TEST(CommandLine, AnInternalFaultStillEndsCleanlyWithAMessage) {
  const auto r = demo({}, "CRASH\n");
  EXPECT_EQ(r.status, 70);
  EXPECT_EQ(r.err, "demo: internal error: asked to crash\n");
  // The last screen is still written after an internal fault, with the message kept apart on
  // standard error.
  EXPECT_EQ(first_lines(r.out, 1), "WHAT IS YOUR NAME? CRASH\n");
}

TEST(CommandLine, RealtimeOptionIsAccepted) {
  // Only that it is taken; how long the pause lasts is not a thing tests measure.
  EXPECT_EQ(demo({"--realtime", "--version"}, "").status, 0);
}

}  // namespace
