// The terminal front-end on a pseudo-terminal: keys through raw mode, Ctrl-C and the signals that
// end a program, the lone Esc, pauses that keep typed keys, waits that sleep, and above all that
// every way out leaves the terminal's modes as they were (what `stty -g` shows before and after).
// First in-process on a bare pty, then the demo program as a child on its own terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "common/app/app.h"
#include "common/console.h"
#include "common/frontend/terminal/terminal.h"
#include "common/printer.h"
#include "tests/frontend/pty_child.h"
#include "tests/support/subprocess.h"
#include "tests/support/vt_model.h"

namespace {

using namespace std::chrono_literals;

// --- in-process: the front-end on a bare pseudo-terminal ----------------------------------------

class BarePty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    before_ = modes();
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }

  std::unique_ptr<basrt::Frontend> open(
      bool realtime = true, basrt::GraphicsChoice graphics = basrt::GraphicsChoice::kBraille) {
    basrt::TerminalOptions o;
    o.input_fd = slave_;
    o.output_fd = slave_;
    o.realtime_pauses = realtime;
    o.graphics = graphics;
    return basrt::make_terminal_frontend(o);
  }
  std::string modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return pty::describe(t);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the front-end wrote so far, fed into the terminal model.
  void read_output() {
    char buffer[8192];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
      const std::string_view bytes(buffer, static_cast<size_t>(n));
      term_.feed(bytes);
      written_.append(bytes);
    }
  }
  // Waits for keys, as the console does (only with an empty queue), until `count` came.
  std::vector<int> await(basrt::Frontend& fe, size_t count) {
    std::vector<int> got;
    for (basrt::Input input; got.size() < count && !input.ended;) {
      input = fe.await_keys(m_);
      got.insert(got.end(), input.keys.begin(), input.keys.end());
    }
    return got;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string before_;
  basrt::Machine m_;
  vt::Model term_{25, 80};
  std::string written_;
};

TEST_F(BarePty, KeysComeThroughRawModeAndTheModesComeBack) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  termios raw{};
  ::tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  type("Hi\x1b[A\x1b[24~\r");
  EXPECT_EQ(await(*fe, 5),
            (std::vector<int>{'H', 'i', basrt::kKeyUp, basrt::kKeyF12, basrt::kKeyEnter}));
  fe->finish(m_, 0);
  EXPECT_EQ(modes(), before_);
  read_output();
  EXPECT_EQ(term_.errors(), std::vector<std::string>{});
  EXPECT_TRUE(term_.cursor_visible());
}

TEST_F(BarePty, CtrlCInterruptsAWaitAndAPause) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  type("a\x03");
  try {
    await(*fe, 2);
    FAIL() << "no interruption";
  } catch (const basrt::Interrupted& e) {
    EXPECT_EQ(e.status(), 130);
  }
  type("\x03");
  EXPECT_THROW(fe->pause(m_, 30'000'000), basrt::Interrupted);  // at once, not after 30 s
  fe->finish(m_, 130);
  EXPECT_EQ(modes(), before_);
}

TEST_F(BarePty, EndingSignalsInterruptWithTheirStatusAndTheHandlersGoBack) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old {};
    ::sigaction(signo, nullptr, &old);
    {
      auto fe = open();
      ASSERT_NE(fe, nullptr);
      ::raise(signo);
      try {
        fe->await_keys(m_);
        ADD_FAILURE() << "signal " << signo << " did not end the wait";
      } catch (const basrt::Interrupted& e) {
        EXPECT_EQ(e.status(), 128 + signo);
      }
      fe->finish(m_, 128 + signo);
      EXPECT_EQ(modes(), before_) << signo;
    }
    struct sigaction now {};
    ::sigaction(signo, nullptr, &now);
    EXPECT_EQ(now.sa_handler, old.sa_handler) << signo;
  }
}

TEST_F(BarePty, ALoneEscBecomesTheEscKeyAfterAShortWait) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  type("\x1b");
  EXPECT_EQ(await(*fe, 1), std::vector<int>{basrt::kKeyEsc});
  fe->finish(m_, 0);
}

