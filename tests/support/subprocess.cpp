/*
 * Starts a child with fork and execv, its three standard streams joined to pipes, and serves those
 * pipes from one poll loop in the parent. The child is waited for only after both outputs have
 * closed. Failed pipes or forks throw, while a child that cannot enter its directory or start its
 * program shows up as exit status 126 or 127. The file helpers are independent of this.
 */
#include "tests/support/subprocess.h"

#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace subprocess {

namespace {

// Sets the descriptor to -1, which makes a second call harmless and tells the poll loop that this
// end is done.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Outcome run(const std::vector<std::string>& argv, const std::string& input,
            const std::string& cwd) {
  int in[2], out[2], err[2];
  if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must drop its copy of in[1], or its standard input would never reach end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  int to_child = in[1];
  int from_out = out[0];
  int from_err = err[0];
  // Feed the input and drain both outputs together, so that no pipe fills up and blocks.
  std::signal(SIGPIPE, SIG_IGN);
  Outcome outcome;
  size_t written = 0;
  if (input.empty()) close_fd(to_child);
  while (from_out >= 0 || from_err >= 0) {
    // poll skips entries with a negative descriptor, so closed ends can stay in the array.
    pollfd fds[3] = {{to_child, POLLOUT, 0}, {from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(to_child, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // With SIGPIPE ignored, a child that stops reading makes write fail, which ends the feeding
      // instead of killing this process.
      if (n < 0 || written == input.size()) close_fd(to_child);
    }
    char buf[4096];
    for (int k = 1; k <= 2; ++k) {
      int& fd = k == 1 ? from_out : from_err;
      // POLLHUP can arrive with data still in the pipe, so reading goes on until read returns 0.
      if (fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
          (k == 1 ? outcome.out : outcome.err).append(buf, static_cast<size_t>(n));
        } else {
          close_fd(fd);
        }
      }
    }
  }
  close_fd(to_child);
  int wstatus = 0;
  rusage usage{};
  ::wait4(pid, &wstatus, 0, &usage);
  outcome.peak_rss_kib = usage.ru_maxrss;
  // A child killed by signal 9 gives 137.
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/radiocalc-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  // readdir promises no order; sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace subprocess
