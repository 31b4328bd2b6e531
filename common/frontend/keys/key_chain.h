// The keyboard as the program sees it: the device's front-end with the key filters around it.
// Print-screen keys are taken out nearest the device (so they are neither logged nor passed on),
// then what the user types is logged, and the replayed keys come on top, in front of everything
// (so they are not logged again: a session continued by hand with the log as its own replay file
// keeps one copy of each key).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "common/frontend/keys/key_log.h"
#include "common/frontend/keys/key_replay.h"
#include "common/frontend/keys/print_screen.h"

namespace basrt {

struct KeyChainSettings {
  std::vector<int> print_keys;                          // F12, and the --dump-key byte if any
  std::function<void(const Machine&)> on_print_screen;  // writes a screen dump
  std::unique_ptr<AppendFile> log;                      // --keys-log, or none
  std::unique_ptr<KeySequence> replayed;                // --keys, or none
  // The device's keyboard can be asked without waiting (the terminal's): it is watched while
  // the keys file has no data yet, so that Ctrl-C and the ending signals still end the program.
  bool keyboard_polled = false;
};

class KeyChain {
 public:
  KeyChain(Frontend& device, KeyChainSettings settings);

  // The outermost front-end: the one the Console talks to.
  Frontend& top() { return *top_; }

 private:
  PrintScreenFilter print_screen_;
  std::unique_ptr<KeyLogFilter> log_;
  std::unique_ptr<ReplayFilter> replay_;
  Frontend* top_;
};

}  // namespace basrt