TEST_F(BarePty, KeysTypedDuringAPauseAreKeptAndThePauseSleeps) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  basrt::MemoryPrinterSink printer;
  basrt::Console con(*fe, printer);  // the queue and the clock are the console's
  type("ab");
  timespec cpu0{}, cpu1{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  const auto start = std::chrono::steady_clock::now();
  con.pause(0.2);
  const auto took = std::chrono::steady_clock::now() - start;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  EXPECT_GE(took, 200ms);
  const double cpu = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) +
                     static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
  EXPECT_LT(cpu, 0.05) << "the pause used the processor";
  const basrt::Machine& m = con.machine();
  EXPECT_EQ(std::vector<int>(m.keys.begin(), m.keys.end()), (std::vector<int>{'a', 'b'}));
  EXPECT_EQ(m.clock_us, 200000u);
  fe->finish(m, 0);
}

TEST_F(BarePty, PollKeysTakesWhatIsThereWithoutWaiting) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  EXPECT_TRUE(fe->poll_keys(m_).keys.empty());
  type("z");
  std::vector<int> got;
  for (int i = 0; i < 200 && got.empty(); ++i) {
    got = fe->poll_keys(m_).keys;
    ::usleep(1000);
  }
  EXPECT_EQ(got, std::vector<int>{'z'});
  fe->finish(m_, 0);
}

TEST_F(BarePty, AnEscapingExceptionStillRestoresTheTerminal) {
  try {
    auto fe = open();
    ASSERT_NE(fe, nullptr);
    fe->poll_keys(m_);  // draws once
    throw std::runtime_error("unexpected");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(modes(), before_);
  read_output();
  EXPECT_TRUE(term_.cursor_visible());
  EXPECT_EQ(term_.errors(), std::vector<std::string>{});
}

// A terminal that knows no APC (urxvt, qterminal) prints the kitty query's body as text: sent on
// the alternate screen at its top left and erased at once, none of it is ever seen, neither while
// the program runs nor on the shell's screen after.
TEST_F(BarePty, TheKittyQueryNeverShowsInATerminalThatPrintsIt) {
  term_.feed("$ earlier line\r\n");
  const auto printed_as_text = [](std::string bytes) {
    for (size_t at; (at = bytes.find("\x1b_")) != std::string::npos;) {
      const size_t end = bytes.find("\x1b\\", at);
      bytes.replace(at, end + 2 - at, bytes.substr(at + 2, end - at - 2));
    }
    return bytes;
  };
  const auto seen = [this] {
    for (int row = 1; row <= 25; ++row) {
      if (term_.row_text(row).find("Gi=31") != std::string::npos) return true;
    }
    return false;
  };
  auto fe = open(true, basrt::GraphicsChoice::kAuto);
  ASSERT_NE(fe, nullptr);
  char buffer[8192];
  std::string sent;
  for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
    sent.append(buffer, static_cast<size_t>(n));
  ASSERT_NE(sent.find("\x1b_Gi=31"), std::string::npos);
  term_.feed(printed_as_text(sent));
  EXPECT_FALSE(seen());
  m_.cell(1, 1).code = 'Q';
  fe->finish(m_, 0);
  sent.clear();
  for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
    sent.append(buffer, static_cast<size_t>(n));
  term_.feed(printed_as_text(sent));
  EXPECT_FALSE(seen());
  EXPECT_EQ(term_.row_text(1), "$ earlier line");
  EXPECT_EQ(term_.row_text(2), "Q");
  EXPECT_EQ(term_.scrolled(), 0);
}

TEST_F(BarePty, AClosedTerminalEndsTheInput) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  ::close(master_);
  master_ = -1;
  EXPECT_EQ(fe->await_keys(m_), (basrt::Input{{}, true}));
  fe->finish(m_, 3);
}

TEST_F(BarePty, AResizeRedrawsAndASmallTerminalShowsPartOfTheScreen) {
  auto fe = open();
  ASSERT_NE(fe, nullptr);
  m_.cell(1, 1).code = 'Q';
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 70;
  ::ioctl(master_, TIOCSWINSZ, &small);
  ::raise(SIGWINCH);
  type("k");
  EXPECT_EQ(await(*fe, 1), std::vector<int>{'k'});
  read_output();
  term_.resize(20, 70);
  EXPECT_EQ(term_.row_text(1), "Q");
  EXPECT_EQ(term_.row_text(20), " v rows 20-24 below  > columns 71-80  of the 80 x 25 screen");
  winsize full{};
  full.ws_row = 25;
  full.ws_col = 80;
  ::ioctl(master_, TIOCSWINSZ, &full);
  term_.resize(25, 80);
  ::raise(SIGWINCH);
  type("j");
  EXPECT_EQ(await(*fe, 1), std::vector<int>{'j'});
  read_output();
  EXPECT_EQ(term_.row_text(1), "Q");
  fe->finish(m_, 0);
  EXPECT_EQ(term_.errors(), std::vector<std::string>{});
}

