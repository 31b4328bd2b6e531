// The scripted front-end: the keyboard is a byte stream (standard input, or a string in tests),
// the display is optional. Each byte is a key, line ends are Enter by the one rule of
// line_ends.h. The whole stream counts as typed ahead: each wait or poll returns the next key.
// Pauses take no real time unless asked for. With no display, the last screen is written as text
// when the program ends.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "common/frontend.h"
#include "common/frontend/line_ends.h"

namespace basrt {

// Where scripted keys come from. `read` blocks until at least one byte is there and returns the
// number of bytes read, or 0 at the end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t read(uint8_t* buffer, size_t size) = 0;
};

// Bytes from a file descriptor (standard input).
std::unique_ptr<ByteSource> make_fd_source(int fd);
// Bytes from a string.
std::unique_ptr<ByteSource> make_string_source(std::string bytes);

struct ScriptedOptions {
  bool realtime = false;       // pauses take real time
  Display* display = nullptr;  // where the screen is shown while the program runs, if anywhere
  std::ostream* final_screen = nullptr;  // with no display: where the last screen is written
};

class ScriptedFrontend : public Frontend {
 public:
  ScriptedFrontend(ByteSource& source, ScriptedOptions options);

  Input await_keys(const Machine& m) override;
  Input poll_keys(const Machine& m) override;
  Input pause(const Machine& m, uint64_t us) override;
  void finish(const Machine& m, int status) override;

 private:
  bool fill();                    // reads more bytes; false at the end
  std::optional<int> take_key();  // the next key of the bytes read so far

  ByteSource& source_;
  ScriptedOptions options_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
  LineEnds line_ends_;
};

}  // namespace basrt
