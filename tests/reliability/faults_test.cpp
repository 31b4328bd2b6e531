// Fault injection through the real programs: a printer that is full, that nobody reads, whose
// reader goes away, that cannot be opened, or whose file reaches its size limit; and standard input
// closing while the program waits in a line, in a key wait and in a pause. Every fault ends with
// its report and status, nothing printed before it is lost, and nothing hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/devices/file_printer.h"
#include "common/printer.h"
#include "fuzz/checks/session_check.h"
#include "tests/reliability/programs.h"
#include "tests/support/subprocess.h"

namespace {

using reliability::Program;

using reliability::binary;
using reliability::kRangecalcPrints;
using reliability::kZdesignPrints;
using reliability::printed_by;

std::string report(int error_number) {
  return reliability::fault_report(error_number);
}

// --- printer faults through the command line -----------------------------------------------------

TEST(PrinterFaults, FullDeviceAndUnwritablePathsAreReportedWithStatus1) {
  const std::string dir = subprocess::make_temp_dir();
  ::mkdir((dir + "/a-directory").c_str(), 0755);
  struct Case {
    std::string path;
    int error_number;
  };
  const Case cases[] = {
      {"/dev/full", 27}, {dir + "/missing/printer.prn", 57}, {dir + "/a-directory", 57}};
  for (const Program p : {Program::kZdesign, Program::kRangecalc}) {
    const std::string keys = p == Program::kZdesign ? kZdesignPrints : kRangecalcPrints;
    for (const Case& c : cases) {
      const auto run = subprocess::run({binary(p), "--printer", c.path}, keys + "more\n", dir);
      EXPECT_EQ(run.status, 1) << c.path << "\n" << run.out << run.err;
      EXPECT_NE(run.out.find(report(c.error_number)), std::string::npos) << c.path << "\n"
                                                                         << run.out;
    }
  }
}

// The file may grow only so far (as on a full disk whose owner set a limit): what fitted stays,
// byte for byte, and the program reports the fault instead of being killed by SIGXFSZ.
TEST(PrinterFaults, AFileAtItsSizeLimitKeepsWhatWasPrintedBefore) {
  const std::string dir = subprocess::make_temp_dir();
  // Printing the iteration again and again passes the 2 x 512 bytes the limit allows.
  const std::string keys = kZdesignPrints + "1\n100\n2\n2\n2\n2\n";
  const std::string expected = printed_by(Program::kZdesign, keys);
  const auto run = subprocess::run(
      {"/bin/sh", "-c", "ulimit -f 2; exec \"$0\" --printer printer.prn", ZDESIGN_PROGRAM},
      keys,
      dir);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find(report(57)), std::string::npos) << run.out;
  const std::string kept = subprocess::read_file(dir + "/printer.prn");
  ASSERT_GT(kept.size(), 0u);
  ASSERT_LT(kept.size(), expected.size());
  EXPECT_EQ(kept, expected.substr(0, kept.size()));
}

// --- printer faults in-process, with a short stall time ------------------------------------------

std::string make_fifo(const std::string& dir) {
  const std::string path = dir + "/printer.fifo";
  EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
  return path;
}

TEST(PrinterFaults, AFifoNobodyReadsTimesOut) {
  for (const Program p : {Program::kZdesign, Program::kRangecalc}) {
    const std::string fifo = make_fifo(subprocess::make_temp_dir());
    auto printer = basrt::make_file_printer(fifo, 0.2);
    reliability::SessionOptions options;
    options.printer = printer.get();
    options.allow_printer_fault = true;
    const std::string keys = p == Program::kZdesign ? kZdesignPrints : kRangecalcPrints;
    const auto out = reliability::run_checked_session(p, keys + "more\n", options);
    EXPECT_EQ(out.failure, "");
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.last_screen.find(report(24)), std::string::npos) << out.last_screen;
  }
}

