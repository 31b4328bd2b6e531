// The keyboard side of the terminal: turns the bytes a terminal sends in raw mode into the keys of
// the machine (KeyCode in machine.h). Pure: it is fed bytes as they are read, in pieces of any
// size, and is told when the short wait after a lone Esc has passed. It never reads a clock. Its
// keys go back to TerminalInput (terminal_input.h), which keeps the time and the answers to the
// terminal's own queries.
//
// What comes out: printable ASCII and control bytes as themselves (3 is Ctrl-C), CR and LF as
// Enter, arrows, Home, End, Insert, Delete, Page Up/Down and F1 to F12 as special keys. Escape
// sequences it does not know, control strings (OSC, DCS and the like, up to BEL or ST), Alt
// combinations and UTF-8 characters are swallowed whole, so that none of their bytes turn into
// printable keys. Each whole escape sequence is first offered to the answers of the terminal's
// queries (TerminalAnswers, when one is given); what they take is no key.
//
// An answer cut short: when the caller finds a held sequence's time passed while the answers may
// still come, it sets it aside (set_aside) instead of dropping it. The bytes that come later and
// continue it take it up again (it is resumed): completed as an answer they are its remains and
// no key, however late they came; a byte that cannot continue it is a key typed between the
// pieces, and is a key. Resumed bytes that end in no answer are the keys they were typed as
// (replayed from the ground state), and the piece stays set aside for its rest. DA1, the last
// answer, ends the wait for any rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/frontend/line_ends.h"

namespace basrt {

class TerminalAnswers;

class KeyDecoder {
 public:
  // `answers` (may be null) is offered every whole CSI sequence and control string first.
  explicit KeyDecoder(TerminalAnswers* answers = nullptr) : answers_(answers) {}

  // Decodes `bytes` and returns the keys they complete, in order. An unfinished sequence is kept
  // for the next call.
  std::vector<int> feed(std::string_view bytes);

  // True while an unfinished sequence waits for more bytes; the caller then calls expire() if
  // nothing arrives within a short time (kEscTimeoutMs).
  bool pending() const { return !held_.empty(); }
  // True while the unfinished sequence can still become an answer to a query (an Esc, a CSI
  // sequence or a control string), rather than a UTF-8 character or an SS3 key.
  bool held_may_be_answer() const;

  // Nothing followed in time: a lone Esc is the Esc key; any other unfinished sequence is dropped.
  // Resumed bytes are the keys they were typed as.
  std::vector<int> expire();

  // What a lone Esc set aside stands for until its rest comes: the key still owed (given with
  // the first byte that does not continue it), or given at once (the Esc key now; the rest of an
  // answer that still follows is no key).
  enum class EscAside { kOwed, kGiven };
  // The held sequence, which may be an answer, is a piece of one whose rest is late: it is set
  // aside for its rest. A lone Esc is set aside as `esc` says unless an answer has already come
  // (then it starts the next answer). Anything else held is expired.
  std::vector<int> set_aside(EscAside esc);
  // True while the held bytes are a set-aside piece taken up again by later bytes.
  bool resumed() const { return resumed_; }

  // How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
  static constexpr int kEscTimeoutMs = 40;

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kLinuxFn, kUtf8, kString, kStringEsc };

  void take(uint8_t byte, std::vector<int>& keys);
  void take_ground(uint8_t byte, std::vector<int>& keys);
  void take_csi(uint8_t byte, std::vector<int>& keys);
  void finish_csi(uint8_t final_byte, std::vector<int>& keys);
  void reset();
  void hold(uint8_t byte);
  void end_string();
  // The piece set aside: what it is, its bytes and the state they leave.
  enum class Cut { kNone, kPiece, kOwedEsc, kGivenEsc };
  bool continues_cut(uint8_t byte) const;
  void resume();
  void resume_failed(std::vector<int>& keys);
  void took_answer();
  void clear_cut();

  TerminalAnswers* answers_;
  State state_ = State::kGround;
  std::string held_;       // bytes of the unfinished sequence (a control string's body too)
  bool held_cut_ = false;  // the sequence was longer than what is held: no answer
  int utf8_left_ = 0;      // continuation bytes still expected
  LineEnds line_ends_;     // a LF right after a CR is that CR's Enter
  bool answered_ = false;  // an answer has come: a lone Esc now starts the next one

  Cut cut_ = Cut::kNone;
  std::string cut_held_;
  State cut_state_ = State::kGround;
  bool resumed_ = false;
  std::string resumed_bytes_;  // the bytes that took the piece up again, as they came
  bool replaying_ = false;     // resumed bytes read again as keys: they resume nothing
};

// One key as a readable name, for messages and tests ("a", "Enter", "Up", "F5", "0x03").
std::string key_name(int key);

}  // namespace basrt
