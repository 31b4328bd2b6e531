// Appending without hanging: a non-blocking descriptor, polled in short slices so that the hook
// can look for an interruption while a device takes nothing.
#include "common/devices/append_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace basrt {

namespace {

constexpr int kSliceMs = 100;

}  // namespace

AppendFile::AppendFile(std::string path, double stall_seconds)
    : path_(std::move(path)),
      stall_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(stall_seconds))) {}

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

int AppendFile::open() {
  if (fd_ >= 0) return 0;
  if (given_up_) return ETIMEDOUT;
  return open_until(Clock::now() + stall_);
}

int AppendFile::append(std::string_view bytes) {
  if (given_up_) return ETIMEDOUT;
  const auto deadline = Clock::now() + stall_;
  if (fd_ < 0) {
    if (const int error = open_until(deadline)) return error;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      stalled_for_a_while();  // a signal arrived: it may ask to stop
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return errno;
    } else if (n == 0) {
      return EIO;
    } else if (!wait_writable(deadline)) {
      return ETIMEDOUT;
    }
  }
  return 0;
}

std::string AppendFile::describe(int error) const {
  if (error != ETIMEDOUT) return std::strerror(error);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(stall_).count());
  return std::string("no byte taken for ") + seconds + " seconds";
}

// A FIFO without a reader refuses a non-blocking open with ENXIO: keep trying until the
// deadline, as a printer that is switched on late.
int AppendFile::open_until(Clock::time_point deadline) {
  for (;;) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ >= 0) return 0;
    const int error = errno;
    if (error == EINTR) {
      stalled_for_a_while();
      continue;
    }
    if (error != ENXIO) return error;
    if (Clock::now() >= deadline) return ETIMEDOUT;
    stalled_for_a_while();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool AppendFile::wait_writable(Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return true;  // let write() report the error
    stalled_for_a_while();
  }
}

void AppendFile::stalled_for_a_while() {
  if (!while_stalled_) return;
  try {
    while_stalled_();
  } catch (...) {
    given_up_ = true;
    throw;
  }
}

}  // namespace basrt
