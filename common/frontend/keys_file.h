// Front-end decorators for saved sessions and the print-screen key. Each wraps another front-end
// (terminal or scripted) and changes only where keys come from or go:
//
// * KeyReplayFrontend (--keys FILE): the keys of a file are typed first, then the wrapped
//   keyboard takes over, so a saved design is replayed and continued by hand.
// * KeyLogFrontend (--keys-log FILE): every key the wrapped keyboard delivers is appended to a
//   file at once, in the form a scripted keyboard takes (Enter as LF); keys that send no byte
//   (arrows, function keys) are not logged.
// * PrintScreenFrontend: the print-screen key(s) never reach the program; in graphics mode each
//   press hands the machine to a callback (which writes a screen dump) and the screen stays as it
//   is.
//
// A keys file is raw key bytes: LF ends a line, a CR before it is dropped, a lone CR is Enter too.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/frontend/frontend.h"

namespace basrt {

// The keys that the bytes of a keys file stand for.
std::vector<int> keys_from_bytes(std::string_view bytes);

// The bytes that stand for `key` in a keys file ("" for a key that sends no byte).
std::string key_bytes(int key);

class KeyReplayFrontend : public Frontend {
 public:
  KeyReplayFrontend(Frontend& inner, std::vector<int> keys);

  bool await_key(Machine& m) override;
  void poll_keys(Machine& m) override;
  void pause(Machine& m, double seconds) override;
  void finish(const Machine& m, int status) override;

 private:
  bool take_replayed(Machine& m);

  Frontend& inner_;
  std::vector<int> keys_;
  size_t next_ = 0;
};

class KeyLogFrontend : public Frontend {
 public:
  // Appends to the file open on `fd` (which it closes at the end).
  KeyLogFrontend(Frontend& inner, int fd, std::string path);
  ~KeyLogFrontend() override;
  KeyLogFrontend(const KeyLogFrontend&) = delete;
  KeyLogFrontend& operator=(const KeyLogFrontend&) = delete;

  bool await_key(Machine& m) override;
  void poll_keys(Machine& m) override;
  void pause(Machine& m, double seconds) override;
  void finish(const Machine& m, int status) override;

  // The first write failure ("" while there was none).
  const std::string& failure() const { return failure_; }

 private:
  void log_from(const Machine& m, size_t first);

  Frontend& inner_;
  int fd_;
  std::string path_;
  std::string failure_;
};

class PrintScreenFrontend : public Frontend {
 public:
  PrintScreenFrontend(Frontend& inner, std::vector<int> print_keys,
                      std::function<void(const Machine&)> on_print_screen);

  bool await_key(Machine& m) override;
  void poll_keys(Machine& m) override;
  void pause(Machine& m, double seconds) override;
  void finish(const Machine& m, int status) override;

 private:
  // Takes the print-screen keys out of the keys delivered from position `first` on.
  void catch_print_keys(Machine& m, size_t first);

  Frontend& inner_;
  std::vector<int> print_keys_;
  std::function<void(const Machine&)> on_print_screen_;
};

}  // namespace basrt
