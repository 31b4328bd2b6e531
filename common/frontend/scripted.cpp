// The scripted keyboard: bytes become keys one by one, line ends as Enter.
#include "common/frontend/scripted.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ostream>
#include <thread>

#include "common/frontend/final_screen.h"

namespace basrt {

namespace {

class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  size_t read(uint8_t* buffer, size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno == EINTR) continue;
      // An input left non-blocking by whoever started us has simply nothing yet: wait for it
      // rather than taking the gap for the end of the keys.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd_, POLLIN, 0};
        // The timeout of -1 waits without limit; a signal that interrupts the wait only leads to
        // another read.
        if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return 0;  // a broken input ends like a closed one
    }
  }

 private:
  int fd_;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  // Hands out at most `size` bytes a call. Once pos_ reaches the end, n is 0, which fill() takes
  // as the end of the keys.
  size_t read(uint8_t* buffer, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> make_fd_source(int fd) {
  return std::make_unique<FdSource>(fd);
}
std::unique_ptr<ByteSource> make_string_source(std::string bytes) {
  return std::make_unique<StringSource>(std::move(bytes));
}

ScriptedFrontend::ScriptedFrontend(ByteSource& source, ScriptedOptions options)
    : source_(source), options_(options) {}

// Drops the bytes already taken before appending a chunk, so buffer_ does not keep the whole
// input. The first read of 0 bytes sets ended_ for good, and the source is not read again.
bool ScriptedFrontend::fill() {
  if (ended_) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  uint8_t chunk[4096];
  const size_t n = source_.read(chunk, sizeof chunk);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  buffer_.append(reinterpret_cast<const char*>(chunk), n);
  return true;
}

// May use up a byte and still return nothing: the LF of a CR LF makes no key. line_ends_ outlives
// the call, so a pair split between two chunks still gives one Enter.
std::optional<int> ScriptedFrontend::take_key() {
  while (pos_ < buffer_.size()) {
    if (const auto key = line_ends_.key(static_cast<uint8_t>(buffer_[pos_++]))) return key;
  }
  return std::nullopt;
}

Input ScriptedFrontend::await_keys(const Machine& m) {
  if (options_.display) options_.display->show(m);
  for (;;) {
    // Buffered keys go out before the source is read, so the end is reported only once buffer_ is
    // used up.
    if (const auto key = take_key()) return Input{{*key}, false};
    if (!fill()) return Input{{}, true};
  }
}

Input ScriptedFrontend::poll_keys(const Machine& /*m*/) {
  auto key = take_key();
  // Refills once at most; if that brings only the LF of a CR LF, no key is returned.
  if (!key && fill()) key = take_key();
  return key ? Input{{*key}, false} : Input{};
}

Input ScriptedFrontend::pause(const Machine& m, uint64_t us) {
  if (options_.display) options_.display->show(m);
  // Without realtime the pause returns at once.
  if (options_.realtime && us > 0) std::this_thread::sleep_for(real_pause(us));
  return Input{};
}

// A display takes precedence: the text screen is written only when there is none, and with neither
// option set nothing is shown.
void ScriptedFrontend::finish(const Machine& m, int /*status*/) {
  if (options_.display) {
    options_.display->close(m);
  } else if (options_.final_screen) {
    write_final_screen(*options_.final_screen, m);
  }
}

}  // namespace basrt
