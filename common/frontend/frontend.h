// What connects the machine to the world. A front-end decides how the screen is shown and where
// keys come from; it never changes what a program computes or prints. The services call it only
// to wait: for a key, for the end of a pause, or to show the screen.
#pragma once

#include <stdexcept>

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

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Blocks until at least one key is in m.keys, showing the screen first. Returns false when the
  // keyboard has ended and the queue is empty. Never busy-waits.
  virtual bool await_key(Machine& m) = 0;

  // Moves the keys that are ready now into m.keys without blocking.
  virtual void poll_keys(Machine& m) = 0;

  // Lets `seconds` pass: advances m.clock_us, and takes real time where the front-end does so.
  virtual void pause(Machine& m, double seconds) = 0;

  // The program has ended with `status`: leave its last screen visible (or written out).
  virtual void finish(const Machine& m, int status) = 0;
};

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
