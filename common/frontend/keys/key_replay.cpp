// Replayed keys come before anything the keyboard types.
#include "common/frontend/keys/key_replay.h"

#include <poll.h>

#include <utility>

namespace basrt {

namespace {

// How often the keyboard is looked at while the keys file has no data yet: Ctrl-C typed then
// ends the program within this time. A signal ends the wait at once.
constexpr int kKeyboardCheckMs = 100;

}  // namespace

ReplayFilter::ReplayFilter(Frontend& inner, std::unique_ptr<KeySequence> keys, bool keyboard_polled)
    : KeyFilter(inner), keys_(std::move(keys)), keyboard_polled_(keyboard_polled) {}

ReplayFilter::ReplayFilter(Frontend& inner, std::vector<int> keys)
    : ReplayFilter(inner, make_key_list(std::move(keys))) {}

bool ReplayFilter::replaying(const Machine& m) {
  while (!next_ && !done_) {
    next_ = keys_->next();
    if (next_) break;
    const int fd = keys_->ready_fd();
    if (fd < 0) {
      done_ = true;
    } else {
      wait_for_data(fd, m);
    }
  }
  return next_.has_value();
}

// Waits for the keys file's data. A terminal's keyboard is asked meanwhile, so that its Ctrl-C
// and the ending signals (which interrupt poll) end the program as in any other wait; what is
// typed meanwhile comes after the replayed keys. A scripted keyboard leaves the signals their own
// actions, so the file alone is waited for.
void ReplayFilter::wait_for_data(int fd, const Machine& m) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, keyboard_polled_ ? kKeyboardCheckMs : -1);
  if (!keyboard_polled_) return;
  const Input typed = KeyFilter::poll_keys(m);
  typed_meanwhile_.keys.insert(typed_meanwhile_.keys.end(), typed.keys.begin(), typed.keys.end());
  typed_meanwhile_.ended = typed_meanwhile_.ended || typed.ended;
}

Input ReplayFilter::next_replayed() {
  Input input{{*next_}, false};
  next_.reset();
  return input;
}

std::optional<Input> ReplayFilter::take_typed_meanwhile() {
  if (typed_meanwhile_ == Input{}) return std::nullopt;
  return std::exchange(typed_meanwhile_, Input{});
}

Input ReplayFilter::await_keys(const Machine& m) {
  if (replaying(m)) return next_replayed();
  if (auto typed = take_typed_meanwhile()) return *typed;
  return KeyFilter::await_keys(m);
}

Input ReplayFilter::poll_keys(const Machine& m) {
  if (replaying(m)) return next_replayed();
  if (auto typed = take_typed_meanwhile()) return *typed;
  return KeyFilter::poll_keys(m);
}

}  // namespace basrt
