// The real programs on a pseudo-terminal, ended from outside while they wait for a line, sit in a
// pause and wait for a key: SIGTERM, SIGHUP and Ctrl-C each end them with their status and give
// the terminal back as it was (its modes, a visible cursor, the main screen).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/app/exit_status.h"
#include "tests/support/subprocess.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program on its own terminal; the test holds the master side and keeps the slave open, to read
// the terminal's modes after the program has gone.
class Terminal {
 public:
  explicit Terminal(std::vector<std::string> argv) {
    winsize size{25, 80, 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &before_);
    const std::string dir = subprocess::make_temp_dir();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
      ::close(master_);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  bool started() const { return pid_ > 0; }
  void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
  void signal(int signo) { ::kill(pid_, signo); }

  // Reads until the text shown, escape sequences left out, contains `word`; false when the
  // program ends or ten seconds pass first.
  bool shows(const std::string& word) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (plain().find(word) == std::string::npos) {
      if (Clock::now() > deadline || ended()) return false;
      drain(50);
    }
    return true;
  }

  // The exit status (128 + signal when killed), reading meanwhile; -1 when it does not end.
  int wait() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!ended()) {
      if (Clock::now() > deadline) return -1;
      drain(20);
    }
    while (drain(0)) {
    }
    return status_;
  }

  // The modes a shell cares about: unchanged from before the program started.
  bool modes_restored() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_lflag == before_.c_lflag && now.c_cc[VMIN] == before_.c_cc[VMIN] &&
           now.c_cc[VTIME] == before_.c_cc[VTIME];
  }

  // A private mode the program set (cursor hidden, alternate screen, ...) was set back after.
  bool mode_given_back(const std::string& mode, char set, char reset) const {
    const size_t last_set = output_.rfind("\x1b[?" + mode + set);
    if (last_set == std::string::npos) return true;
    const size_t last_reset = output_.rfind("\x1b[?" + mode + reset);
    return last_reset != std::string::npos && last_reset > last_set;
  }

  const std::string& output() const { return output_; }

  // Sets the terminal's size, which sends SIGWINCH to the program.
  void resize(unsigned short rows, unsigned short cols) {
    winsize size{rows, cols, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The bytes the program has handed to write() so far (its wchar), -1 once it has gone.
  long long written() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value) {
      if (key == "wchar:") return value;
    }
    return -1;
  }

  // The number of the system call the program waits in (-1 when it runs or has gone).
  long syscall() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    long number = -1;
    in >> number;
    return number;
  }

  // The exit status, without reading what the program writes; -1 when it does not end in time.
  int wait_without_reading(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!ended()) {
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

 private:
  // Reaps the program once it has ended, keeping its status.
  bool ended() {
    if (status_ >= 0) return true;
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return true;
  }

  bool drain(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  // The output without its escape sequences.
  std::string plain() const {
    std::string out;
    for (size_t i = 0; i < output_.size(); ++i) {
      if (output_[i] != '\x1b') {
        out.push_back(output_[i]);
        continue;
      }
      if (i + 1 < output_.size() && output_[i + 1] == '[') {
        i += 2;
        while (i < output_.size() && !(output_[i] >= 0x40 && output_[i] <= 0x7e)) ++i;
      } else {
        ++i;
      }
    }
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  termios before_{};
  std::string output_;
};

struct Situation {
  const char* name;
  const char* program;
  std::string keys;  // typed once the first question is there
  const char* word;  // shown when the program is in the situation
};

const Situation kSituations[] = {
    {"line input", ZDESIGN_PROGRAM, "", "CONFIGURATION"},
    {"line input", RANGECALC_PROGRAM, "", "BACKGROUND"},
    {"key wait", ZDESIGN_PROGRAM, "1\r50\r1\r100\r25,10\rY\rN\r15\r1\r100\r50\r", "INDUCTANCE"},
    {"pause", ZDESIGN_PROGRAM, "1\r50\r1\r100\r25,10\rY\rN\r1\r100\r1\r", "LISTED"},
};

const char* kFirstWord[] = {"CONFIGURATION", "BACKGROUND"};

struct Ending {
  const char* name;
  int signo;  // 0: Ctrl-C typed
  int status;
};

// Each status the table of exit statuses gives for an ending from outside, with the ways to
// cause it.
const Ending kEndings[] = {{"SIGTERM", SIGTERM, basrt::kExitTerminated},
                           {"SIGHUP", SIGHUP, basrt::kExitHangup},
                           {"SIGINT", SIGINT, basrt::kExitInterrupted},
                           {"Ctrl-C", 0, basrt::kExitInterrupted}};

// Ends the program on `term` the way `e` says: its signal, or Ctrl-C typed.
void cause(Terminal& term, const Ending& e) {
  if (e.signo != 0) {
    term.signal(e.signo);
  } else {
    term.type("\x03");
  }
}

std::string ending_name(const ::testing::TestParamInfo<Ending>& ending) {
  std::string name = ending.param.name;
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
}

TEST(SignalsOnATerminal, TheEndingsCoverEverySignalStatusOfTheTable) {
  std::set<int> caused;
  for (const Ending& e : kEndings) caused.insert(e.status);
  std::set<int> listed;
  for (const auto& row : basrt::kExitStatuses) {
    if (row.status > 128) listed.insert(row.status);
  }
  EXPECT_EQ(caused, listed);
}

TEST(SignalsOnATerminal, EveryEndingInEveryWaitRestoresTheTerminal) {
  for (const Situation& s : kSituations) {
    for (const Ending& e : kEndings) {
      const std::string what = std::string(e.name) + " in a " + s.name + " of " + s.program;
      Terminal term({s.program});
      ASSERT_TRUE(term.started());
      const bool zdesign = std::string(s.program) == ZDESIGN_PROGRAM;
      ASSERT_TRUE(term.shows(kFirstWord[zdesign ? 0 : 1])) << what << "\n" << term.output();
      term.type(s.keys);
      ASSERT_TRUE(term.shows(s.word)) << what << "\n" << term.output();
      EXPECT_FALSE(term.modes_restored()) << what << ": the keyboard should be raw while it waits";
      cause(term, e);
      EXPECT_EQ(term.wait(), e.status) << what;
      EXPECT_TRUE(term.modes_restored()) << what;
      EXPECT_TRUE(term.mode_given_back("25", 'l', 'h')) << what << ": cursor left hidden";
      EXPECT_TRUE(term.mode_given_back("1049", 'h', 'l')) << what << ": alternate screen left on";
      EXPECT_TRUE(term.mode_given_back("2026", 'h', 'l')) << what << ": an update left open";
    }
  }
}

// The signals that end the program by default without a status of its own (a user's kill -USR1, a
// CPU limit, a timer, a real-time signal) end it by that signal, and the terminal is given back
// first: never a shell left in raw mode on the alternate screen.
TEST(SignalsOnATerminal, EveryOtherEndingSignalGivesTheTerminalBackFirst) {
  for (const int signo : {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN + 3}) {
    const std::string what = std::string("signal ") + std::to_string(signo);
    Terminal term({ZDESIGN_PROGRAM});
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.shows(kFirstWord[0])) << what << "\n" << term.output();
    term.signal(signo);
    EXPECT_EQ(term.wait(), 128 + signo) << what;
    EXPECT_TRUE(term.modes_restored()) << what;
    EXPECT_TRUE(term.mode_given_back("1049", 'h', 'l')) << what << ": alternate screen left on";
    EXPECT_TRUE(term.mode_given_back("25", 'l', 'h')) << what << ": cursor left hidden";
  }
}

// Standard input closed while the screen is a terminal: the keyboard is an ended input, not the
// descriptor that the display's signal pipe would otherwise take over and wait on for ever.
TEST(SignalsOnATerminal, AClosedInputUnderATerminalScreenIsTheEndOfInput) {
  for (const char* program : {ZDESIGN_PROGRAM, RANGECALC_PROGRAM}) {
    Terminal term({"/bin/sh", "-c", "exec \"$0\" <&-", program});
    ASSERT_TRUE(term.started());
    EXPECT_EQ(term.wait(), 3) << program << "\n" << term.output();
    EXPECT_TRUE(term.modes_restored()) << program;
  }
}

// Stops reading the terminal and makes the program draw until its writes block: every resize
// draws the screen anew. True once a resize has drawn nothing for a second (the signal's own
// byte to the program's wake-up pipe aside) after more than a pseudo-terminal's buffer.
bool stall_the_terminal(Terminal& term) {
  constexpr long long kNoFrame = 16;
  long long before = term.written();
  for (int i = 0; i < 1000; ++i) {
    term.resize(i % 2 == 0 ? 30 : 25, i % 2 == 0 ? 100 : 80);
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (term.written() - before < kNoFrame && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const long long now = term.written();
    if (now - before < kNoFrame) return now > 8 * 1024;
    before = now;
  }
  return false;
}

// A terminal that stops reading (a stopped terminal emulator, a paused ssh) leaves the program
// blocked in drawing; SIGTERM, SIGHUP, SIGINT and Ctrl-C still end it at once with their status
// and the terminal's modes given back. One test per ending, so that they run side by side.
class StalledTerminal : public ::testing::TestWithParam<Ending> {};

void PrintTo(const Ending& e, std::ostream* out) {
  *out << e.name;
}

TEST_P(StalledTerminal, TheEndingStillEndsTheProgramWithItsStatus) {
  const Ending& e = GetParam();
  Terminal term({ZDESIGN_PROGRAM});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.shows("CONFIGURATION")) << term.output();
  ASSERT_TRUE(stall_the_terminal(term)) << "the program's writes never blocked";
  cause(term, e);
  EXPECT_EQ(term.wait_without_reading(std::chrono::seconds(5)), e.status);
  EXPECT_TRUE(term.modes_restored());
}

INSTANTIATE_TEST_SUITE_P(Endings, StalledTerminal, ::testing::ValuesIn(kEndings), ending_name);

// A printer FIFO that nobody opens for reading: the program tries again and again for its 10
// seconds before the time-out report; an ending meanwhile ends it at once instead.
class StalledPrinter : public ::testing::TestWithParam<Ending> {};

TEST_P(StalledPrinter, TheEndingEndsTheProgramWithinAMoment) {
  const Ending& e = GetParam();
  const std::string fifo = subprocess::make_temp_dir() + "/printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  Terminal term({ZDESIGN_PROGRAM, "--printer", fifo});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.shows("CONFIGURATION")) << term.output();
  term.type("1\r50\r1\r100\r25,10\rY\rY\r");
  // The printer is tried again after short sleeps (clock_nanosleep or nanosleep).
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (term.syscall() != 230 && term.syscall() != 35 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_LT(Clock::now(), deadline) << "the printer never stalled\n" << term.output();
  const auto signalled = Clock::now();
  cause(term, e);
  EXPECT_EQ(term.wait(), e.status);
  EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(5)) << "the stall ran its course";
  EXPECT_TRUE(term.modes_restored());
}

INSTANTIATE_TEST_SUITE_P(Endings, StalledPrinter, ::testing::ValuesIn(kEndings), ending_name);

// A keys file on a FIFO whose writer stays open and goes quiet: the replay waits for its data
// with the keyboard and the signals, so each ending still ends the program with its status.
class StalledKeysFile : public ::testing::TestWithParam<Ending> {};

TEST_P(StalledKeysFile, TheEndingEndsTheProgramWithinAMoment) {
  const Ending& e = GetParam();
  const std::string fifo = subprocess::make_temp_dir() + "/keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Read and write, so that opening it waits for no reader and the writer never goes away.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  Terminal term({ZDESIGN_PROGRAM, "--keys", fifo});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.shows("CONFIGURATION")) << term.output();
  // What the writer sends is typed as it comes; then it sends nothing more.
  ASSERT_EQ(::write(writer, "1\n", 2), 2);
  ASSERT_TRUE(term.shows("CHARACTERISTIC IMPEDANCE")) << term.output();
  const auto signalled = Clock::now();
  cause(term, e);
  EXPECT_EQ(term.wait(), e.status);
  EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(5));
  EXPECT_TRUE(term.modes_restored());
  EXPECT_TRUE(term.mode_given_back("1049", 'h', 'l')) << "alternate screen left on";
  ::close(writer);
}

