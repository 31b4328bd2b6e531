// --keys FILE: the keys of a saved session are typed first, one at a time as the program asks
// for a key, then the wrapped keyboard takes over, so a saved design is replayed and continued by
// hand. While replayed keys remain the wrapped front-end is not asked (and shows nothing): the
// replay runs at the program's own pace.
#pragma once

#include <cstddef>
#include <vector>

#include "common/frontend/key_filter.h"

namespace basrt {

class ReplayFilter : public KeyFilter {
 public:
  ReplayFilter(Frontend& inner, std::vector<int> keys);

  Input await_keys(const Machine& m) override;
  Input poll_keys(const Machine& m) override;

 private:
  bool replaying() const { return next_ < keys_.size(); }
  Input next_replayed() { return Input{{keys_[next_++]}, false}; }

  std::vector<int> keys_;
  size_t next_ = 0;
};

}  // namespace basrt
