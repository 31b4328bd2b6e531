// The terminal front-end's contact with the operating system: raw mode through termios, the
// terminal's size, the wait for keys in poll(), one write per frame, and the signals. What is
// drawn comes from TerminalScreen, what a byte means from KeyDecoder.
//
// A typed key: poll() wakes in Terminal::wait, read_keys reads the bytes, the KeyDecoder makes
// keys of them, deliver keeps them (Ctrl-C and Ctrl-Z act here and go no further), and
// TerminalFrontend returns them from its wait; the key filters wrapped around it (key_filter.h)
// pass them on to the Console, which owns the key queue.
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
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/frontend/final_screen.h"
#include "common/frontend/terminal/key_decoder.h"
#include "common/frontend/terminal/terminal_graphics.h"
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
    char bytes[64];
    size_t size;
  };
  Text leave[2] = {};
  volatile std::sig_atomic_t leave_at = 0;
};
LastResort g_last;
bool g_exit_hook_installed = false;

// How long a terminal that has stopped reading is waited for once the program is to end.
constexpr int kStalledWaitMs = 200;

constexpr char kResetBytes[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[25;1H\n";

void keep_leave_bytes(const std::string& bytes) {
  const int next = 1 - g_last.leave_at;
  LastResort::Text& t = g_last.leave[next];
  t.size = std::min(bytes.size(), sizeof t.bytes);
  std::memcpy(t.bytes, bytes.data(), t.size);
  g_last.leave_at = next;
}

void restore_now() {
  if (!g_last.armed) return;
  g_last.armed = 0;
  // A terminal that has stopped reading gets nothing: a blocked write here would never end.
  pollfd room{g_last.out_fd, POLLOUT, 0};
  if (g_last.out_fd >= 0 && ::poll(&room, 1, kStalledWaitMs) > 0) {
    const LastResort::Text& t = g_last.leave[g_last.leave_at];
    [[maybe_unused]] const ssize_t n = ::write(g_last.out_fd, t.bytes, t.size);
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
constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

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

  static constexpr size_t kMax = std::size(kWakeSignals) + std::size(kFatalSignals);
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

RenderOptions render_options(const TerminalOptions& options) {
  RenderOptions r;
  r.unicode = locale_is_utf8();
  r.colour = options.colour;
  return r;
}

// --- the terminal -----------------------------------------------------------------------------

// One terminal in use: its modes, its screen and the self-pipe of the signals. Shared by the
// full front-end and the display alone.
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
    keep_leave_bytes(kResetBytes);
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
    keep_leave_bytes(screen_.leave_bytes(size));
  }

  // Waits up to `timeout_ms` (-1: without end) for keys or a signal and handles what came: keys
  // are kept for take_keys(), Ctrl-C and the ending signals raise Interrupted, a resize redraws.
  void wait(const Machine& m, int timeout_ms) {
    take_signals(m);
    if (!early_input_.empty()) {
      const std::string bytes = std::move(early_input_);
      early_input_.clear();
      take_input(bytes, m);
      return;
    }
    int timeout = timeout_ms;
    if (decoder_.pending()) {
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pending_since_);
      const int left = std::max(0, KeyDecoder::kEscTimeoutMs - static_cast<int>(waited.count()));
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    pollfd fds[2] = {{wake_read_, POLLIN, 0}, {options_.input_fd, POLLIN, 0}};
    const nfds_t count = input_ended_ ? 1 : 2;
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0) return;  // EINTR: the signal's byte is in the pipe
    if (fds[0].revents != 0) take_signals(m);
    if (count == 2 && fds[1].revents != 0) read_keys(m);
    if (decoder_.pending() &&
        Clock::now() - pending_since_ >= std::chrono::milliseconds(KeyDecoder::kEscTimeoutMs)) {
      deliver(decoder_.expire(), m);
    }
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
  void close_terminal(const Machine* m) {
    if (closed_) return;
    closed_ = true;
    if (options_.display) {
      const TermSize size = measure(options_.output_fd);
      if (!stalled_ && m) stalled_ = write_out(screen_.frame(*m, size)) != 0;
      write_out(screen_.leave(size));
    }
    if (keyboard_) ::tcsetattr(options_.input_fd, stalled_ ? TCSANOW : TCSADRAIN, &saved_);
    g_last.armed = 0;
    g_last.wake_fd = -1;
    signals_.reset();
  }

 private:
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
  // do not end the program wait for the next take_signals(); keys wait for the next wait(). Once
  // stalled, the terminal is given kStalledWaitMs in all.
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
      pollfd fds[3] = {{options_.output_fd, POLLOUT, 0},
                       {wake_read_, POLLIN, 0},
                       {options_.input_fd, POLLIN, 0}};
      const bool watch_keys = keyboard_ && !closed_ && !input_ended_;
      if (::poll(fds, watch_keys ? 3 : 2, timeout) < 0 && errno != EINTR) return 0;
      if (fds[1].revents != 0) {
        if (const int status = ending_signal()) return status;
      }
      if (watch_keys && fds[2].revents != 0) {
        if (const int status = keys_while_drawing()) return status;
      }
      if (fds[0].revents == 0) continue;
      const ssize_t n = ::write(options_.output_fd, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return 0;  // the terminal is gone: nothing more to draw
      }
    }
    return 0;
  }

  // Takes the signals that came: the status of an ending one, and the others kept for later.
  int ending_signal() {
    unsigned char signos[16];
    int status = 0;
    for (ssize_t n; (n = ::read(wake_read_, signos, sizeof signos)) > 0;) {
      for (ssize_t i = 0; i < n; ++i) {
        const int signo = signos[i];
        if (signo == SIGINT || signo == SIGTERM || signo == SIGHUP) {
          status = status != 0 ? status : 128 + signo;
        } else {
          deferred_signals_.push_back(signo);
        }
      }
    }
    return status;
  }

  // Keys typed while a frame is being written are kept for the next wait; 130 for a Ctrl-C.
  int keys_while_drawing() {
    char buffer[512];
    const ssize_t n = ::read(options_.input_fd, buffer, sizeof buffer);
    if (n < 0) return 0;
    if (n == 0) {
      input_ended_ = true;
      return 0;
    }
    const std::string_view typed(buffer, static_cast<size_t>(n));
    if (!answers_.complete()) answers_.feed(typed);
    early_input_.append(typed);
    return typed.find(static_cast<char>(kCtrlC)) != std::string_view::npos ? 130 : 0;
  }

  bool enter_raw() {
    const termios raw = raw_modes(saved_);
    return ::tcsetattr(options_.input_fd, TCSANOW, &raw) == 0;
  }

  // The display alone has no wait of its own: a continue after a stop (the shell may have
  // written over the screen meanwhile) is seen at the next frame.
  void take_display_signals() {
    unsigned char signos[16];
    for (ssize_t n; (n = ::read(wake_read_, signos, sizeof signos)) > 0;) {
      for (ssize_t i = 0; i < n; ++i) {
        if (signos[i] == SIGCONT) screen_.invalidate();
      }
    }
  }

  void read_keys(const Machine& m) {
    char buffer[512];
    const ssize_t n = ::read(options_.input_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      input_ended_ = true;  // the terminal hung up or broke
      return;
    }
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    if (!answers_.complete()) answers_.feed(bytes);
    take_input(bytes, m);
  }

  void take_input(std::string_view bytes, const Machine& m) {
    const auto keys = decoder_.feed(bytes);
    if (decoder_.pending()) pending_since_ = Clock::now();
    deliver(keys, m);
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
    put(graphics_query());
    asked_at_ = Clock::now();
  }

  // Before the first graphics frame: waits for the rest of the answers, up to the time limit
  // counted from the query, keeping whatever is typed meanwhile for the waits. A protocol the
  // user chose needs only the cell size, which a window that tells its pixels gives at once.
  void decide_graphics() {
    graphics_decided_ = true;
    const auto limit = asked_at_ + std::chrono::milliseconds(kGraphicsAnswerLimitMs);
    const bool needed =
        options_.graphics == GraphicsChoice::kAuto || measure(options_.output_fd).width_px == 0;
    while (keyboard_ && needed && !answers_.complete() && !input_ended_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{options_.input_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(options_.input_fd, buffer, sizeof buffer);
      if (n <= 0) break;  // the wait's own read sees the end again
      answers_.feed(std::string_view(buffer, static_cast<size_t>(n)));
      early_input_.append(buffer, static_cast<size_t>(n));
    }
    const GraphicsChoice choice = keyboard_ || options_.graphics != GraphicsChoice::kAuto
                                      ? options_.graphics
                                      : GraphicsChoice::kBraille;
    screen_.set_protocol(choose_protocol(choice, answers_, inside_tmux()),
                         answers_.cell_width(),
                         answers_.cell_height());
  }

  void deliver(const std::vector<int>& keys, const Machine& m) {
    for (const int key : keys) {
      if (key == kCtrlC) throw Interrupted(130);
      if (key == kCtrlZ) {
        suspend(m);
        continue;
      }
      typed_.push_back(key);
    }
  }

  void take_signals(const Machine& m) {
    while (!deferred_signals_.empty()) {
      const int signo = deferred_signals_.front();
      deferred_signals_.erase(deferred_signals_.begin());
      on_signal(signo, m);
    }
    unsigned char signos[16];
    for (;;) {
      const ssize_t n = ::read(wake_read_, signos, sizeof signos);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) on_signal(signos[i], m);
    }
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
        throw Interrupted(128 + signo);
    }
  }

  // Gives the terminal back to the shell while the program is stopped.
  void suspend(const Machine& m) {
    if (options_.display) put(screen_.leave(measure(options_.output_fd)));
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
  KeyDecoder decoder_;
  TerminalAnswers answers_;
  Clock::time_point asked_at_{};
  bool graphics_decided_ = true;
  std::string early_input_;  // read while waiting for the answers, not yet decoded
  Clock::time_point pending_since_{};
  std::optional<SignalHandlers> signals_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::vector<int> typed_;  // keys read and not yet returned
  bool input_ended_ = false;
  bool closed_ = false;
  bool stalled_ = false;               // an ending came while the terminal took nothing
  std::vector<int> deferred_signals_;  // came while a frame was being written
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
