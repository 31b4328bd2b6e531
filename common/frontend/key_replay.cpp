// Replayed keys come before anything the keyboard types.
#include "common/frontend/key_replay.h"

#include <utility>

namespace basrt {

ReplayFilter::ReplayFilter(Frontend& inner, std::vector<int> keys)
    : KeyFilter(inner), keys_(std::move(keys)) {}

Input ReplayFilter::await_keys(const Machine& m) {
  return replaying() ? next_replayed() : KeyFilter::await_keys(m);
}

Input ReplayFilter::poll_keys(const Machine& m) {
  return replaying() ? next_replayed() : KeyFilter::poll_keys(m);
}

}  // namespace basrt
