// The print-screen key(s) (F12, and the --dump-key byte): they never reach the program. In
// graphics mode each press hands the screen being shown to a callback (which writes a screen
// dump) and the screen stays as it is; in text mode the key does nothing.
#pragma once

#include <functional>
#include <vector>

#include "common/frontend/keys/key_filter.h"

namespace basrt {

class PrintScreenFilter : public KeyFilter {
 public:
  PrintScreenFilter(Frontend& inner, std::vector<int> print_keys,
                    std::function<void(const Machine&)> on_print_screen);

  // A wait that brought only print-screen keys goes on waiting.
  Input await_keys(const Machine& m) override;

 protected:
  Input filter(Input input, const Machine& m) override;

 private:
  bool is_print_key(int key) const;

  std::vector<int> print_keys_;
  std::function<void(const Machine&)> on_print_screen_;
};

}  // namespace basrt
