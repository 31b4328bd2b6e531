// Decoding terminal input bytes into machine keys: a small state machine over ESC, CSI, SS3, the
// Linux console's ESC [ [ function keys and UTF-8, holding an unfinished sequence across reads.
#include "common/frontend/terminal/key_decoder.h"

#include <cstdio>

#include "common/frontend/terminal/terminal_graphics.h"
#include "common/model/machine.h"

namespace basrt {

namespace {

constexpr uint8_t kEsc = 0x1b;
// Longer sequences are still swallowed whole, but only this much of them is kept: room for the
// longest answer of a terminal to our queries (a DA1 listing every feature).
constexpr size_t kMaxHeld = 256;

bool is_control(uint8_t b) {
  return b < 0x20 || b == 0x7f;
}
bool is_csi_param(uint8_t b) {
  return b >= 0x30 && b <= 0x3f;
}
bool is_csi_intermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2f;
}
bool is_final(uint8_t b) {
  return b >= 0x40 && b <= 0x7e;
}

// The key of "CSI n ~" for the first parameter n; 0 for none.
int tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return kKeyHome;
    case 2:
      return kKeyInsert;
    case 3:
      return kKeyForwardDelete;
    case 4:
    case 8:
      return kKeyEnd;
    case 5:
      return kKeyPageUp;
    case 6:
      return kKeyPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kKeyF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kKeyF1 + 5 + (n - 17);
    case 23:
    case 24:
      return kKeyF1 + 10 + (n - 23);
    default:
      return 0;
  }
}

// The key of a final byte shared by CSI and SS3 (arrows, Home, End, F1 to F4); 0 for none.
int letter_key(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kKeyUp;
    case 'B':
      return kKeyDown;
    case 'C':
      return kKeyRight;
    case 'D':
      return kKeyLeft;
    case 'H':
      return kKeyHome;
    case 'F':
      return kKeyEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kKeyF1 + (final_byte - 'P');
    default:
      return 0;
  }
}

// The keypad in application mode sends SS3 and a letter for its keys.
int keypad_key(uint8_t final_byte) {
  if (final_byte == 'M') return kKeyEnter;
  if (final_byte == 'X') return '=';
  if (final_byte >= 'j' && final_byte <= 'y') return "*+,-./0123456789"[final_byte - 'j'];
  return 0;
}

}  // namespace

std::vector<int> KeyDecoder::feed(std::string_view bytes) {
  std::vector<int> keys;
  for (const char c : bytes) take(static_cast<uint8_t>(c), keys);
  return keys;
}

std::vector<int> KeyDecoder::expire() {
  std::vector<int> keys;
  if (resumed_) {
    resume_failed(keys);
    return keys;
  }
  if (state_ == State::kEsc) keys.push_back(kKeyEsc);
  reset();
  return keys;
}

std::vector<int> KeyDecoder::set_aside(EscAside esc) {
  if (resumed_ || held_cut_ || !held_may_be_answer()) return expire();
  std::vector<int> keys;
  cut_held_ = held_;
  cut_state_ = state_;
  if (state_ != State::kEsc || answered_) {
    cut_ = Cut::kPiece;
  } else if (esc == EscAside::kOwed) {
    cut_ = Cut::kOwedEsc;
  } else {
    cut_ = Cut::kGivenEsc;
    keys.push_back(kKeyEsc);
  }
  reset();
  return keys;
}

// The bytes that may follow the piece in an answer: after a lone Esc the start of a CSI answer
// or of the kitty reply; then what a CSI sequence or a control string is made of.
bool KeyDecoder::continues_cut(uint8_t byte) const {
  switch (cut_state_) {
    case State::kEsc:
      return byte == '[' || byte == '_';
    case State::kCsi:
      return is_csi_param(byte) || is_csi_intermediate(byte) || is_final(byte);
    case State::kString:
      return byte == 0x07 || byte == kEsc || byte == 0x7f || !is_control(byte);
    case State::kStringEsc:
      return byte == '\\';
    default:
      return false;
  }
}

void KeyDecoder::resume() {
  state_ = cut_state_;
  held_ = cut_held_;
  held_cut_ = false;
  resumed_ = true;
  resumed_bytes_.clear();
}

