// The one door between the machine and the world. A front-end shows a `const Machine&` (the
// screen) and reports what happened at the keyboard: the keys typed and whether the keyboard has
// ended. It never changes the machine: the Console alone keeps the key queue, the end of input
// and the clock, and takes each report into them. A front-end decides how the screen is shown and
// where keys come from; it never changes what a program computes or prints.
//
// The path of one typed key: the terminal reads its bytes (terminal.cpp), the TerminalInput's
// KeyDecoder turns them into a key (after the answers to the terminal's own query have had their
// pick), the front-end returns it from await_keys; the key filters around the front-end
// (print_screen, key_log, key_replay) see it next; the Console puts it on its queue (next_key),
// and the line input echoes it onto the machine's screen, which the front-end draws at the next
// wait.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/model/machine.h"

namespace basrt {

// The user ended the program from outside (Ctrl-C, SIGTERM, SIGHUP); `status` is the exit status.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int status) : std::runtime_error("interrupted"), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

enum class WaitKind { kLine, kKey };

// What a front-end reports from the keyboard: the keys typed since its last report, oldest first,
// and whether the keyboard has ended (no key will follow these).
struct Input {
  std::vector<int> keys;
  bool ended = false;
  bool operator==(const Input&) const = default;
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Shows `m`, then blocks until at least one key is typed or the keyboard has ended. Never
  // busy-waits.
  virtual Input await_keys(const Machine& m) = 0;

  // Shows `m` and returns the keys that are ready now (often none) without blocking.
  virtual Input poll_keys(const Machine& m) = 0;

  // Shows `m` (its clock already advanced) while a pause of `us` microseconds passes, taking real
  // time where the front-end does so; returns the keys typed meanwhile.
  virtual Input pause(const Machine& m, uint64_t us) = 0;

  // The program has ended with `status`: leave its last screen visible (or written out).
  virtual void finish(const Machine& m, int status) = 0;

  // True for a front-end that shows the documents a program publishes (Machine::documents).
  virtual bool shows_documents() const { return false; }
};

// The real time a pause of `us` microseconds takes where pauses are real: at most a century, so
// that the end of even the longest pause the Console lets through is a time the clock can hold.
inline std::chrono::microseconds real_pause(uint64_t us) {
  constexpr uint64_t kCentury = 100ULL * 366 * 24 * 3600 * 1000000;
  return std::chrono::microseconds(static_cast<int64_t>(std::min(us, kCentury)));
}

// Shows the machine's screen somewhere (a terminal). Used by front-ends whose keyboard is not the
// terminal's, so that a scripted session can still be watched.
class Display {
 public:
  virtual ~Display() = default;
  // Brings what is shown up to date with the machine's screen and cursor.
  virtual void show(const Machine& m) = 0;
  // The program has ended: show the last screen and leave the device as it was found.
  virtual void close(const Machine& m) = 0;
};

// Sees the screen at every wait for input (a line input or a key wait), before the wait.
class WaitObserver {
 public:
  virtual ~WaitObserver() = default;
  virtual void on_wait(const Machine& m, WaitKind kind) = 0;
};

}  // namespace basrt