// --- the demo program on its own terminal -------------------------------------------------------

const std::string kDemo = DEMO_PROGRAM;

struct DemoRun {
  std::string dir = subprocess::make_temp_dir();
  std::unique_ptr<pty::Child> child;
  std::string before;
  explicit DemoRun(std::vector<std::string> args = {}, const pty::Child::Redirect& redirect = {}) {
    args.insert(args.begin(), kDemo);
    child = std::make_unique<pty::Child>(args, dir, 25, 80, redirect);
    before = pty::describe(child->initial_modes());
  }
  bool at_prompt() { return shows("WHAT IS YOUR NAME?"); }
  // Reads until the terminal shows `text` on some row.
  bool shows(const std::string& text) {
    return child->read_until([&](const std::string& out) {
      vt::Model term(25, 80);
      term.feed(out);
      for (int r = 1; r <= 25; ++r) {
        if (term.row_text(r).find(text) != std::string::npos) return true;
      }
      return false;
    });
  }
};

TEST(DemoOnATerminal, EndingSignalsRestoreTheModes) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    DemoRun run;
    ASSERT_TRUE(run.child->started());
    ASSERT_TRUE(run.at_prompt()) << run.child->output();
    EXPECT_NE(pty::describe(run.child->modes()), run.before) << "raw mode while it runs";
    run.child->signal(signo);
    EXPECT_EQ(run.child->wait(), 128 + signo);
    EXPECT_EQ(pty::describe(run.child->modes()), run.before) << "after signal " << signo;
    vt::Model term(25, 80);
    term.feed(run.child->output());
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.row_text(1), "WHAT IS YOUR NAME?");  // the last screen stays
    EXPECT_EQ(term.cursor_row(), 2);
  }
}

// A stop and a continue from outside: the terminal is handed back and taken again, the screen
// drawn anew (the shell may have written over it), and the dialog goes on where it was.
TEST(DemoOnATerminal, StopAndContinueRedrawAndTheDialogGoesOn) {
  DemoRun run;
  ASSERT_TRUE(run.at_prompt());
  run.child->type("AL");
  ASSERT_TRUE(run.shows("NAME? AL"));
  for (const int signo : {SIGTSTP, SIGCONT}) {
    const size_t before = run.child->output().size();
    run.child->signal(signo);
    ASSERT_TRUE(run.child->read_until([&](const std::string& out) {
      return out.find("\x1b[2J", before) != std::string::npos &&
             out.find("NAME? AL", before) != std::string::npos;
    })) << "no redraw after signal "
        << signo;
  }
  run.child->type("ICE\r");
  ASSERT_TRUE(run.shows("HELLO, ALICE"));
  run.child->type("\x03");
  EXPECT_EQ(run.child->wait(), 130);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
}

TEST(DemoOnATerminal, CtrlCEndsWithStatus130) {
  DemoRun run;
  ASSERT_TRUE(run.at_prompt());
  run.child->type("AB\x03");
  EXPECT_EQ(run.child->wait(), 130);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
}

TEST(DemoOnATerminal, APrinterFaultReportRestoresTheModes) {
  DemoRun run({"--printer", "/dev/full"});
  ASSERT_TRUE(run.at_prompt());
  run.child->type("ADA\r");
  EXPECT_EQ(run.child->wait(), basrt::kExitPrinterFault);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
  vt::Model term(25, 80);
  term.feed(run.child->output());
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_EQ(term.row_text(3).substr(0, 8), "Error 27");
}

TEST(DemoOnATerminal, AnInternalFaultRestoresTheModes) {
  DemoRun run;
  ASSERT_TRUE(run.at_prompt());
  run.child->type("CRASH\r");
  EXPECT_EQ(run.child->wait(), basrt::kExitInternal);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
  EXPECT_NE(run.child->output().find("internal error"), std::string::npos);
}

