// --keys-log FILE: every key the wrapped keyboard returns is appended to a file at once, in the
// form a keys file takes (Enter as LF); keys that send no byte (arrows, function keys) are not
// logged. Replaying the file with --keys types the same session again.
#pragma once

#include <string>

#include "common/frontend/key_filter.h"

namespace basrt {

class KeyLogFilter : public KeyFilter {
 public:
  // Appends to the file open on `fd` (which it closes at the end); `path` names it in a fault.
  KeyLogFilter(Frontend& inner, int fd, std::string path);
  ~KeyLogFilter() override;
  KeyLogFilter(const KeyLogFilter&) = delete;
  KeyLogFilter& operator=(const KeyLogFilter&) = delete;

  // The first write failure ("" while there was none).
  const std::string& failure() const { return failure_; }

 protected:
  Input filter(Input input, const Machine& m) override;

 private:
  void write_out(const std::string& bytes);

  int fd_;
  std::string path_;
  std::string failure_;
};

}  // namespace basrt