// The reader takes the first printout and goes away: the next printout is a fault (EPIPE, with
// SIGPIPE ignored as the programs ignore it), and the first printout arrived whole.
TEST(PrinterFaults, AReaderThatGoesAwayKeepsTheEarlierPrintout) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string fifo = make_fifo(subprocess::make_temp_dir());
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto printer = basrt::make_file_printer(fifo, 0.2);
  reliability::SessionOptions options;
  options.printer = printer.get();
  options.allow_printer_fault = true;
  std::string received;
  bool gone = false;
  options.on_wait = [&](size_t) {
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
      received.append(buf, static_cast<size_t>(n));
    if (!received.empty() && !gone) {
      ::close(reader);
      gone = true;
    }
  };
  const std::string first = printed_by(Program::kRangecalc, kRangecalcPrints);
  const auto out =
      reliability::run_checked_session(Program::kRangecalc, kRangecalcPrints + "P\nQ\n", options);
  if (!gone) ::close(reader);
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.last_screen.find(report(57)), std::string::npos) << out.last_screen;
  EXPECT_EQ(received, first);
}

// The reader is there but takes nothing more: once the pipe is full, the printer stalls and the
// fault comes after the stall time; every byte that went in before is there for the reader.
TEST(PrinterFaults, AReaderThatStopsReadingTimesOutAndKeepsWhatWentIn) {
  const std::string fifo = make_fifo(subprocess::make_temp_dir());
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);  // the smallest pipe, so it fills soon
  auto printer = basrt::make_file_printer(fifo, 0.2);
  reliability::SessionOptions options;
  options.printer = printer.get();
  options.allow_printer_fault = true;
  std::string keys = kRangecalcPrints;
  for (int i = 0; i < 20; ++i) keys += "P\n";
  const std::string all = printed_by(Program::kRangecalc, keys);
  ASSERT_GT(all.size(), 8192u);
  const auto out = reliability::run_checked_session(Program::kRangecalc, keys, options);
  std::string received;
  char buf[4096];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) {
    received.append(buf, static_cast<size_t>(n));
  }
  ::close(reader);
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.last_screen.find(report(24)), std::string::npos) << out.last_screen;
  ASSERT_GT(received.size(), 2048u);  // whole lines up to a full pipe
  EXPECT_LT(received.size(), all.size());
  EXPECT_EQ(received, all.substr(0, received.size()));
}

// --- standard input closing while the program waits ----------------------------------------------

struct LateEnd {
  int status = -1;
  std::string out;
  std::string err;
  std::string printed;
};

