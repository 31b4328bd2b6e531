// --keys FILE: the keys of a saved session are typed first, one at a time as the program asks
// for a key, then the wrapped keyboard takes over, so a saved design is replayed and continued by
// hand. While replayed keys remain the wrapped front-end is not asked (and shows nothing): the
// replay runs at the program's own pace. The keys are taken from their sequence only as they are
// typed, so a keys file is read as the replay goes. A keys file that has no data yet (a FIFO whose
// writer is slow) is waited for together with the wrapped keyboard and the signals it honours.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/frontend/keys/key_filter.h"
#include "common/frontend/keys/keys_file.h"

namespace basrt {

class ReplayFilter : public KeyFilter {
 public:
  // `keyboard_polled`: the wrapped keyboard answers poll_keys at once (a terminal), so it is
  // asked while the keys file is waited for; else only the file is waited for.
  ReplayFilter(Frontend& inner, std::unique_ptr<KeySequence> keys, bool keyboard_polled = false);
  ReplayFilter(Frontend& inner, std::vector<int> keys);

  Input await_keys(const Machine& m) override;
  Input poll_keys(const Machine& m) override;

 private:
  bool replaying(const Machine& m);
  void wait_for_data(int fd, const Machine& m);
  Input next_replayed();
  std::optional<Input> take_typed_meanwhile();

  std::unique_ptr<KeySequence> keys_;
  std::optional<int> next_;  // the next replayed key, once looked at
  bool done_ = false;
  bool keyboard_polled_;
  Input typed_meanwhile_;  // typed on the keyboard while the keys file was waited for
};

}  // namespace basrt
