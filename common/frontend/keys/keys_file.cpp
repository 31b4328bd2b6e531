// Keys file bytes to keys and back; Enter is written as LF, the form every reader takes.
#include "common/frontend/keys/keys_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/devices/device_fault.h"
#include "common/frontend/line_ends.h"
#include "common/model/machine.h"

namespace basrt {

std::vector<int> keys_from_bytes(std::string_view bytes) {
  std::vector<int> keys;
  LineEnds line_ends;
  for (const char c : bytes) {
    if (const auto key = line_ends.key(static_cast<uint8_t>(c))) keys.push_back(*key);
  }
  return keys;
}

std::string key_bytes(int key) {
  if (key == kKeyEnter) return "\n";
  if (key < 0 || key > 255) return "";
  return std::string(1, static_cast<char>(key));
}

namespace {

class KeyList : public KeySequence {
 public:
  explicit KeyList(std::vector<int> keys) : keys_(std::move(keys)) {}
  std::optional<int> next() override {
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<KeySequence> make_key_list(std::vector<int> keys) {
  return std::make_unique<KeyList>(std::move(keys));
}

std::unique_ptr<KeysFileReader> KeysFileReader::open(const std::string& path, std::string& why,
                                                     size_t block) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer with no way out.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<KeysFileReader> reader(new KeysFileReader(fd, path, block));
  // The first block is read at once, so that a path that cannot be read (a directory) is refused
  // before the session starts.
  if (const int error = reader->fill()) {
    why = std::strerror(error);
    return nullptr;
  }
  return reader;
}

KeysFileReader::~KeysFileReader() {
  ::close(fd_);
}

int KeysFileReader::fill() {
  at_ = 0;
  size_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    waiting_ = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (n >= 0) {
      size_ = static_cast<size_t>(n);
      ended_ = n == 0;
      return 0;
    }
    if (waiting_) return 0;
    if (errno != EINTR) return errno;
  }
}

std::optional<int> KeysFileReader::next() {
  for (;;) {
    while (at_ < size_) {
      if (const auto key = line_ends_.key(block_[at_++])) return key;
    }
    if (ended_) return std::nullopt;
    if (const int error = fill()) {
      throw DeviceFault("cannot read keys file " + path_ + ": " + std::strerror(error));
    }
    if (waiting_) return std::nullopt;
  }
}

}  // namespace basrt