// Runs a program with `keys` on a pipe that is closed only `delay` later, so that the program is
// blocked in its wait when its input ends. Output goes to files; a run that does not end within
// ten seconds is killed and reported as status -1.
// `between` runs after the keys are written, before the input closes.
LateEnd run_closing_late(std::vector<std::string> argv, const std::string& keys,
                         std::chrono::milliseconds delay, std::string printer = "",
                         const std::function<void(int)>& between = {}) {
  const std::string dir = subprocess::make_temp_dir();
  if (printer.empty()) printer = dir + "/printer.prn";
  argv.insert(argv.begin() + 1, {"--printer", printer});
  int in[2];
  EXPECT_EQ(::pipe(in), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    const int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  EXPECT_EQ(::write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  if (between) between(in[1]);
  std::this_thread::sleep_for(delay);
  ::close(in[1]);
  LateEnd result;
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = subprocess::read_file(dir + "/out");
  result.err = subprocess::read_file(dir + "/err");
  // A FIFO as printer is the caller's to read: opening it here would wait for a writer.
  if (printer == dir + "/printer.prn") result.printed = subprocess::read_file(printer);
  return result;
}

constexpr std::chrono::milliseconds kLate{300};

TEST(InputEnds, InTheMiddleOfALineWithWhatWasPrintedKept) {
  // rangecalc has printed its report and is half-way through the next gains.
  const std::string keys = kRangecalcPrints + "G\n1";
  const auto run = run_closing_late({RANGECALC_PROGRAM}, keys, kLate);
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  EXPECT_EQ(run.err, "rangecalc: input ended\n");
  EXPECT_NE(run.out.find("GAIN OF LOWER ANTENNA (IN DBI)? 1"), std::string::npos) << run.out;
  EXPECT_EQ(run.printed, printed_by(Program::kRangecalc, kRangecalcPrints));

  const auto z = run_closing_late({ZDESIGN_PROGRAM}, "1\n50\n2\n10", kLate);
  EXPECT_EQ(z.status, 3) << z.out << z.err;
  EXPECT_EQ(z.err, "zdesign: input ended\n");
  EXPECT_NE(z.out.find("IN MHZ? 10"), std::string::npos) << z.out;
}

TEST(InputEnds, InAKeyWait) {
  // Calculate mode shows its values and waits for any key.
  const std::string keys = "1\n50\n1\n100\n25,10\nY\nN\n15\n1\n100\n50\n";
  const auto run = run_closing_late({ZDESIGN_PROGRAM}, keys, kLate);
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  EXPECT_EQ(run.err, "zdesign: input ended\n");
  EXPECT_NE(run.out.find("USE INDUCTANCE OF"), std::string::npos) << run.out;
}

// The keep choice pauses two seconds (in real time here); the input closes during the pause. The
// pause runs out, the dialog goes on to the section menu and ends there.
TEST(InputEnds, InAPause) {
  const std::string keys = "1\n50\n1\n100\n25,10\nY\nN\n1\n100\n1\n";
  const auto run = run_closing_late({ZDESIGN_PROGRAM, "--realtime"}, keys, kLate);
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  EXPECT_EQ(run.err, "zdesign: input ended\n");
  EXPECT_NE(run.out.find("CHOOSE TYPE OF MATCHING SECTION"), std::string::npos) << run.out;
}

// The printer's reader takes the first report and goes away while the program waits; the second
// report meets no reader (EPIPE): the program reports the fault instead of dying of SIGPIPE.
TEST(PrinterFaults, AReaderThatLeavesIsAFaultNotASilentEnd) {
  const std::string fifo = make_fifo(subprocess::make_temp_dir());
  // Not inherited: the program must not hold a reader of its own printer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string first = printed_by(Program::kRangecalc, kRangecalcPrints);
  std::string received;
  const auto run =
      run_closing_late({RANGECALC_PROGRAM}, kRangecalcPrints, kLate, fifo, [&](int keys_fd) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (received.size() < first.size() && std::chrono::steady_clock::now() < deadline) {
          char buf[4096];
          const ssize_t n = ::read(reader, buf, sizeof buf);
          if (n > 0) received.append(buf, static_cast<size_t>(n));
          if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(reader);
        const std::string more = "P\nQ\n";
        EXPECT_EQ(::write(keys_fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
      });
  EXPECT_EQ(received, first);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find(report(57)), std::string::npos) << run.out;
}

// --- line ends of a scripted keyboard ------------------------------------------------------------

// A file of the record directory once it has appeared ("" when it does not within ten seconds).
std::string awaited_file(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::access(path.c_str(), F_OK) == 0) return subprocess::read_file(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "";
}

struct TypedStep {
  std::string bytes;  // written to the program's input, which stays open afterwards
  const char* file;   // the record file that must appear then
  const char* shows;  // and a text it holds
};

struct LineEndCase {
  const char* what;
  std::vector<TypedStep> steps;
};

// A CR that is the last byte the keyboard has so far is Enter at once, without waiting for the
// byte after it; a LF that follows it later belongs to the same Enter.
TEST(InputLineEnds, ALoneCrActsAtOnceAndItsLfMakesNoSecondEnter) {
  const LineEndCase cases[] = {
      {"a lone CR, the last byte so far",
       {{"1\r", "000002-line.txt", "WHAT IS THE CHARACTERISTIC IMPEDANCE (IN OHMS)?\n"}}},
      {"its LF arriving later",
       {{"1\r", "000002-line.txt", "(IN OHMS)?\n"},
        {"\n50\r", "000003-line.txt", "(IN OHMS)? 50\n"}}},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string record = subprocess::make_temp_dir();
    const auto run = run_closing_late(
        {ZDESIGN_PROGRAM, "--record", record},
        "",
        std::chrono::milliseconds(0),
        "",
        [&](int keys_fd) {
          for (const TypedStep& step : c.steps) {
            ASSERT_EQ(::write(keys_fd, step.bytes.data(), step.bytes.size()),
                      static_cast<ssize_t>(step.bytes.size()));
            const std::string screen = awaited_file(record + "/" + step.file);
            EXPECT_NE(screen.find(step.shows), std::string::npos) << step.file << "\n" << screen;
          }
        });
    EXPECT_EQ(run.status, 3) << run.err;
  }
}

}  // namespace
