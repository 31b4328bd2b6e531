// Everything the terminal sends, read in one place: the keys typed and the answers to the
// terminal's own start-up query come in on the same descriptor, interleaved and cut into reads
// anywhere. One KeyDecoder parses the bytes; each whole escape sequence is offered to the answers
// first (TerminalAnswers), so that an answer is never a key. Pure, like the decoder: the caller
// tells the time (milliseconds of its own clock) with each read and asks when held bytes are due.
//
// Held bytes: an unfinished sequence waits for the rest of it. A key sequence is whole within
// the Esc time (KeyDecoder::kEscTimeoutMs) after its last byte came; an answer may take longer
// (a slow link, a busy terminal), so while the answers are awaited (from the query until DA1
// comes or the answer window passes) whatever can still be an answer is held to the window's
// end. A lone Esc typed then counts as the Esc key once the answers are in.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/frontend/terminal/key_decoder.h"
#include "common/frontend/terminal/terminal_graphics.h"

namespace basrt {

class TerminalInput {
 public:
  using Ms = int64_t;  // the caller's clock, in milliseconds

  TerminalInput() = default;
  TerminalInput(const TerminalInput&) = delete;  // the decoder points at the answers
  TerminalInput& operator=(const TerminalInput&) = delete;

  // The query has just gone out: its answers are awaited for the answer window from `now`.
  void expect_answers(Ms now);
  // True while the answers are awaited: the query went out, DA1 has not come and the window
  // has not passed.
  bool awaiting_answers(Ms now) const;
  // When the answer window ends (counted from the query).
  Ms answer_window_end() const { return window_end_; }

  // The keys that bytes read at `now` complete, in order (Ctrl-C as 3, like any control key).
  std::vector<int> feed(std::string_view bytes, Ms now);
  // When the held bytes are due for settle(); -1 when nothing is held.
  Ms due() const;
  // At or after due(): the held bytes settled (a lone Esc is the Esc key, the rest dropped).
  // Before it: nothing.
  std::vector<int> settle(Ms now);

  const TerminalAnswers& answers() const { return answers_; }

 private:
  TerminalAnswers answers_;
  KeyDecoder decoder_{&answers_};
  bool asked_ = false;
  Ms window_end_ = 0;
  Ms last_read_ = 0;  // when the held bytes last grew
};

}  // namespace basrt
