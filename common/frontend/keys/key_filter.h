// A key filter is a front-end wrapped around another (the terminal, the scripted keyboard or a
// further filter) that changes only the keys coming back: what is shown, how a pause passes and
// how the program ends stay the wrapped front-end's. Filters compose like the layers of a
// keyboard: each sees what the one inside it returned and passes on what the program shall get.
// The filters: PrintScreenFilter (print_screen.h), KeyLogFilter (key_log.h) and ReplayFilter
// (key_replay.h); the command line stacks them in that order from the device outwards.
#pragma once

#include "common/frontend.h"

namespace basrt {

class KeyFilter : public Frontend {
 public:
  explicit KeyFilter(Frontend& inner) : inner_(inner) {}

  Input await_keys(const Machine& m) override { return filter(inner_.await_keys(m), m); }
  Input poll_keys(const Machine& m) override { return filter(inner_.poll_keys(m), m); }
  Input pause(const Machine& m, uint64_t us) override { return filter(inner_.pause(m, us), m); }
  void finish(const Machine& m, int status) override { inner_.finish(m, status); }
  bool shows_documents() const override { return inner_.shows_documents(); }

 protected:
  // What passes on of the keys that the wrapped front-end returned while `m` was shown.
  virtual Input filter(Input input, const Machine& /*m*/) { return input; }

  Frontend& inner() { return inner_; }

 private:
  Frontend& inner_;
};

}  // namespace basrt