// The resumed bytes made no answer: they were typed, and are read again as keys. The piece stays
// set aside for its rest; a lone Esc whose key was owed was the Esc key.
void KeyDecoder::resume_failed(std::vector<int>& keys) {
  const std::string bytes = std::move(resumed_bytes_);
  resumed_ = false;
  resumed_bytes_.clear();
  reset();
  if (cut_ == Cut::kOwedEsc) {
    keys.push_back(kKeyEsc);
    cut_ = Cut::kGivenEsc;
  }
  replaying_ = true;
  for (const char c : bytes) take(static_cast<uint8_t>(c), keys);
  replaying_ = false;
}

// An answer came whole: a piece set aside is done with when it was this answer's, or when this
// was DA1, after which the terminal sends nothing more.
void KeyDecoder::took_answer() {
  answered_ = true;
  if (resumed_ || (answers_ != nullptr && answers_->complete())) clear_cut();
  resumed_ = false;
  resumed_bytes_.clear();
}

void KeyDecoder::clear_cut() {
  cut_ = Cut::kNone;
  cut_held_.clear();
  cut_state_ = State::kGround;
}

bool KeyDecoder::held_may_be_answer() const {
  return state_ == State::kEsc || state_ == State::kCsi || state_ == State::kString ||
         state_ == State::kStringEsc;
}

void KeyDecoder::reset() {
  state_ = State::kGround;
  held_.clear();
  held_cut_ = false;
  utf8_left_ = 0;
}

void KeyDecoder::hold(uint8_t byte) {
  if (held_.size() < kMaxHeld) {
    held_.push_back(static_cast<char>(byte));
  } else {
    held_cut_ = true;
  }
}

void KeyDecoder::take(uint8_t byte, std::vector<int>& keys) {
  // A terminal that sends CR LF for Enter gives one Enter (a CR as Enter leaves the ground state
  // as it is, so the LF that completes it always arrives here).
  if (line_ends_.completes_enter(byte)) return;
  if (state_ == State::kGround && cut_ != Cut::kNone && !replaying_) {
    if (continues_cut(byte)) {
      resume();
    } else if (cut_ == Cut::kOwedEsc) {
      // The Esc set aside was the key, as far as this byte tells; an answer's rest that still
      // follows is no key.
      keys.push_back(kKeyEsc);
      cut_ = Cut::kGivenEsc;
    }
  }
  if (resumed_) {
    resumed_bytes_.push_back(static_cast<char>(byte));
    // No answer is this long: what continues it is typed.
    if (resumed_bytes_.size() > kMaxHeld) return resume_failed(keys);
  }
  switch (state_) {
    case State::kGround:
      take_ground(byte, keys);
      return;
    case State::kEsc:
      if (byte == '[') {
        state_ = State::kCsi;
        held_.push_back('[');
      } else if (byte == 'O') {
        state_ = State::kSs3;
        held_.push_back('O');
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        state_ = State::kString;  // OSC, DCS, SOS, PM, APC: a string up to BEL or ST
        held_.push_back(static_cast<char>(byte));
      } else if (byte == kEsc) {
        keys.push_back(kKeyEsc);  // the first Esc stood alone; the second may start a sequence
      } else if (is_control(byte)) {
        // Alt with Enter, Backspace or a Ctrl key: not a key of the machine, except that Ctrl-C
        // must always get through.
        reset();
        if (byte == 3) take_ground(byte, keys);
      } else {
        // Alt with a key (ESC and a character, or the lead byte of one): not a key of the machine.
        reset();
        if (byte >= 0x80) take_ground(byte, keys);
      }
      return;
    case State::kCsi:
      take_csi(byte, keys);
      return;
    case State::kSs3:
      if (is_csi_param(byte)) {
        hold(byte);
      } else if (is_final(byte)) {
        int key = letter_key(byte);
        if (key == 0 && held_.size() == 2) key = keypad_key(byte);
        if (key != 0) keys.push_back(key);
        reset();
      } else {
        reset();  // broken off: the byte counts on its own
        take_ground(byte, keys);
      }
      return;
    case State::kLinuxFn:
      reset();
      if (byte >= 'A' && byte <= 'E') {
        keys.push_back(kKeyF1 + (byte - 'A'));
      } else if (is_control(byte) || byte >= 0x80) {
        take_ground(byte, keys);
      }
      return;
    case State::kString:
      if (byte == 0x07) {
        end_string();
      } else if (byte == kEsc) {
        state_ = State::kStringEsc;
      } else if (is_control(byte) && byte != 0x7f) {
        if (resumed_) return resume_failed(keys);
        reset();  // broken off: the control counts on its own
        take_ground(byte, keys);
      } else {
        hold(byte);
      }
      return;
    case State::kStringEsc:
      if (byte == '\\') {
        end_string();  // ESC \ ends the string
      } else {
        if (resumed_) return resume_failed(keys);
        reset();  // a new sequence begins
        take(kEsc, keys);
        take(byte, keys);
      }
      return;
    case State::kUtf8:
      if (byte >= 0x80 && byte <= 0xbf) {
        if (--utf8_left_ == 0) reset();  // a whole character the machine cannot type: dropped
      } else {
        reset();
        take_ground(byte, keys);
      }
      return;
  }
}

