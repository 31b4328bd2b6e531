// "CR LF is one Enter": the one rule for line ends wherever keys are made from bytes (the
// terminal's decoder, a scripted keyboard, a keys file). CR is Enter, LF is Enter, and a LF right
// after a CR that was taken as Enter belongs to that Enter and makes no key. The Enter is given at
// the CR itself, so a read that stops between the CR and its LF waits for nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "common/model/machine.h"

namespace basrt {

class LineEnds {
 public:
  static bool is_line_end(uint8_t byte) { return byte == '\r' || byte == '\n'; }

  // Feed every byte in order. True for the LF that completes a CR LF: that byte makes no key.
  bool completes_enter(uint8_t byte) {
    const bool drop = after_cr_ && byte == '\n';
    after_cr_ = false;
    return drop;
  }

  // Tell when a CR or LF has been taken as Enter (a CR then waits for its LF).
  void took_enter(uint8_t byte) { after_cr_ = byte == '\r'; }

  // For a plain byte stream: the key `byte` stands for, nothing for the LF of a CR LF.
  std::optional<int> key(uint8_t byte) {
    if (completes_enter(byte)) return std::nullopt;
    if (!is_line_end(byte)) return byte;
    took_enter(byte);
    return kKeyEnter;
  }

 private:
  bool after_cr_ = false;
};

}  // namespace basrt