INSTANTIATE_TEST_SUITE_P(Endings, StalledKeysFile, ::testing::ValuesIn(kEndings), ending_name);

// A keys file on a FIFO that no writer has opened is an empty keys file: the program starts at
// once and the keyboard takes over.
TEST(SignalsOnATerminal, AKeysFifoWithNoWriterIsAnEmptyKeysFile) {
  const std::string fifo = subprocess::make_temp_dir() + "/keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  Terminal term({ZDESIGN_PROGRAM, "--keys", fifo});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.shows("CONFIGURATION")) << term.output();
  term.type("1\r");
  ASSERT_TRUE(term.shows("CHARACTERISTIC IMPEDANCE")) << term.output();
  term.type("\x03");
  EXPECT_EQ(term.wait(), basrt::kExitInterrupted);
  EXPECT_TRUE(term.modes_restored());
}

// A record file or a key that cannot be written on a terminal: the session ends at once with the
// device fault's status, the terminal given back and the fault named after the last screen.
TEST(SignalsOnATerminal, ADeviceFaultEndsTheSessionAndGivesTheTerminalBack) {
  struct Case {
    const char* what;
    std::string script;
    std::string keys;
    const char* named;
  };
  const Case cases[] = {
      {"a record file that cannot be put in place",
       "mkdir -p rec/000002-line.txt && exec \"$0\" --record rec",
       "1\r",
       "cannot write record file rec/000002-line.txt"},
      {"a keys log on a full device",
       "exec \"$0\" --keys-log /dev/full",
       "1",
       "cannot write keys log /dev/full"},
  };
  for (const Case& c : cases) {
    Terminal term({"/bin/sh", "-c", c.script, ZDESIGN_PROGRAM});
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.shows("CONFIGURATION")) << c.what << "\n" << term.output();
    term.type(c.keys);
    EXPECT_EQ(term.wait(), basrt::kExitDeviceFault) << c.what;
    EXPECT_TRUE(term.modes_restored()) << c.what;
    EXPECT_TRUE(term.mode_given_back("1049", 'h', 'l')) << c.what << ": alternate screen left on";
    EXPECT_NE(term.output().find(c.named), std::string::npos) << c.what << "\n" << term.output();
  }
}

// The note that the load file's frequencies were chosen for the user reaches a terminal user
// before the first screen (the first frame then scrolls it up just above the session), and again
// after the end with the other messages.
TEST(SignalsOnATerminal, TheChosenFrequenciesAreNotedBeforeTheFirstScreen) {
  const std::string dir = subprocess::make_temp_dir();
  {
    std::ofstream sweep(dir + "/sweep.s1p");
    sweep << "# MHZ S RI R 50\n";
    for (int f = 100; f <= 130; ++f) sweep << f << " 0.2 0.1\n";
  }
  Terminal term({ZDESIGN_PROGRAM, "--load", dir + "/sweep.s1p"});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.shows("CONFIGURATION")) << term.output();
  const std::string note = "sweep.s1p has 31 frequencies; the design takes ten spread evenly";
  const std::string shown = term.output();
  ASSERT_NE(shown.find(note), std::string::npos) << shown;
  EXPECT_LT(shown.find(note), shown.find("\x1b[")) << "the note after the first frame";
  term.signal(SIGTERM);
  EXPECT_EQ(term.wait(), basrt::kExitTerminated);
  EXPECT_GT(term.output().rfind(note), term.output().rfind("CONFIGURATION"))
      << "the note not repeated after the end";
}

}  // namespace
