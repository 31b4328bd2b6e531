// --keys FILE: the keys of a saved session are typed first, one at a time as the program asks
// for a key, then the wrapped keyboard takes over, so a saved design is replayed and continued by
// hand. While replayed keys remain the wrapped front-end is not asked (and shows nothing): the
// replay runs at the program's own pace. The keys are taken from their sequence only as they are
// typed, so a keys file is read as the replay goes.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/frontend/key_filter.h"
#include "common/frontend/keys_file.h"

namespace basrt {

class ReplayFilter : public KeyFilter {
 public:
  ReplayFilter(Frontend& inner, std::unique_ptr<KeySequence> keys);
  ReplayFilter(Frontend& inner, std::vector<int> keys);

  Input await_keys(const Machine& m) override;
  Input poll_keys(const Machine& m) override;

 private:
  bool replaying();
  Input next_replayed();

  std::unique_ptr<KeySequence> keys_;
  std::optional<int> next_;  // the next replayed key, once looked at
  bool done_ = false;
};

}  // namespace basrt
