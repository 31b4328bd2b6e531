// "CR LF is one Enter" is one rule: the keys file, the scripted keyboard and the terminal's decoder
// make the same keys of the same line ends, however the bytes are split between reads, and a CR
// is Enter at once, without waiting to see whether a LF follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/frontend/keys/keys_file.h"
#include "common/frontend/scripted.h"
#include "common/frontend/terminal/key_decoder.h"

namespace {

using basrt::kKeyEnter;

// Hands out its bytes `step` at a time and counts the reads.
class StepSource : public basrt::ByteSource {
 public:
  StepSource(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  size_t read(uint8_t* buffer, size_t size) override {
    ++reads;
    const size_t n = std::min({size, step_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }
  int reads = 0;

 private:
  std::string bytes_;
  size_t step_;
  size_t pos_ = 0;
};

std::vector<int> scripted_keys(const std::string& bytes, size_t step) {
  StepSource source(bytes, step);
  basrt::ScriptedFrontend keyboard(source, {});
  const basrt::Machine m;
  std::vector<int> keys;
  for (basrt::Input input; !input.ended;) {
    input = keyboard.await_keys(m);
    keys.insert(keys.end(), input.keys.begin(), input.keys.end());
  }
  return keys;
}

std::vector<int> decoded_keys(const std::string& bytes, size_t step) {
  basrt::KeyDecoder decoder;
  std::vector<int> keys;
  for (size_t i = 0; i < bytes.size(); i += step) {
    const auto some = decoder.feed(std::string_view(bytes).substr(i, step));
    keys.insert(keys.end(), some.begin(), some.end());
  }
  return keys;
}

TEST(LineEnds, EveryKeySourceMakesTheSameEntersSplitOrWhole) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"a\r\nb", {'a', kKeyEnter, 'b'}},
      {"a\nb\n", {'a', kKeyEnter, 'b', kKeyEnter}},
      {"\r\r\n", {kKeyEnter, kKeyEnter}},
      {"\n\r", {kKeyEnter, kKeyEnter}},
      {"\r\n\n", {kKeyEnter, kKeyEnter}},
      {"\r\n\r\n", {kKeyEnter, kKeyEnter}},
      {"\rx\n", {kKeyEnter, 'x', kKeyEnter}},
      {"z\r", {'z', kKeyEnter}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basrt::keys_from_bytes(c.bytes), c.keys) << "keys file: " << c.bytes;
    for (const size_t step : {1u, 2u, 64u}) {
      EXPECT_EQ(scripted_keys(c.bytes, step), c.keys)
          << "scripted, step " << step << ": " << c.bytes;
      EXPECT_EQ(decoded_keys(c.bytes, step), c.keys)
          << "terminal, step " << step << ": " << c.bytes;
    }
  }
}

TEST(LineEnds, ACrIsEnterBeforeTheNextByteIsRead) {
  StepSource source("a\r\nb", 2);  // the first read stops between the CR and its LF
  basrt::ScriptedFrontend keyboard(source, {});
  const basrt::Machine m;
  EXPECT_EQ(keyboard.await_keys(m), (basrt::Input{{'a'}, false}));
  EXPECT_EQ(keyboard.await_keys(m), (basrt::Input{{kKeyEnter}, false}));
  EXPECT_EQ(source.reads, 1) << "the Enter waited for the byte after the CR";
  EXPECT_EQ(keyboard.await_keys(m), (basrt::Input{{'b'}, false}));  // the LF made no key
  EXPECT_EQ(keyboard.await_keys(m), (basrt::Input{{}, true}));
}

}  // namespace
