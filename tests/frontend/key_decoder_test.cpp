// The key decoder as a table: bytes as a terminal sends them (in pieces, as reads may split them)
// and the keys they must give. A lone Esc waits for expire(); unknown sequences, Alt combinations
// and UTF-8 characters give no key at all.
#include "common/frontend/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/model/machine.h"

namespace {

using namespace basrt;

// One row of the table. Each row runs on a decoder of its own, so nothing left open by one row
// reaches the next, and an empty `keys` list asserts that the bytes give no key.
struct Case {
  const char* name;
  std::vector<std::string> reads;  // one entry per read
  // When false, expire() is not called even after the last read, so a sequence still open there
  // adds nothing: a lone "\x1b" must give no key with false and kKeyEsc with true.
  bool expire_after_each;          // the Esc timeout passes after every read
  std::vector<int> keys;
};

// One decoder takes all the reads of the row, so a sequence cut between two reads is continued by
// the second. Keys from feed() are placed before those that expire() gives for the same read,
// which keeps them in order of arrival.
std::vector<int> decode(const Case& c) {
  KeyDecoder d;
  std::vector<int> keys;
  for (const std::string& bytes : c.reads) {
    for (const int k : d.feed(bytes)) keys.push_back(k);
    if (c.expire_after_each) {
      for (const int k : d.expire()) keys.push_back(k);
    }
  }
  return keys;
}

// Turns keys into text, so that a failed comparison prints key names instead of numbers. The space
// after each name keeps neighbours apart.
std::string names(const std::vector<int>& keys) {
  std::string s;
  for (const int k : keys) s += key_name(k) + " ";
  return s;
}

// Some inputs are written as adjacent literals because a \x escape takes in every hex digit after
// it: "\x7fa" would be read as one oversized escape, while "\x7f" "a" is two bytes. Rows built
// from plain literals end at the first NUL, so a case with a zero byte needs a std::string with an
// explicit length.
const std::vector<Case> kCases = {
    {"printable", {"aZ9 ~"}, false, {'a', 'Z', '9', ' ', '~'}},
    {"enter as CR, as LF, CR LF once",
     {"a\rb\nc\r\nd"},
     false,
     {'a', kKeyEnter, 'b', kKeyEnter, 'c', kKeyEnter, 'd'}},
    {"CR LF split across reads", {"x\r", "\ny"}, false, {'x', kKeyEnter, 'y'}},
    {"two Enters stay two", {"\r\r"}, false, {kKeyEnter, kKeyEnter}},
    {"backspace both ways", {"\x7f\x08"}, false, {kKeyDelete, kKeyBackspace}},
    {"ctrl-c and other control bytes", {"\x03\x01\x1a"}, false, {3, 1, 26}},
    {"lone esc needs the timeout", {"\x1b"}, false, {}},
    {"lone esc after timeout", {"\x1b"}, true, {kKeyEsc}},
    {"esc esc: first is a key", {"\x1b\x1b"}, true, {kKeyEsc, kKeyEsc}},
    {"alt ctrl-c is still ctrl-c", {"\x1b\x03"}, false, {3}},
    {"alt enter and alt backspace swallowed",
     {"\x1b\r\x1b\x7f"
      "a"},
     false,
     {'a'}},
    {"esc, a pause, then enter", {"\x1b", "\r"}, true, {kKeyEsc, kKeyEnter}},
    {"alt letter swallowed",
     {"\x1b"
      "a"
      "b"},
     false,
     {'b'}},
    {"arrows CSI", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
    {"arrows SS3", {"\x1bOA\x1bOD"}, false, {kKeyUp, kKeyLeft}},
    {"arrow with modifiers", {"\x1b[1;5C"}, false, {kKeyRight}},
    {"home end both forms",
     {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     false,
     {kKeyHome, kKeyEnd, kKeyHome, kKeyEnd, kKeyHome, kKeyEnd, kKeyHome, kKeyEnd}},
    {"insert delete pages",
     {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
     false,
     {kKeyInsert, kKeyForwardDelete, kKeyPageUp, kKeyPageDown}},
    {"F1-F4 SS3 and CSI",
     {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P"},
     false,
     {kKeyF1, kKeyF1 + 1, kKeyF1 + 2, kKeyF1 + 3, kKeyF1}},
    {"F1-F12 tilde forms",
     {"\x1b[11~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     false,
     {kKeyF1,
      kKeyF1 + 4,
      kKeyF1 + 5,
      kKeyF1 + 6,
      kKeyF1 + 7,
      kKeyF1 + 8,
      kKeyF1 + 9,
      kKeyF1 + 10,
      kKeyF12}},
    {"F12 with modifier", {"\x1b[24;2~"}, false, {kKeyF12}},
    {"linux console F1-F5", {"\x1b[[A\x1b[[E"}, false, {kKeyF1, kKeyF1 + 4}},
    {"keypad application mode", {"\x1bOM\x1bOp\x1bOy\x1bOk"}, false, {kKeyEnter, '0', '9', '+'}},
    {"sequence split byte by byte", {"\x1b", "[", "2", "4", "~", "q"}, false, {kKeyF12, 'q'}},
    {"split sequence survives the timeout check between reads", {"\x1b[", "A"}, false, {kKeyUp}},
    {"unknown CSI swallowed", {"\x1b[99~\x1b[?1;2c\x1b[<0;10;5M\x1b[200~x"}, false, {'x'}},
    {"unknown CSI final swallowed", {"\x1b[5z\x1b[Z"}, false, {}},
    {"unknown SS3 swallowed", {"\x1bOz."}, false, {'.'}},
    {"long sequence swallowed whole", {"\x1b[" + std::string(100, '1') + "~ok"}, false, {'o', 'k'}},
    {"broken CSI lets ctrl-c through", {"\x1b[1\x03"}, false, {3}},
    {"broken CSI after timeout gives nothing", {"\x1b[1"}, true, {}},
    {"control strings swallowed to BEL or ST",
     {"\x1b]0;T\x07"
      "a\x1bP1$r\x1b\\"
      "b\x1b_x\x1b\\"
      "c"},
     false,
     {'a', 'b', 'c'}},
    {"control string split across reads", {"\x1b]11;rgb:", "0/0/0\x1b", "\\z"}, false, {'z'}},
    {"control string cut short by ctrl-c",
     {"\x1b]0;abc\x03"
      "d"},
     false,
     {3, 'd'}},
    {"unfinished control string dropped at the timeout", {"\x1b]0;abc", "d"}, true, {'d'}},
    {"ESC inside a string starts a new sequence", {"\x1b]0;x\x1b[A"}, false, {kKeyUp}},
    {"UTF-8 two, three, four bytes swallowed",
     {"a\xc3\xa9"
      "b\xe2\x82\xac"
      "c\xf0\x9f\x98\x80"
      "d"},
     false,
     {'a', 'b', 'c', 'd'}},
    {"UTF-8 split across reads",
     {"\xe2",
      "\x82",
      "\xac"
      "e"},
     false,
     {'e'}},
    {"stray and invalid high bytes swallowed",
     {"\x80\xbf\xc0\xff"
      "f"},
     false,
     {'f'}},
    {"UTF-8 cut short by ascii",
     {"\xe2\x82"
      "g"},
     false,
     {'g'}},
    {"alt with UTF-8 swallowed", {"\x1b\xc3\xa9h"}, false, {'h'}},
};

// Uses EXPECT, so one run reports every failing row; the row's name is printed because the loop
// shares a single source line.
TEST(KeyDecoder, Table) {
  for (const Case& c : kCases) {
    EXPECT_EQ(names(decode(c)), names(c.keys)) << c.name;
  }
}

// Walks one decoder through ESC, "[" and "B": pending() must hold after each of the first two
// bytes and clear with the final byte that completes the arrow.
TEST(KeyDecoder, PendingOnlyWhileASequenceIsOpen) {
  KeyDecoder d;
  EXPECT_FALSE(d.pending());
  d.feed("\x1b");
  EXPECT_TRUE(d.pending());
  d.feed("[");
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed("B"), std::vector<int>{kKeyDown});
  EXPECT_FALSE(d.pending());
  // 0xe2 begins a three-byte UTF-8 character, so an unfinished character counts as pending too.
  // Unlike a lone Esc, it must give no key when it expires.
  d.feed("\xe2");
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.expire(), std::vector<int>{});
  EXPECT_FALSE(d.pending());
}

// Whatever bytes arrive, in whatever pieces: no printable key is made from a byte that belongs
// to an escape sequence or to a UTF-8 character, and keys come only from the known set.
TEST(KeyDecoder, RandomInputNeverLeaksSequenceBytes) {
  // The seed is fixed, so every run tries the same inputs and a failure can be repeated.
  std::mt19937 rng(12345);
  const std::string alphabet =
      std::string("\x1b[O;0123456789~ABCDHPQ\x80\xa0\xc3\xe2\xf0\x03\r\n", 24);
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::string bytes;
    // Lengths run from 0 to 11, so empty input is tried as well.
    const int length = static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) bytes += alphabet[rng() % alphabet.size()];
    std::vector<int> keys;
    size_t at = 0;
    while (at < bytes.size()) {
      // Pieces are 1 to 3 bytes long. substr() shortens the last one, and `at` may then step past
      // the end, which still stops the loop.
      const size_t n = 1 + rng() % 3;
      for (const int k : d.feed(bytes.substr(at, n))) keys.push_back(k);
      at += n;
    }
    // Closes whatever the input left open, so keys that appear only at the timeout are checked
    // too.
    for (const int k : d.expire()) keys.push_back(k);
    for (const int k : keys) {
      // Relies on the special keys having consecutive codes from kKeyUp to kKeyF12. A new key
      // numbered outside that range and above 127 would fail here.
      const bool special = k >= kKeyUp && k <= kKeyF12;
      EXPECT_TRUE(special || (k >= 0 && k < 128)) << k;
    }
    // Printable keys can only come from printable bytes outside sequences: never more of them
    // than printable bytes in the input.
    int printable_in = 0;
    // Bytes from 0x80 up are left out whether char is signed (negative) or unsigned (above 126).
    for (const char c : bytes) printable_in += (c >= 32 && c < 127);
    int printable_out = 0;
    for (const int k : keys) printable_out += (k >= 32 && k < 127);
    // This is an upper bound, not an exact count, since printable bytes inside sequences are
    // counted as input too: ESC [ A adds 2 to the input side, though its only key is an arrow.
    EXPECT_LE(printable_out, printable_in);
  }
}

TEST(KeyDecoder, PlainTextWithoutEscIsPassedAsIs) {
  // Without ESC and high bytes, every byte is its own key (CR and LF as Enter).
  KeyDecoder d;
  // Ends up with 125 of the 128 ASCII codes. NUL is among them, which is why the string is grown
  // byte by byte. DEL and backspace are too, so kKeyDelete and kKeyBackspace must equal 127 and 8.
  std::string all;
  for (int b = 0; b < 128; ++b) {
    if (b != 27 && b != '\n' && b != '\r') all += static_cast<char>(b);
  }
  const std::vector<int> keys = d.feed(all);
  // Has to be an ASSERT: the loop below indexes `all` by key position, which makes sense only when
  // the counts agree.
  ASSERT_EQ(keys.size(), all.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], static_cast<uint8_t>(all[i]));
}

}  // namespace
