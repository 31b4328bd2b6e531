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
//
// Until DA1 has come, the rest of an answer may come later still, or a byte at a time: a held
// sequence that may be an answer and whose time has passed (the window's end, or the Esc time
// after it; or a read that comes after the Esc time) is set aside as a piece of one
// (KeyDecoder::set_aside), and the bytes that continue it, however late, are its remains; keys
// typed between the pieces stay keys. Bytes that took a piece up again wait kAnswerGapMs for
// the next, after which they are the keys they were typed as. A lone Esc held over the window's
// end waits for the next byte to tell whether it began an answer.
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

  // How long the bytes that continue a piece of an answer wait for their next byte: longer
  // than the gaps of a terminal that sends its answer a byte at a time over a slow link, short
  // enough that a digit typed while an answer's rest never comes still shows at once.
  static constexpr Ms kAnswerGapMs = 250;

 private:
  // The query went out and DA1 has not come: what is held may be a piece of an answer.
  bool pieces_awaited() const { return asked_ && !answers_.complete(); }

  TerminalAnswers answers_;
  KeyDecoder decoder_{&answers_};
  bool asked_ = false;
  Ms window_end_ = 0;
  Ms last_read_ = 0;  // when the held bytes last grew
};

}  // namespace basrt
