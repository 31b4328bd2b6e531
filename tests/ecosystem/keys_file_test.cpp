// Saved sessions and the print-screen key at the level of the front-end decorators: the keys
// file form, replay before the keyboard, the log of what the keyboard delivers, and the
// print-screen key taken out of the keys.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/frontend/keys_file.h"
#include "common/frontend/scripted.h"
#include "tests/ecosystem/support.h"

namespace {

using basrt::kKeyEnter;

// A keyboard that delivers given key codes one per wait, as a terminal delivers F12.
class FakeKeyboard : public basrt::Frontend {
 public:
  explicit FakeKeyboard(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}
  bool await_key(basrt::Machine& m) override {
    if (keys_.empty()) return false;
    m.keys.push_back(keys_.front());
    keys_.pop_front();
    return true;
  }
  void poll_keys(basrt::Machine& m) override { await_key(m); }
  void pause(basrt::Machine&, double) override {}
  void finish(const basrt::Machine&, int) override {}

 private:
  std::deque<int> keys_;
};

// Takes keys through `frontend` the way the console does, until the keyboard ends.
std::vector<int> take_all(basrt::Frontend& frontend, basrt::Machine& m) {
  std::vector<int> keys;
  while (frontend.await_key(m)) {
    while (!m.keys.empty()) {
      keys.push_back(m.keys.front());
      m.keys.pop_front();
    }
  }
  return keys;
}

TEST(KeysFile, BytesAndKeys) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"50\n", {'5', '0', kKeyEnter}},
      {"a\r\nb", {'a', kKeyEnter, 'b'}},
      {"\r\r\n", {kKeyEnter, kKeyEnter}},
      {"\x1b\x08\x7f", {27, 8, 127}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(basrt::keys_from_bytes(c.bytes), c.keys) << c.bytes;
  EXPECT_EQ(basrt::key_bytes(kKeyEnter), "\n");
  EXPECT_EQ(basrt::key_bytes('y'), "y");
  EXPECT_EQ(basrt::key_bytes(27), "\x1b");
  EXPECT_EQ(basrt::key_bytes(basrt::kKeyUp), "");
  EXPECT_EQ(basrt::key_bytes(basrt::kKeyF12), "");
}

TEST(KeysFile, ReplayedKeysComeFirstThenTheKeyboard) {
  auto source = basrt::make_string_source("3\n");
  basrt::ScriptedFrontend keyboard(*source, {});
  basrt::KeyReplayFrontend replay(keyboard, {'1', kKeyEnter});
  basrt::Machine m;
  EXPECT_EQ(take_all(replay, m), (std::vector<int>{'1', kKeyEnter, '3', kKeyEnter}));
  EXPECT_TRUE(m.input_ended);
  // A poll takes a replayed key as if it had been typed ahead.
  basrt::KeyReplayFrontend polled(keyboard, {'Y'});
  polled.poll_keys(m);
  EXPECT_EQ(m.keys, std::deque<int>{'Y'});
}

TEST(KeysFile, TheLogHoldsWhatTheKeyboardTypedAndNotWhatWasReplayed) {
  const std::string path = subprocess::make_temp_dir() + "/session.keys";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  auto source = basrt::make_string_source("ab\r\nc\n");
  basrt::ScriptedFrontend scripted(*source, {});
  FakeKeyboard terminal_keys({'N', basrt::kKeyUp, kKeyEnter});
  {
    basrt::KeyLogFrontend log(scripted, fd, path);
    basrt::KeyReplayFrontend replay(log, {'z', kKeyEnter});
    basrt::Machine m;
    EXPECT_EQ(take_all(replay, m), (std::vector<int>{'z', kKeyEnter, 'a', 'b', kKeyEnter, 'c', kKeyEnter}));
    EXPECT_EQ(log.failure(), "");
  }
  EXPECT_EQ(subprocess::read_file(path), "ab\nc\n");
  // Logging appends; a key that sends no byte leaves nothing in the file.
  const int again = ::open(path.c_str(), O_WRONLY | O_APPEND);
  {
    basrt::KeyLogFrontend log(terminal_keys, again, path);
    basrt::Machine m;
    EXPECT_EQ(take_all(log, m), (std::vector<int>{'N', basrt::kKeyUp, kKeyEnter}));
  }
  EXPECT_EQ(subprocess::read_file(path), "ab\nc\nN\n");
  // What was logged replays as the same keys.
  EXPECT_EQ(basrt::keys_from_bytes(subprocess::read_file(path)),
            (std::vector<int>{'a', 'b', kKeyEnter, 'c', kKeyEnter, 'N', kKeyEnter}));
}

TEST(KeysFile, ThePrintScreenKeyNeverReachesTheProgram) {
  FakeKeyboard keyboard({'a', basrt::kKeyF12, 16, 'b', 16});
  std::vector<std::string> dumps;
  basrt::PrintScreenFrontend print_screen(keyboard, {basrt::kKeyF12, 16},
                                          [&](const basrt::Machine& m) {
                                            dumps.push_back(std::string(1, static_cast<char>(m.cell(1, 1).code)));
                                          });
  basrt::Machine m;
  m.graphics = true;
  m.cell(1, 1).code = 'X';
  ASSERT_TRUE(print_screen.await_key(m));
  EXPECT_EQ(m.keys, std::deque<int>{'a'});
  m.keys.clear();
  // Both print-screen keys are taken out on the way to the next ordinary key.
  ASSERT_TRUE(print_screen.await_key(m));
  EXPECT_EQ(m.keys, std::deque<int>{'b'});
  EXPECT_EQ(dumps, (std::vector<std::string>{"X", "X"}));
  m.keys.clear();
  // A poll that finds only the print-screen key finds nothing; the keyboard then ends.
  m.graphics = false;
  print_screen.poll_keys(m);
  EXPECT_TRUE(m.keys.empty());
  EXPECT_EQ(dumps.size(), 2u);  // in text mode the key does nothing
  EXPECT_FALSE(print_screen.await_key(m));
}

}  // namespace
