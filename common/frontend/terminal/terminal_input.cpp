// The times of held bytes: the Esc time for keys, the answer window for what may be an answer.
#include "common/frontend/terminal/terminal_input.h"

#include <algorithm>

namespace basrt {

void TerminalInput::expect_answers(Ms now) {
  asked_ = true;
  window_end_ = now + kGraphicsAnswerLimitMs;
}

bool TerminalInput::awaiting_answers(Ms now) const {
  return asked_ && !answers_.complete() && now < window_end_;
}

std::vector<int> TerminalInput::feed(std::string_view bytes, Ms now) {
  std::vector<int> keys = settle(now);
  const auto add = [&keys](const std::vector<int>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
  };
  // Held within the window past the Esc time: what comes now is a later piece of an answer, or
  // a key typed between its pieces.
  if (pieces_awaited() && decoder_.pending() && !decoder_.resumed() &&
      decoder_.held_may_be_answer() && now >= last_read_ + KeyDecoder::kEscTimeoutMs) {
    add(decoder_.set_aside(KeyDecoder::EscAside::kOwed));
  }
  add(decoder_.feed(bytes));
  if (decoder_.pending()) last_read_ = now;
  return keys;
}

TerminalInput::Ms TerminalInput::due() const {
  if (!decoder_.pending()) return -1;
  if (decoder_.resumed()) return last_read_ + kAnswerGapMs;
  const Ms key_due = last_read_ + KeyDecoder::kEscTimeoutMs;
  // Held while the answers were awaited, a sequence that may be one waits for the window; DA1
  // closes the window at once, as nothing follows it.
  if (pieces_awaited() && decoder_.held_may_be_answer()) return std::max(key_due, window_end_);
  return key_due;
}

std::vector<int> TerminalInput::settle(Ms now) {
  const Ms at = due();
  if (at < 0 || now < at) return {};
  if (pieces_awaited() && !decoder_.resumed() && decoder_.held_may_be_answer()) {
    // A lone Esc held over the window's end may have begun an answer that is slow to come; one
    // held after it is the Esc key, as on any terminal.
    return decoder_.set_aside(last_read_ < window_end_ ? KeyDecoder::EscAside::kOwed
                                                       : KeyDecoder::EscAside::kGiven);
  }
  return decoder_.expire();
}

}  // namespace basrt
