// Stacking the key filters from the device outwards.
#include "common/frontend/keys/key_chain.h"

#include <utility>

namespace basrt {

KeyChain::KeyChain(Frontend& device, KeyChainSettings settings)
    : print_screen_(device, std::move(settings.print_keys), std::move(settings.on_print_screen)),
      top_(&print_screen_) {
  // Each optional filter wraps whatever top_ points at and then becomes top_; with neither set,
  // top_ stays at print_screen_. Swapping the two blocks would send replayed keys through the log.
  if (settings.log) {
    log_ = std::make_unique<KeyLogFilter>(*top_, std::move(settings.log));
    top_ = log_.get();
  }
  if (settings.replayed) {
    replay_ = std::make_unique<ReplayFilter>(
        *top_, std::move(settings.replayed), settings.keyboard_polled);
    top_ = replay_.get();
  }
}

}  // namespace basrt
