// A front-end that shows the documents a program publishes (as the page does), for the tests: it
// types a script and keeps every document made at each wait for a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/frontend.h"
#include "common/model/machine.h"

namespace test_support {

// Types `keys` (LF as Enter) one key a wait, or with `all_at_once` the whole script at the first
// wait, as a replay types a kept session; at each wait it makes every document published since
// the last, as the page's front-end does, and keeps it.
class DocumentFrontend : public basrt::Frontend {
 public:
  DocumentFrontend(std::string keys, bool shows, bool all_at_once = false)
      : keys_(std::move(keys)), shows_(shows), all_at_once_(all_at_once) {}

  basrt::Input await_keys(const basrt::Machine& m) override {
    for (const auto& [name, document] : m.documents) {
      if (document.serial > seen_) made[name].push_back(document.make());
    }
    seen_ = m.documents_published;
    basrt::Input in;
    while (next_ < keys_.size()) {
      const char c = keys_[next_++];
      in.keys.push_back(c == '\n' ? int{basrt::kKeyEnter} : static_cast<unsigned char>(c));
      if (!all_at_once_) break;
    }
    if (in.keys.empty()) in.ended = true;
    return in;
  }
  basrt::Input poll_keys(const basrt::Machine&) override { return {}; }
  basrt::Input pause(const basrt::Machine&, uint64_t) override { return {}; }
  void finish(const basrt::Machine&, int) override {}
  bool shows_documents() const override { return shows_; }

  std::map<std::string, std::vector<std::string>> made;

 private:
  std::string keys_;
  std::size_t next_ = 0;
  bool shows_;
  bool all_at_once_;
  uint64_t seen_ = 0;
};

}  // namespace test_support
