// Replayed keys come before anything the keyboard types.
#include "common/frontend/key_replay.h"

#include <utility>

namespace basrt {

ReplayFilter::ReplayFilter(Frontend& inner, std::unique_ptr<KeySequence> keys)
    : KeyFilter(inner), keys_(std::move(keys)) {}

ReplayFilter::ReplayFilter(Frontend& inner, std::vector<int> keys)
    : ReplayFilter(inner, make_key_list(std::move(keys))) {}

// Looks one key ahead at most: the key stays in next_ until next_replayed() takes it, so asking
// twice loses nothing. The first empty answer sets done_, after which the sequence is not asked
// again.
bool ReplayFilter::replaying() {
  if (!next_ && !done_) {
    next_ = keys_->next();
    done_ = !next_;
  }
  return next_.has_value();
}

// Call only after replaying() returned true, because next_ is dereferenced unchecked.
Input ReplayFilter::next_replayed() {
  Input input{{*next_}, false};
  next_.reset();
  return input;
}

Input ReplayFilter::await_keys(const Machine& m) {
  return replaying() ? next_replayed() : KeyFilter::await_keys(m);
}

Input ReplayFilter::poll_keys(const Machine& m) {
  return replaying() ? next_replayed() : KeyFilter::poll_keys(m);
}

}  // namespace basrt
