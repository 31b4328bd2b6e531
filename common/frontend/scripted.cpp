// The scripted keyboard: bytes become keys one by one, LF and CR LF (and a lone CR) as Enter.
#include "common/frontend/scripted.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ostream>
#include <thread>

#include "common/devices/screen_text.h"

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

std::unique_ptr<ByteSource> make_fd_source(int fd) { return std::make_unique<FdSource>(fd); }
std::unique_ptr<ByteSource> make_string_source(std::string bytes) {
  return std::make_unique<StringSource>(std::move(bytes));
}

ScriptedFrontend::ScriptedFrontend(ByteSource& source, ScriptedOptions options)
    : source_(source), options_(options) {}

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

bool ScriptedFrontend::take_key(Machine& m) {
  if (pos_ >= buffer_.size()) return false;
  const auto byte = static_cast<uint8_t>(buffer_[pos_]);
  if (byte == '\r') {
    // A CR may be the first half of CR LF: look at the next byte before deciding.
    if (pos_ + 1 >= buffer_.size() && !fill()) {
      ++pos_;
      m.keys.push_back(kKeyEnter);
      return true;
    }
    pos_ += (buffer_[pos_ + 1] == '\n') ? 2 : 1;
    m.keys.push_back(kKeyEnter);
    return true;
  }
  ++pos_;
  m.keys.push_back(byte == '\n' ? int{kKeyEnter} : int{byte});
  return true;
}

bool ScriptedFrontend::await_key(Machine& m) {
  if (options_.display) options_.display->show(m);
  while (!take_key(m)) {
    if (!fill()) {
      m.input_ended = true;
      return false;
    }
  }
  return true;
}

void ScriptedFrontend::poll_keys(Machine& m) {
  // The whole script counts as typed ahead: a poll takes the next key if there is one.
  if (!take_key(m) && fill()) take_key(m);
}

void ScriptedFrontend::pause(Machine& m, double seconds) {
  // Only whole microseconds the clock can hold: nothing for a negative or NaN length.
  const double us = seconds > 0 ? std::min(seconds * 1e6, 1.8e19) : 0.0;
  m.clock_us += static_cast<uint64_t>(us);
  if (options_.display) options_.display->show(m);
  if (options_.realtime && us > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(us / 1e6));
  }
}

void ScriptedFrontend::finish(const Machine& m, int /*status*/) {
  if (options_.display) {
    options_.display->close(m);
  } else if (options_.final_screen) {
    *options_.final_screen << screen_text(m);
    options_.final_screen->flush();
  }
}

}  // namespace basrt
