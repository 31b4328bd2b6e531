// Replayed, logged and print-screen keys. The decorators look only at the keys that the wrapped
// front-end has just put into the queue, so keys typed ahead and already queued stay untouched.
#include "common/frontend/keys_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace basrt {

std::vector<int> keys_from_bytes(std::string_view bytes) {
  std::vector<int> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      keys.push_back(kKeyEnter);
    } else if (byte == '\n') {
      keys.push_back(kKeyEnter);
    } else {
      keys.push_back(byte);
    }
  }
  return keys;
}

std::string key_bytes(int key) {
  if (key == kKeyEnter) return "\n";
  if (key < 0 || key > 255) return "";
  return std::string(1, static_cast<char>(key));
}

// --- replay -------------------------------------------------------------------------------------

KeyReplayFrontend::KeyReplayFrontend(Frontend& inner, std::vector<int> keys)
    : inner_(inner), keys_(std::move(keys)) {}

bool KeyReplayFrontend::take_replayed(Machine& m) {
  if (next_ >= keys_.size()) return false;
  m.keys.push_back(keys_[next_++]);
  return true;
}

bool KeyReplayFrontend::await_key(Machine& m) {
  return take_replayed(m) || inner_.await_key(m);
}

void KeyReplayFrontend::poll_keys(Machine& m) {
  if (!take_replayed(m)) inner_.poll_keys(m);
}

void KeyReplayFrontend::pause(Machine& m, double seconds) { inner_.pause(m, seconds); }
void KeyReplayFrontend::finish(const Machine& m, int status) { inner_.finish(m, status); }

// --- log ----------------------------------------------------------------------------------------

KeyLogFrontend::KeyLogFrontend(Frontend& inner, int fd, std::string path)
    : inner_(inner), fd_(fd), path_(std::move(path)) {}

KeyLogFrontend::~KeyLogFrontend() {
  if (fd_ >= 0) ::close(fd_);
}

void KeyLogFrontend::log_from(const Machine& m, size_t first) {
  std::string bytes;
  for (size_t i = first; i < m.keys.size(); ++i) bytes += key_bytes(m.keys[i]);
  // Written at once, so that a session cut short by a crash or a power cut is kept up to there.
  size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (failure_.empty()) failure_ = "cannot write keys log " + path_ + ": " + std::strerror(errno);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

bool KeyLogFrontend::await_key(Machine& m) {
  const size_t first = m.keys.size();
  const bool got = inner_.await_key(m);
  log_from(m, first);
  return got;
}

void KeyLogFrontend::poll_keys(Machine& m) {
  const size_t first = m.keys.size();
  inner_.poll_keys(m);
  log_from(m, first);
}

void KeyLogFrontend::pause(Machine& m, double seconds) { inner_.pause(m, seconds); }
void KeyLogFrontend::finish(const Machine& m, int status) { inner_.finish(m, status); }

// --- print screen -------------------------------------------------------------------------------

PrintScreenFrontend::PrintScreenFrontend(Frontend& inner, std::vector<int> print_keys,
                                         std::function<void(const Machine&)> on_print_screen)
    : inner_(inner),
      print_keys_(std::move(print_keys)),
      on_print_screen_(std::move(on_print_screen)) {}

void PrintScreenFrontend::catch_print_keys(Machine& m, size_t first) {
  for (size_t i = first; i < m.keys.size();) {
    if (std::find(print_keys_.begin(), print_keys_.end(), m.keys[i]) == print_keys_.end()) {
      ++i;
      continue;
    }
    m.keys.erase(m.keys.begin() + static_cast<std::ptrdiff_t>(i));
    // The platform printed only the graphics screen; in text mode the key does nothing.
    if (m.graphics && on_print_screen_) on_print_screen_(m);
  }
}

bool PrintScreenFrontend::await_key(Machine& m) {
  for (;;) {
    const size_t first = m.keys.size();
    if (!inner_.await_key(m)) return !m.keys.empty();
    catch_print_keys(m, first);
    if (!m.keys.empty()) return true;
  }
}

void PrintScreenFrontend::poll_keys(Machine& m) {
  const size_t first = m.keys.size();
  inner_.poll_keys(m);
  catch_print_keys(m, first);
}

void PrintScreenFrontend::pause(Machine& m, double seconds) { inner_.pause(m, seconds); }
void PrintScreenFrontend::finish(const Machine& m, int status) { inner_.finish(m, status); }

}  // namespace basrt
