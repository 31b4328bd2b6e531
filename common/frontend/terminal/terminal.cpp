// The terminal front-end's contact with the operating system: raw mode through termios, the
// terminal's size, the wait for keys in poll(), one write per frame, and the signals. What is
// drawn comes from TerminalView, what a byte means from TerminalInput.
//
// A typed key: poll() wakes in Terminal::pump (the one poll, whether the front-end waits for
// keys, for the terminal's answers or for room to write a frame), read_input reads the bytes,
// the TerminalInput gives the answers to our query their pick and makes keys of the rest,
// note_keys keeps them (a Ctrl-C ends the program from there), act hands them to the waits
// (Ctrl-Z stops the program there), and TerminalFrontend returns them; the key filters wrapped
// around it (key_filter.h) pass them on to the Console, which owns the key queue.
//
// Every way out gives the terminal back as it was found: the normal end and the Interrupted
// raised for Ctrl-C, SIGINT, SIGTERM and SIGHUP go through finish(); an exception that escapes
// goes through the destructor; exit() and the fatal signals through a last-resort hook that only
// uses async-signal-safe calls.
#include "common/frontend/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/frontend/final_screen.h"
#include "common/frontend/terminal/terminal_graphics.h"
#include "common/frontend/terminal/terminal_input.h"
#include "common/frontend/terminal/terminal_view.h"

namespace basrt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCtrlC = 3;
constexpr int kCtrlZ = 26;

// --- the last resort ------------------------------------------------------------------------
// Signals and exit hooks belong to the process, not to one front-end, so what they need to put
// the terminal back lives here, written only while no handler can run into a half-written value
// (before `armed` is set and after it is cleared).
struct LastResort {
  volatile std::sig_atomic_t armed = 0;
  int tty_fd = -1;  // the keyboard whose modes were changed, or -1
  termios saved{};
  int out_fd = -1;                // the display whose attributes were changed, or -1
  int wake_fd = -1;               // write end of the self-pipe the poll loop watches, or -1
  bool die_on_interrupt = false;  // display only: the keyboard is not ours to watch
  // The bytes that leave the screen as it is now, kept twice: the main line fills the one not in
  // use and then switches, so a handler always finds a whole text.
  struct Text {
    char bytes[32768];  // room for the last screen in braille at 80 x 25 and its colours
    size_t size;
  };
  Text leave[2] = {};
  volatile std::sig_atomic_t leave_at = 0;
};
LastResort g_last;
bool g_exit_hook_installed = false;

// How long a terminal that has stopped reading is waited for once the program is to end.
constexpr int kStalledWaitMs = 200;

// Should the bytes the writer gives to hand the terminal back not fit the last resort's room: the
// attributes, the main screen and the cursor as they were.
constexpr char kAlternateResetBytes[] = "\x1b[?2026l\x1b[0m\x1b[?1049l\x1b]112\x1b\\\x1b[?25h";

// Keeps `bytes` for the last resort, or `instead` should they not fit.
void keep_leave_bytes(const std::string& bytes, std::string_view instead = kAlternateResetBytes) {
  const int next = 1 - g_last.leave_at;
  LastResort::Text& t = g_last.leave[next];
  const std::string_view kept = bytes.size() <= sizeof t.bytes ? bytes : instead;
  t.size = kept.size();
  std::memcpy(t.bytes, kept.data(), t.size);
  g_last.leave_at = next;
}