// An answer typed with BEL, a C1 CSI, an escape sequence and an OSC title request: none of it
// comes back out to the terminal; the strict model sees only the front-end's own sequences.
TEST(DemoOnATerminal, ControlBytesInAnAnswerNeverReachTheTerminal) {
  DemoRun run;
  ASSERT_TRUE(run.at_prompt());
  run.child->type(
      "A\x07"
      "B\x9b"
      "C\x1b[31mD\x1b]0;TITLE\x07"
      "E\r");
  ASSERT_TRUE(run.shows("PRESS ANY KEY"));
  run.child->type("\x03");
  EXPECT_EQ(run.child->wait(), 130);
  const std::string& out = run.child->output();
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(out.find('\x9b'), std::string::npos);
  EXPECT_EQ(out.find("\x1b]0;"), std::string::npos);  // OSC 12 and 112 (the cursor) only
  EXPECT_EQ(out.find("\x1b[31m"), std::string::npos);
  vt::Model term(25, 80);
  term.feed(out);
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_EQ(term.row_text(2), "HELLO, ABCDE");
}

// The whole dialog on the terminal ends in the same screen the scripted keyboard gives.
TEST(DemoOnATerminal, AWholeRunEndsInTheScriptedScreenWithThePromptBelow) {
  const std::string dir = subprocess::make_temp_dir();
  const auto scripted = subprocess::run({kDemo}, "ALICE\nx", dir);
  ASSERT_EQ(scripted.status, 0);
  DemoRun run;
  ASSERT_TRUE(run.at_prompt());
  run.child->type("ALICE\r");
  ASSERT_TRUE(run.shows("PRESS ANY KEY"));
  run.child->type("x");
  EXPECT_EQ(run.child->wait(10s), 0);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
  vt::Model term(25, 80);
  term.feed(run.child->output());
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  std::string shown;
  for (int r = 1; r <= 25; ++r) shown += term.row_text(r) + "\n";
  EXPECT_EQ(shown, scripted.out);
  EXPECT_EQ(term.cursor_row(), 5);  // below GOOD-BY, the last used row
  EXPECT_EQ(term.cursor_col(), 1);
}

// Keys from a file, screen on the terminal: the session is shown as it runs and its last screen
// stays with the prompt below; the terminal's modes are not touched.
TEST(DemoOnATerminal, ScriptedKeysWithTheTerminalAsDisplay) {
  const std::string dir = subprocess::make_temp_dir();
  const auto scripted = subprocess::run({kDemo}, "ALICE\nx", dir);
  {
    std::FILE* f = std::fopen((dir + "/keys").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("ALICE\nx", f);
    std::fclose(f);
  }
  DemoRun run({}, {dir + "/keys", ""});
  EXPECT_EQ(run.child->wait(), 0);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
  vt::Model term(25, 80);
  term.feed(run.child->output());
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  std::string shown;
  for (int r = 1; r <= 25; ++r) shown += term.row_text(r) + "\n";
  EXPECT_EQ(shown, scripted.out);
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_TRUE(term.cursor_visible());
}

// Keys from the terminal, standard output elsewhere: nothing is drawn, the last screen goes to
// standard output as text.
TEST(DemoOnATerminal, TerminalKeysWithTheScreenWrittenOutAtTheEnd) {
  const std::string dir = subprocess::make_temp_dir();
  const auto scripted = subprocess::run({kDemo}, "ALICE\nx", dir);
  DemoRun run({}, {"", dir + "/screen.txt"});
  // Raw mode set up means the keys can go.
  ASSERT_TRUE(run.child->read_until(
      [&](const std::string&) { return pty::describe(run.child->modes()) != run.before; }));
  run.child->type("ALICE\r");
  run.child->type("x");
  EXPECT_EQ(run.child->wait(10s), 0);
  EXPECT_EQ(pty::describe(run.child->modes()), run.before);
  EXPECT_EQ(run.child->output(), "");
  EXPECT_EQ(subprocess::read_file(dir + "/screen.txt"), scripted.out);
}

// --- the cursor ---------------------------------------------------------------------------------

// The terminal as a program's output has drawn it so far.
vt::Model drawn(const std::string& out, int rows = 25, int cols = 80) {
  vt::Model term(rows, cols);
  term.feed(out);
  return term;
}

// The machine shows its cursor only while a line is typed, where the next character goes; a key
// wait shows none, on a text screen and on the chart.
TEST(DemoOnATerminal, TheCursorShowsOnlyWhileALineIsTyped) {
  DemoRun run;
  ASSERT_TRUE(run.at_prompt());
  run.child->type("AL");
  ASSERT_TRUE(run.shows("NAME? AL"));
  vt::Model term = drawn(run.child->output());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 1);
  EXPECT_EQ(term.cursor_col(), 22);
  run.child->type("ICE\r");
  ASSERT_TRUE(run.shows("PRESS ANY KEY"));
  ASSERT_TRUE(run.child->read_until([](const std::string& out) {
    return !drawn(out).cursor_visible();
  })) << "a cursor at the key wait";
  run.child->type("x");
  EXPECT_EQ(run.child->wait(), 0);
  term = drawn(run.child->output());
  EXPECT_TRUE(term.cursor_visible());  // for the shell, below the last screen
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
}

