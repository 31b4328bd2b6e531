// Pseudo-terminal children for the front-end's tests.
#include "tests/frontend/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace pty {

// If openpty or fork fails, pid_ stays -1 and started() is false. A failure after the fork happens
// in the child, so started() is still true and wait() reports it as exit status 126 (directory or
// redirection) or 127 (exec).
Child::Child(const std::vector<std::string>& argv, const std::string& cwd, int rows, int cols,
             const Redirect& redirect) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(slave_, &initial_);
  // The initial modes are read before this point, so the child cannot have changed them yet.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    // Comes before the redirections and the exec, so relative paths in both are resolved in `cwd`.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (!redirect.input_file.empty()) {
      const int fd = ::open(redirect.input_file.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(126);
    }
    if (!redirect.output_file.empty()) {
      const int fd = ::open(redirect.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
    }
    // execv needs a null-terminated array; the pointers borrow the strings in `argv`, which
    // outlive the call.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
}

// A negative status_ means wait() has not collected the child. Once it has, the pid may belong to
// another process and must not be signalled.
Child::~Child() {
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

// The terminal may accept only part of the bytes, so the rest is offered again; an error ends the
// typing silently.
void Child::type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Does at most one read of up to 4096 bytes, after waiting no longer than `timeout_ms`.
void Child::drain(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<size_t>(n));
}

// Tests `done` before the clock, so output already collected can satisfy it even with a zero
// limit. It sees all output since the start, so text matched earlier matches again.
bool Child::read_until(const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done(output_)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    drain(20);
  }
  return true;
}

int Child::wait(std::chrono::milliseconds limit) {
  // A child can be reaped only once, so later calls return the stored status.
  if (status_ >= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int raw = 0;
    const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      // A child killed by SIGKILL (9) gives 128 + 9 = 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      // Output can outlast the program in the terminal's buffer; these two reads pick up to 8192
      // bytes of it without waiting.
      drain(0);
      drain(0);
      return status_;
    }
    // Reading while waiting keeps the child from blocking on a full terminal buffer and so never
    // ending.
    drain(10);
  }
  return -1;
}

void Child::signal(int signo) {
  ::kill(pid_, signo);
}

termios Child::modes() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

std::string describe(const termios& t) {
  char text[64];
  std::snprintf(text,
                sizeof text,
                "%x:%x:%x:%x",
                static_cast<unsigned>(t.c_iflag),
                static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag),
                static_cast<unsigned>(t.c_lflag));
  std::string s = text;
  // The control characters are included, so a change to VMIN or VTIME, for example, also makes two
  // descriptions differ.
  for (int i = 0; i < NCCS; ++i) {
    std::snprintf(text, sizeof text, ":%x", static_cast<unsigned>(t.c_cc[i]));
    s += text;
  }
  return s;
}

// Setting a changed size on the master makes the kernel send SIGWINCH to the terminal's foreground
// process group.
bool Child::tell_window(int rows, int cols, int xpixel, int ypixel) const {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_xpixel = static_cast<unsigned short>(xpixel);
  ws.ws_ypixel = static_cast<unsigned short>(ypixel);
  return ::ioctl(master_, TIOCSWINSZ, &ws) == 0;
}

}  // namespace pty
