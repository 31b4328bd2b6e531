// The keys file, as --keys replays it and --keys-log writes it: raw key bytes, Enter as a line
// end (LF, CR LF or a lone CR, the one rule of line_ends.h), keys that send no byte left out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/frontend/line_ends.h"

namespace basrt {

// The keys that the bytes of a keys file stand for.
std::vector<int> keys_from_bytes(std::string_view bytes);

// The bytes that stand for `key` in a keys file ("" for a key that sends no byte).
std::string key_bytes(int key);

// Keys to be typed, taken one at a time.
class KeySequence {
 public:
  virtual ~KeySequence() = default;
  // The next key, or nothing: at the end, or (when ready_fd() names a descriptor) none yet.
  virtual std::optional<int> next() = 0;
  // After next() gave nothing: the descriptor whose data brings more keys, or -1 at the end.
  virtual int ready_fd() const { return -1; }
};

// The keys of a list.
std::unique_ptr<KeySequence> make_key_list(std::vector<int> keys);

// The keys of a keys file, read a block at a time as they are taken, so that a file of any size
// (or an endless one, a FIFO, /dev/zero) is replayed in the same small memory. The file is opened
// and read without blocking: a FIFO whose writer has not written yet gives no key for now (the
// caller waits on ready_fd() with whatever else it watches), and a FIFO with no writer at all
// reads as the end of the file.
class KeysFileReader : public KeySequence {
 public:
  static constexpr size_t kBlock = 64 * 1024;

  // Opens `path` and reads its first block of `block` bytes: nullptr after telling why in `why`.
  static std::unique_ptr<KeysFileReader> open(const std::string& path, std::string& why,
                                              size_t block = kBlock);
  ~KeysFileReader() override;
  KeysFileReader(const KeysFileReader&) = delete;
  KeysFileReader& operator=(const KeysFileReader&) = delete;

  // Raises DeviceFault when the file cannot be read further.
  std::optional<int> next() override;
  int ready_fd() const override { return waiting_ ? fd_ : -1; }

 private:
  KeysFileReader(int fd, std::string path, size_t block)
      : fd_(fd), path_(std::move(path)), block_(std::max<size_t>(block, 1)) {}
  int fill();  // reads the next block: 0, or the errno of the failure

  int fd_;
  std::string path_;
  std::vector<uint8_t> block_;
  size_t size_ = 0;
  size_t at_ = 0;
  bool ended_ = false;
  bool waiting_ = false;  // the last read found no data yet, the writer still there
  LineEnds line_ends_;
};

}  // namespace basrt