// zdesign's chart in braille on a window of 10 x 20-pixel cells: at the chart's key wait no
// cursor shows (before, a block stood on the chart at row 2) and the chart takes the 67 columns
// that make it 4:3, centred; at the section menu's question the cursor stands after it.
TEST(ZdesignOnATerminal, NoCursorOnTheChartAndOneWhereTheNextAnswerGoes) {
  const std::string dir = subprocess::make_temp_dir();
  pty::Child child(
      {"/usr/bin/env", "-u", "TMUX", "RADIOCALC_GRAPHICS=braille", ZDESIGN_PROGRAM}, dir, 25, 80);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.tell_window(25, 80, 800, 500));
  const auto shows = [&child](const std::string& text) {
    return child.read_until([&text](const std::string& out) {
      const vt::Model term = drawn(out);
      for (int r = 1; r <= 25; ++r) {
        if (term.row_text(r).find(text) != std::string::npos) return true;
      }
      return false;
    });
  };
  ASSERT_TRUE(shows("?"));
  child.type("2\rD\r50\r1\r14\r100,50\rY\rN\r");
  ASSERT_TRUE(shows("PLOT LOAD IMPEDANCE (Y=YES)?"));
  child.type("Y\r");
  // The prompt under the chart goes after two seconds; then the key wait.
  ASSERT_TRUE(child.read_until(
      [](const std::string& out) {
        const vt::Model term = drawn(out);
        return term.row_text(13).find("\u2824") != std::string::npos && term.row_text(1).empty() &&
               !term.cursor_visible();
      },
      10s))
      << "no chart without a cursor";
  const vt::Model chart = drawn(child.output());
  for (int r = 1; r <= 25; ++r) {
    for (const int c : {1, 2, 3, 4, 5, 6, 74, 75, 76, 77, 78, 79, 80}) {
      EXPECT_EQ(chart.at(r, c).glyph, U' ') << "row " << r << " col " << c;
    }
  }
  // The labels at the real axis's ends, machine columns 12 and 70, at the nearest of the 67
  // columns from column 7 on: 6 + 11.5 x 67 / 80 + 1 and 6 + 69.5 x 67 / 80 + 1, rounded down.
  const std::string axis = chart.row_text(13);
  EXPECT_EQ(axis.find_first_not_of(' '), 15u) << axis;
  EXPECT_EQ(axis.substr(15, 1), "0");
  EXPECT_EQ(axis.substr(axis.size() - 1), "o");
  EXPECT_EQ(chart.at(13, 65).glyph, U'o');
  child.type("x");
  ASSERT_TRUE(shows("WHAT IS YOUR CHOICE (1-15)?"));
  ASSERT_TRUE(child.read_until([](const std::string& out) { return drawn(out).cursor_visible(); }));
  vt::Model menu = drawn(child.output());
  int row = 0;
  for (int r = 1; r <= 25 && row == 0; ++r) {
    if (menu.row_text(r).rfind("WHAT IS YOUR CHOICE", 0) == 0) row = r;
  }
  EXPECT_EQ(menu.cursor_row(), row);
  EXPECT_EQ(menu.cursor_col(), 29);
  EXPECT_EQ(menu.errors(), std::vector<std::string>{});
  child.type("\x03");
  EXPECT_EQ(child.wait(), 130);
}

}  // namespace
