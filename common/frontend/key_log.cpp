// Logged keys: written as they arrive, so that a session cut short by a crash or a power cut is
// kept up to there.
#include "common/frontend/key_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/frontend/keys_file.h"

namespace basrt {

KeyLogFilter::KeyLogFilter(Frontend& inner, int fd, std::string path)
    : KeyFilter(inner), fd_(fd), path_(std::move(path)) {}

KeyLogFilter::~KeyLogFilter() {
  if (fd_ >= 0) ::close(fd_);
}

Input KeyLogFilter::filter(Input input, const Machine& /*m*/) {
  std::string bytes;
  for (const int key : input.keys) bytes += key_bytes(key);
  write_out(bytes);
  return input;
}

void KeyLogFilter::write_out(const std::string& bytes) {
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

}  // namespace basrt
