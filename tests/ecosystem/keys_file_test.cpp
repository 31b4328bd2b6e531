// Saved sessions and the print-screen key at the level of the key filters: the keys file form,
// replay before the keyboard, the log of what the keyboard returns, the print-screen key taken
// out of the keys, and the order in which the command line stacks them.
#include "common/frontend/keys/keys_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "common/frontend/keys/key_chain.h"
#include "common/frontend/keys/key_log.h"
#include "common/frontend/keys/key_replay.h"
#include "common/frontend/keys/print_screen.h"
#include "common/frontend/scripted.h"
#include "tests/ecosystem/support.h"

namespace {

using basrt::Input;
using basrt::kKeyEnter;

// A keyboard that delivers given key codes one per wait, as a terminal delivers F12, and during
// a pause the keys given for it.
class FakeKeyboard : public basrt::Frontend {
 public:
  explicit FakeKeyboard(std::vector<int> keys, std::vector<int> typed_in_pause = {})
      : keys_(keys.begin(), keys.end()), typed_in_pause_(std::move(typed_in_pause)) {}
  Input await_keys(const basrt::Machine&) override {
    if (keys_.empty()) return Input{{}, true};
    const int key = keys_.front();
    keys_.pop_front();
    return Input{{key}, false};
  }
  Input poll_keys(const basrt::Machine& m) override { return await_keys(m); }
  Input pause(const basrt::Machine&, uint64_t) override { return {std::move(typed_in_pause_)}; }
  void finish(const basrt::Machine&, int) override {}

 private:
  std::deque<int> keys_;
  std::vector<int> typed_in_pause_;
};

// Takes keys through `frontend` the way the console does, until the keyboard tells its end.
std::vector<int> take_all(basrt::Frontend& frontend, const basrt::Machine& m) {
  std::vector<int> keys;
  for (Input input; !input.ended;) {
    input = frontend.await_keys(m);
    keys.insert(keys.end(), input.keys.begin(), input.keys.end());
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
  basrt::ReplayFilter replay(keyboard, {'1', kKeyEnter});
  const basrt::Machine m;
  EXPECT_EQ(take_all(replay, m), (std::vector<int>{'1', kKeyEnter, '3', kKeyEnter}));
  // A poll takes a replayed key as if it had been typed ahead.
  basrt::ReplayFilter polled(keyboard, {'Y'});
  EXPECT_EQ(polled.poll_keys(m), (Input{{'Y'}, false}));
}

TEST(KeysFile, TheLogHoldsWhatTheKeyboardTypedAndNotWhatWasReplayed) {
  const std::string path = subprocess::make_temp_dir() + "/session.keys";
  auto source = basrt::make_string_source("ab\r\nc\n");
  basrt::ScriptedFrontend scripted(*source, {});
  FakeKeyboard terminal_keys({'N', basrt::kKeyUp, kKeyEnter});
  {
    basrt::KeyLogFilter log(scripted, std::make_unique<basrt::AppendFile>(path, 1.0));
    basrt::ReplayFilter replay(log, {'z', kKeyEnter});
    const basrt::Machine m;
    EXPECT_EQ(take_all(replay, m),
              (std::vector<int>{'z', kKeyEnter, 'a', 'b', kKeyEnter, 'c', kKeyEnter}));
  }
  EXPECT_EQ(subprocess::read_file(path), "ab\nc\n");
  // Logging appends; a key that sends no byte leaves nothing in the file.
  {
    basrt::KeyLogFilter log(terminal_keys, std::make_unique<basrt::AppendFile>(path, 1.0));
    const basrt::Machine m;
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
  basrt::PrintScreenFilter print_screen(
      keyboard, {basrt::kKeyF12, 16}, [&](const basrt::Machine& m) {
        dumps.push_back(std::string(1, static_cast<char>(m.cell(1, 1).code)));
      });
  basrt::Machine m;
  m.graphics = true;
  m.cell(1, 1).code = 'X';
  EXPECT_EQ(print_screen.await_keys(m), (Input{{'a'}, false}));
  // Both print-screen keys are taken out on the way to the next ordinary key.
  EXPECT_EQ(print_screen.await_keys(m), (Input{{'b'}, false}));
  EXPECT_EQ(dumps, (std::vector<std::string>{"X", "X"}));
  // A poll that finds only the print-screen key finds nothing; the keyboard then ends.
  m.graphics = false;
  EXPECT_TRUE(print_screen.poll_keys(m).keys.empty());
  EXPECT_EQ(dumps.size(), 2u);  // in text mode the key does nothing
  EXPECT_EQ(print_screen.await_keys(m), (Input{{}, true}));
}

// The chain as the command line builds it: replayed keys first and not logged again, the
// print-screen byte neither logged nor passed on, and keys typed during a pause filtered like any
// others (logged, and a print-screen among them dumps the screen).
TEST(KeysFile, TheFiltersStackPrintScreenThenLogThenReplay) {
  const std::string path = subprocess::make_temp_dir() + "/chain.keys";
  FakeKeyboard device({'a', 16, 'b'}, {'p', 16});
  int dumps = 0;
  basrt::KeyChainSettings settings;
  settings.print_keys = {basrt::kKeyF12, 16};
  settings.on_print_screen = [&](const basrt::Machine&) { ++dumps; };
  settings.log = std::make_unique<basrt::AppendFile>(path, 1.0);
  settings.replayed = basrt::make_key_list({'r', kKeyEnter});
  basrt::Machine m;
  m.graphics = true;
  {
    basrt::KeyChain chain(device, std::move(settings));
    EXPECT_EQ(chain.top().await_keys(m), (Input{{'r'}, false}));
    EXPECT_EQ(chain.top().pause(m, 1000), (Input{{'p'}, false}));
    EXPECT_EQ(take_all(chain.top(), m), (std::vector<int>{kKeyEnter, 'a', 'b'}));
  }
  EXPECT_EQ(dumps, 2);
  EXPECT_EQ(subprocess::read_file(path), "pab");
}

}  // namespace
