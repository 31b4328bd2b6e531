// Print-screen keys taken out of what the keyboard returns.
#include "common/frontend/keys/print_screen.h"

#include <algorithm>
#include <utility>

namespace basrt {

PrintScreenFilter::PrintScreenFilter(Frontend& inner, std::vector<int> print_keys,
                                     std::function<void(const Machine&)> on_print_screen)
    : KeyFilter(inner),
      print_keys_(std::move(print_keys)),
      on_print_screen_(std::move(on_print_screen)) {}

bool PrintScreenFilter::is_print_key(int key) const {
  return std::find(print_keys_.begin(), print_keys_.end(), key) != print_keys_.end();
}

// The inner call already runs filter(), so a lone print key comes back as an empty Input and the
// wait starts again. An ended keyboard is returned even without keys, or the loop would go on
// asking it.
Input PrintScreenFilter::await_keys(const Machine& m) {
  for (;;) {
    Input input = KeyFilter::await_keys(m);
    if (!input.keys.empty() || input.ended) return input;
  }
}

// Keeps the order of the other keys and leaves input.ended alone: A, F12, B with F12 as a print
// key passes on A, B.
Input PrintScreenFilter::filter(Input input, const Machine& m) {
  std::vector<int> passed;
  for (const int key : input.keys) {
    if (!is_print_key(key)) {
      passed.push_back(key);
    } else if (m.graphics && on_print_screen_) {
      // The platform printed only the graphics screen.
      on_print_screen_(m);
    }
  }
  input.keys = std::move(passed);
  return input;
}

}  // namespace basrt