long long monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void restore_now() {
  if (!g_last.armed) return;
  g_last.armed = 0;
  // A terminal that has stopped reading gets nothing: a blocked write here would never end. The
  // bytes go in pieces no larger than what a terminal that polls writable takes at once (a
  // tty is writable with fewer than 256 bytes waiting), the terminal's own modes first.
  // kStalledWaitMs in all (clock_gettime is async-signal-safe).
  constexpr size_t kPiece = 256;
  const LastResort::Text& t = g_last.leave[g_last.leave_at];
  const long long give_up = monotonic_ms() + kStalledWaitMs;
  for (size_t at = 0; g_last.out_fd >= 0 && at < t.size;) {
    const long long left = give_up - monotonic_ms();
    pollfd room{g_last.out_fd, POLLOUT, 0};
    if (left <= 0 || ::poll(&room, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = ::write(g_last.out_fd, t.bytes + at, std::min(kPiece, t.size - at));
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  if (g_last.tty_fd >= 0) ::tcsetattr(g_last.tty_fd, TCSANOW, &g_last.saved);
}

void on_fatal_signal(int signo) {
  const int saved_errno = errno;
  restore_now();
  ::signal(signo, SIG_DFL);
  ::raise(signo);  // delivered with its default action once this handler returns
  errno = saved_errno;
}

void on_wake_signal(int signo) {
  const int saved_errno = errno;
  if (g_last.die_on_interrupt && signo != SIGWINCH && signo != SIGCONT && signo != SIGTSTP) {
    on_fatal_signal(signo);
  } else if (g_last.wake_fd >= 0) {
    const auto byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_last.wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

constexpr int kWakeSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
// Every other signal that ends the program by default: the program's own faults, and those sent
// from outside (a user's kill -USR1, a CPU limit, a timer). Each gives the terminal back before
// its default action ends the program, so no shell is left in raw mode on the alternate screen.
// SIGPIPE and SIGXFSZ are not among them: the program ignores both and reports the fault.
constexpr int kFatalSignals[] = {SIGQUIT,
                                 SIGABRT,
                                 SIGSEGV,
                                 SIGBUS,
                                 SIGFPE,
                                 SIGILL,
                                 SIGUSR1,
                                 SIGUSR2,
                                 SIGALRM,
                                 SIGXCPU,
                                 SIGVTALRM,
                                 SIGPROF,
                                 SIGIO,
                                 SIGSTKFLT,
                                 SIGPWR,
                                 SIGSYS,
                                 SIGTRAP};
// The real-time signals end the program by default too.
constexpr int kRealTimeSignalsAtMost = 33;

// Installs the handlers for as long as it lives and puts the previous ones back afterwards.
class SignalHandlers {
 public:
  // With the keyboard ours, Ctrl-Z arrives as a byte, and SIGTSTP is handled like it; for the
  // display alone the terminal's own job control stays as it is.
  explicit SignalHandlers(bool keyboard) {
    for (const int s : kWakeSignals) {
      if (keyboard || s != SIGTSTP) install(s, on_wake_signal);
    }
    for (const int s : kFatalSignals) install(s, on_fatal_signal);
    for (int s = SIGRTMIN; s <= SIGRTMAX && count_ < kMax; ++s) install(s, on_fatal_signal);
  }
  ~SignalHandlers() {
    for (size_t i = 0; i < count_; ++i) ::sigaction(signals_[i], &previous_[i], nullptr);
  }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  void install(int signo, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal wakes poll() at once
    signals_[count_] = signo;
    ::sigaction(signo, &action, &previous_[count_]);
    ++count_;
  }

  static constexpr size_t kMax =
      std::size(kWakeSignals) + std::size(kFatalSignals) + kRealTimeSignalsAtMost;
  int signals_[kMax]{};
  struct sigaction previous_[kMax] {};
  size_t count_ = 0;
};

// --- small system helpers -------------------------------------------------------------------

TermSize measure(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return TermSize{};
  return TermSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

termios raw_modes(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// The glyphs beyond ASCII are for UTF-8 terminals; a locale that names another character set
// gets ASCII stand-ins, so that no byte of a glyph can be taken as a control code.
bool locale_is_utf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string v(value);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) {
      return static_cast<char>(std::tolower(c));
    });
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return true;  // nothing set: today's terminals speak UTF-8
}

// Inside tmux or GNU screen, whose own terminal types erase in the terminal's default background
// (no bce) and take some queries for something else.
bool inside_multiplexer() {
  const char* term = std::getenv("TERM");
  const std::string t = term ? term : "";
  const char* sty = std::getenv("STY");
  return inside_tmux() || (sty != nullptr && *sty != '\0') || t.rfind("screen", 0) == 0 ||
         t.rfind("tmux", 0) == 0;
}

RenderOptions render_options(const TerminalOptions& options) {
  RenderOptions r;
  r.unicode = locale_is_utf8();
  r.colour = options.colour;
  r.erase_in_pen = !inside_multiplexer();
  const char* sty = std::getenv("STY");
  r.alternate_screen = inside_tmux() || sty == nullptr || *sty == '\0';
  return r;
}

// --- the terminal -----------------------------------------------------------------------------

// One terminal in use: its modes, its screen and the self-pipe of the signals. Shared by the
// full front-end and the display alone.
//
// Input has one path. read_input() is the only reader of the terminal's descriptor and
// read_signals() the only reader of the signal pipe; both are called from pump(), the one poll()
// of the front-end, whether it waits for keys, for the terminal's answers or for room to write a
// frame. Bytes go to the TerminalInput (the one parser: answers first, then keys) and the keys
// it makes to note_keys(), where a Ctrl-C is seen; signals to the queue, where an ending one is
// seen. What ends the program is taken from there by take_ending(); the rest is acted on by
// act() between frames.
class Terminal {
 public:
  Terminal(const TerminalOptions& options, bool keyboard)
      : options_(options), keyboard_(keyboard), screen_(render_options(options)) {}

  ~Terminal() {
    close_terminal(nullptr);
    if (wake_read_ >= 0) ::close(wake_read_);
    if (wake_write_ >= 0) ::close(wake_write_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal: raw keyboard, signals watched. False when it cannot be had.
  bool open() {
    if (g_last.armed) return false;  // one terminal per process
    if (keyboard_ && ::tcgetattr(options_.input_fd, &saved_) != 0) return false;
    if (!keyboard_ && ::isatty(options_.output_fd) != 1) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wake_read_ = fds[0];
    wake_write_ = fds[1];
    g_last.tty_fd = keyboard_ ? options_.input_fd : -1;
    g_last.saved = saved_;
    g_last.out_fd = options_.display ? options_.output_fd : -1;
    g_last.wake_fd = wake_write_;
    g_last.die_on_interrupt = !keyboard_;
    keep_leave_bytes(screen_.hand_back_bytes());  // before the first frame: the modes alone
    g_last.armed = 1;
    if (!g_exit_hook_installed) {
      g_exit_hook_installed = true;
      std::atexit(restore_now);
    }
    signals_.emplace(keyboard_);
    if (keyboard_ && !enter_raw()) {
      close_terminal(nullptr);
      return false;
    }
    ask_graphics();
    return true;
  }

  // Brings the terminal up to date with the machine.
  void show(const Machine& m) {
    if (!options_.display || closed_) return;
    if (!keyboard_) take_display_signals();
    if (m.graphics && !graphics_decided_) decide_graphics();
    const TermSize size = measure(options_.output_fd);
    const std::string bytes = screen_.frame(m, size);
    if (bytes.empty()) return;
    put(bytes);
    keep_leave_bytes(screen_.leave_bytes(m));
  }

  // Waits up to `timeout_ms` (-1: without end) for keys or a signal and handles what came: keys
  // are kept for take_keys(), Ctrl-C and the ending signals raise Interrupted, a resize redraws.
  void wait(const Machine& m, int timeout_ms) {
    if (act(m)) return;  // what came while a frame was written
    int timeout = timeout_ms;
    if (const TerminalInput::Ms due = input_.due(); due >= 0) {
      const int left = static_cast<int>(std::max<TerminalInput::Ms>(0, due - now_ms()));
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    pump(timeout, false);
    note_keys(input_.settle(now_ms()));
    act(m);
  }

  // The keys typed since the last call, and whether the keyboard has ended.
  Input take_keys() {
    Input input{std::move(typed_), input_ended_};
    typed_.clear();
    return input;
  }
  bool has_keys() const { return !typed_.empty(); }
  bool input_ended() const { return input_ended_; }

  // The program has ended: the last screen stays, the prompt comes below it, modes as before.
  // A terminal that has stopped reading gets only the bytes that give it back, with a bounded
  // wait, and its modes back at once instead of after the output it will never take.
  //
  // The last frame and the way out are worked out anew (an image is turned back into
  // characters), which may fail like any frame (out of memory, an encoder's fault): the terminal
  // is then given back with the bytes kept for the last resort, and the fault goes on to the
  // caller, which ends with its status (never from the destructor, where it would abort).
  void close_terminal(const Machine* m) {
    if (closed_) return;
    closed_ = true;
    std::exception_ptr fault;
    if (options_.display) {
      const TermSize size = measure(options_.output_fd);
      try {
        if (!stalled_ && m) stalled_ = write_out(screen_.frame(*m, size)) != 0;
        if (m) {
          write_out(screen_.leave(*m));
        } else {
          const LastResort::Text& t = g_last.leave[g_last.leave_at];
          write_out(std::string_view(t.bytes, t.size));
        }
      } catch (...) {
        fault = std::current_exception();
        const LastResort::Text& t = g_last.leave[g_last.leave_at];
        write_out(std::string_view(t.bytes, t.size));
      }
    }
    if (keyboard_) ::tcsetattr(options_.input_fd, stalled_ ? TCSANOW : TCSADRAIN, &saved_);
    g_last.armed = 0;
    g_last.wake_fd = -1;
    signals_.reset();
    // Said once the terminal is the shell's again, so that no frame covers it.
    if (!note_.empty()) {
      [[maybe_unused]] const ssize_t n = ::write(2, note_.data(), note_.size());
    }
    if (fault && m) std::rethrow_exception(fault);
  }

 private:
  static TerminalInput::Ms now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
  }

  // Draws `bytes`. A terminal that stops reading blocks the write; an ending signal or Ctrl-C
  // meanwhile stops the drawing: the terminal counts as stalled from then on and the ending is
  // raised as Interrupted.
  void put(std::string_view bytes) {
    if (const int status = write_out(bytes)) {
      stalled_ = true;
      throw Interrupted(status);
    }
  }

  // Writes all of `bytes` unless the terminal is gone or something asks the program to end while
  // the terminal takes nothing: then the status of that ending (0: written, or gone). Signals that
  // do not end the program and keys wait for the next act(). Once stalled, the terminal is given
  // kStalledWaitMs in all.
  int write_out(std::string_view bytes) {
    const auto give_up = Clock::now() + std::chrono::milliseconds(kStalledWaitMs);
    while (!bytes.empty()) {
      int timeout = -1;
      if (stalled_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
        if (left.count() <= 0) return 0;
        timeout = static_cast<int>(left.count());
      }
      const bool room = pump(timeout, true);
      if (const int status = take_ending()) return status;
      if (!room) continue;
      const ssize_t n = ::write(options_.output_fd, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return 0;  // the terminal is gone: nothing more to draw
      }
    }
    return 0;
  }

  // The one poll(): waits up to `timeout_ms` for the signal pipe, the keyboard (while it is ours
  // and open) and, with `for_output`, room to write. Reads what came; true when there is room.
  bool pump(int timeout_ms, bool for_output) {
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {wake_read_, POLLIN, 0};
    const bool watch_keys = keyboard_ && !closed_ && !input_ended_;
    const nfds_t keys_at = count;
    if (watch_keys) fds[count++] = {options_.input_fd, POLLIN, 0};
    const nfds_t out_at = count;
    if (for_output) fds[count++] = {options_.output_fd, POLLOUT, 0};
    if (::poll(fds, count, timeout_ms) < 0)
      return false;  // EINTR: the signal's byte is in the pipe
    if (fds[0].revents != 0) read_signals();
    if (watch_keys && fds[keys_at].revents != 0) read_input();
    return for_output && fds[out_at].revents != 0;
  }

  // The only reader of the terminal's descriptor.
  void read_input() {
    char buffer[512];
    const ssize_t n = ::read(options_.input_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      input_ended_ = true;  // the terminal hung up or broke
      return;
    }
    note_keys(input_.feed(std::string_view(buffer, static_cast<size_t>(n)), now_ms()));
  }

  // The one place a Ctrl-C is known: it ends the program, and nothing typed after it counts.
  void note_keys(const std::vector<int>& keys) {
    for (const int key : keys) {
      if (interrupt_) return;
      if (key == kCtrlC) {
        interrupt_ = true;
        return;
      }
      keys_in_.push_back(key);
    }
  }

  // The only reader of the signal pipe: an ending signal is kept as the ending, the others for
  // act().
  void read_signals() {
    unsigned char signos[16];
    for (ssize_t n; (n = ::read(wake_read_, signos, sizeof signos)) > 0;) {
      for (ssize_t i = 0; i < n; ++i) {
        const int signo = signos[i];
        if (signo == SIGINT || signo == SIGTERM || signo == SIGHUP) {
          if (ending_ == 0) ending_ = 128 + signo;
        } else {
          signals_in_.push_back(signo);
        }
      }
    }
  }

  // The status of an ending that came (130 for Ctrl-C), taken once; 0 for none.
  int take_ending() {
    int status = ending_;
    if (status == 0 && interrupt_) status = 130;
    ending_ = 0;
    interrupt_ = false;
    return status;
  }

  // Acts on what came: an ending raises Interrupted, the other signals are handled, the keys are
  // kept for take_keys() (Ctrl-Z stops the program here). True when anything came.
  bool act(const Machine& m) {
    if (const int status = take_ending()) throw Interrupted(status);
    const bool any = !signals_in_.empty() || !keys_in_.empty();
    while (!signals_in_.empty()) {
      const int signo = signals_in_.front();
      signals_in_.erase(signals_in_.begin());
      on_signal(signo, m);
    }
    while (!keys_in_.empty()) {
      const int key = keys_in_.front();
      keys_in_.erase(keys_in_.begin());
      if (key == kCtrlZ) {
        suspend(m);
      } else {
        typed_.push_back(key);
      }
    }
    if (const int status = take_ending()) throw Interrupted(status);
    return any;
  }

  bool enter_raw() {
    const termios raw = raw_modes(saved_);
    return ::tcsetattr(options_.input_fd, TCSANOW, &raw) == 0;
  }

  // The display alone has no wait of its own: a continue after a stop (the shell may have
  // written over the screen meanwhile) is seen at the next frame, which also measures the
  // window anew. Its ending signals end the process in the handler.
  void take_display_signals() {
    read_signals();
    for (const int signo : signals_in_) {
      if (signo == SIGCONT) screen_.invalidate();
    }
    signals_in_.clear();
  }

  // Sends the graphics query before the first frame; the answers come in with the keys.
  void ask_graphics() {
    graphics_decided_ = !options_.display || options_.graphics == GraphicsChoice::kBraille;
    if (graphics_decided_) return;
    if (!keyboard_) {
      // The answers would come in on a keyboard that is not ours: take the choice as it is.
      decide_graphics();
      return;
    }
    input_.expect_answers(now_ms());
    // On the alternate screen, at its top left, and that row erased after: a terminal that does
    // not know a part of the query and prints it as text shows nothing of it, now or after.
    put(screen_.enter(measure(options_.output_fd)) + "\x1b[H" +
        graphics_query(inside_multiplexer()) + "\r\x1b[2K");
    keep_leave_bytes(screen_.hand_back_bytes());  // the main screen back too
  }

  // Before the first graphics frame: waits for the rest of the answers while they are awaited,
  // keeping whatever is typed meanwhile for the waits. A protocol the user chose needs only the
  // cell size, which a window that tells its pixels gives at once. An ending stops the wait; the
  // next wait raises it.
  void decide_graphics() {
    graphics_decided_ = true;
    const bool needed =
        options_.graphics == GraphicsChoice::kAuto || measure(options_.output_fd).width_px == 0;
    while (keyboard_ && needed && !input_ended_ && !interrupt_ && ending_ == 0) {
      const TerminalInput::Ms now = now_ms();
      if (!input_.awaiting_answers(now)) break;
      pump(static_cast<int>(input_.answer_window_end() - now) + 1, false);
    }
    const GraphicsChoice choice = keyboard_ || options_.graphics != GraphicsChoice::kAuto
                                      ? options_.graphics
                                      : GraphicsChoice::kBraille;
    const TerminalAnswers& answers = input_.answers();
    std::string why_not;
    const GraphicsProtocol protocol = choose_protocol(choice, answers, inside_tmux(), &why_not);
    if (!why_not.empty()) note_ = options_.name + ": " + why_not + "\n";
    // A protocol the user chose is used even where the terminal tells no cell size: at the
    // common 10 x 20, which the manual page states.
    const bool chosen = choice != GraphicsChoice::kAuto && answers.cell_width() == 0;
    screen_.set_protocol(protocol,
                         chosen ? kDefaultCellWidth : answers.cell_width(),
                         chosen ? kDefaultCellHeight : answers.cell_height(),
                         answers.image_width_limit(),
                         answers.image_height_limit());
  }

  void on_signal(int signo, const Machine& m) {
    switch (signo) {
      case SIGWINCH:
        show(m);  // the screen measures the terminal anew and redraws at a new size
        return;
      case SIGTSTP:
        suspend(m);
        return;
      case SIGCONT:
        resume(m);
        return;
      default:
        return;
    }
  }

  // Gives the terminal back to the shell while the program is stopped.
  void suspend(const Machine& m) {
    if (options_.display) put(screen_.leave(m));
    if (keyboard_) ::tcsetattr(options_.input_fd, TCSADRAIN, &saved_);
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);  // stops here until continued (or at once goes on, if nobody can resume us)
    struct sigaction action {};
    action.sa_handler = on_wake_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    resume(m);
  }

  void resume(const Machine& m) {
    if (keyboard_) enter_raw();
    screen_.invalidate();
    show(m);
  }

  TerminalOptions options_;
  bool keyboard_;
  termios saved_{};
  TerminalView screen_;
  TerminalInput input_;
  bool graphics_decided_ = true;
  std::string note_;  // one line for standard error once the terminal is given back
  std::optional<SignalHandlers> signals_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::vector<int> keys_in_;     // decoded, not yet acted on (Ctrl-Z among them)
  std::vector<int> signals_in_;  // read from the pipe, not yet acted on
  int ending_ = 0;               // the status of an ending signal that came, not yet taken
  bool interrupt_ = false;       // a Ctrl-C came, not yet taken
  std::vector<int> typed_;       // keys acted on and not yet returned
  bool input_ended_ = false;
  bool closed_ = false;
  bool stalled_ = false;  // an ending came while the terminal took nothing
};

class TerminalFrontend : public Frontend {
 public:
  explicit TerminalFrontend(const TerminalOptions& options)
      : options_(options), terminal_(options, true) {}

  bool open() { return terminal_.open(); }

  Input await_keys(const Machine& m) override {
    terminal_.show(m);
    while (!terminal_.has_keys() && !terminal_.input_ended()) terminal_.wait(m, -1);
    return terminal_.take_keys();
  }

  Input poll_keys(const Machine& m) override {
    terminal_.show(m);
    terminal_.wait(m, 0);
    return terminal_.take_keys();
  }

  Input pause(const Machine& m, uint64_t us) override {
    terminal_.show(m);
    if (!options_.realtime_pauses) {
      terminal_.wait(m, 0);
      return terminal_.take_keys();
    }
    // Keys typed meanwhile are kept for later; Ctrl-C ends the pause and the program.
    const auto end = Clock::now() + real_pause(us);
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
      terminal_.wait(m, static_cast<int>(std::clamp<long long>(left + 1, 1, 1000)));
    }
    return terminal_.take_keys();
  }

  void finish(const Machine& m, int /*status*/) override {
    terminal_.close_terminal(&m);
    if (!options_.display && options_.final_screen) write_final_screen(*options_.final_screen, m);
  }

 private:
  TerminalOptions options_;
  Terminal terminal_;
};

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(const TerminalOptions& options) : terminal_(options, false) {}
  bool open() { return terminal_.open(); }
  void show(const Machine& m) override { terminal_.show(m); }
  void close(const Machine& m) override { terminal_.close_terminal(&m); }

 private:
  Terminal terminal_;
};

}  // namespace

std::unique_ptr<Frontend> make_terminal_frontend(const TerminalOptions& options) {
  auto frontend = std::make_unique<TerminalFrontend>(options);
  if (!frontend->open()) return nullptr;
  return frontend;
}

std::unique_ptr<Display> make_terminal_display(const TerminalOptions& options) {
  TerminalOptions display_options = options;
  display_options.display = true;
  auto display = std::make_unique<TerminalDisplay>(display_options);
  if (!display->open()) return nullptr;
  return display;
}

}  // namespace basrt