void KeyDecoder::end_string() {
  // A control string is never a key: only the answers may make something of it.
  if (answers_ && !held_cut_) answers_->take_string(held_[1], std::string_view(held_).substr(2));
  if (answers_) took_answer();
  reset();
}

void KeyDecoder::take_ground(uint8_t byte, std::vector<int>& keys) {
  if (byte == kEsc) {
    state_ = State::kEsc;
    held_.assign(1, static_cast<char>(kEsc));
  } else if (LineEnds::is_line_end(byte)) {
    line_ends_.took_enter(byte);
    keys.push_back(kKeyEnter);
  } else if (byte < 0x80) {
    keys.push_back(byte);
  } else if (byte >= 0xc2 && byte <= 0xf4) {
    state_ = State::kUtf8;
    held_.assign(1, static_cast<char>(byte));
    utf8_left_ = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
  }
  // Other bytes from 128 on are no valid start of a UTF-8 character: dropped.
}

void KeyDecoder::take_csi(uint8_t byte, std::vector<int>& keys) {
  if (byte == '[' && held_.size() == 2) {
    if (resumed_) return resume_failed(keys);
    state_ = State::kLinuxFn;  // ESC [ [ A..E: the Linux console's F1 to F5
  } else if (is_csi_param(byte) || is_csi_intermediate(byte)) {
    hold(byte);
  } else if (is_final(byte)) {
    const bool answer =
        answers_ && !held_cut_ && answers_->take_csi(std::string_view(held_).substr(2), byte);
    std::vector<int> key;
    if (!answer) finish_csi(byte, key);
    // Resumed, only an answer, or a key whose Esc was not given already, reads as the whole.
    if (resumed_ && !answer && (key.empty() || cut_ == Cut::kGivenEsc)) {
      return resume_failed(keys);
    }
    keys.insert(keys.end(), key.begin(), key.end());
    if (answer) {
      took_answer();
    } else if (resumed_) {
      resumed_ = false;
      clear_cut();
    }
    reset();
  } else {
    if (resumed_) return resume_failed(keys);
    reset();  // broken off: the byte counts on its own (so Ctrl-C always gets through)
    take_ground(byte, keys);
  }
}

void KeyDecoder::finish_csi(uint8_t final_byte, std::vector<int>& keys) {
  // Parameters are digits and semicolons; private markers and intermediates mean a report or a
  // key form we do not ask for.
  const std::string_view params = std::string_view(held_).substr(2);
  int first = -1;
  for (const char c : params) {
    if (c == ';') {
      if (first < 0) first = 0;
      break;
    }
    if (c < '0' || c > '9') return;
    first = (first < 0 ? 0 : first) * 10 + (c - '0');
    if (first > 9999) return;
  }
  for (const char c : params) {
    if ((c < '0' || c > '9') && c != ';') return;
  }
  int key = 0;
  if (final_byte == '~') {
    key = tilde_key(first);
  } else if (first <= 1) {
    key = letter_key(final_byte);  // plain, or with modifiers as "1;5A"
  }
  if (key != 0) keys.push_back(key);
}

std::string key_name(int key) {
  switch (key) {
    case kKeyEnter:
      return "Enter";
    case kKeyEsc:
      return "Esc";
    case kKeyBackspace:
      return "Backspace";
    case kKeyDelete:
      return "Delete";
    case kKeyUp:
      return "Up";
    case kKeyDown:
      return "Down";
    case kKeyLeft:
      return "Left";
    case kKeyRight:
      return "Right";
    case kKeyHome:
      return "Home";
    case kKeyEnd:
      return "End";
    case kKeyInsert:
      return "Insert";
    case kKeyForwardDelete:
      return "ForwardDelete";
    case kKeyPageUp:
      return "PageUp";
    case kKeyPageDown:
      return "PageDown";
    default:
      break;
  }
  if (key >= kKeyF1 && key <= kKeyF12) return "F" + std::to_string(key - kKeyF1 + 1);
  if (key >= 33 && key <= 126) return std::string(1, static_cast<char>(key));
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(key));
  return text;
}

}  // namespace basrt
