// The scripted front-end: the keyboard is a byte stream (standard input, or a string in tests),
// the display is optional. A line ends at LF; a CR before the LF is dropped (CR LF is one key).
// Pauses take no time unless real time is asked for. With no display, the last screen is
// written as text when the program ends.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "common/frontend/frontend.h"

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
  bool realtime = false;        // pauses take real time
  Display* display = nullptr;   // where the screen is shown while the program runs, if anywhere
  std::ostream* final_screen = nullptr;  // with no display: where the last screen is written
};

class ScriptedFrontend : public Frontend {
 public:
  ScriptedFrontend(ByteSource& source, ScriptedOptions options);

  bool await_key(Machine& m) override;
  void poll_keys(Machine& m) override;
  void pause(Machine& m, double seconds) override;
  void finish(const Machine& m, int status) override;

 private:
  bool fill();                 // reads more bytes; false at the end
  bool take_key(Machine& m);   // moves one key from the buffer into the queue

  ByteSource& source_;
  ScriptedOptions options_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace basrt
