// --keys-log FILE: every key the wrapped keyboard returns is appended to a file at once, in the
// form a keys file takes (Enter as LF); keys that send no byte (arrows, function keys) are not
// logged. Replaying the file with --keys types the same session again. A key that cannot be
// logged (a full disk, a FIFO nobody reads for the stall time) ends the session at once as a
// DeviceFault, so that nobody believes a session saved that was not.
#pragma once

#include <memory>
#include <string>

#include "common/devices/append_file.h"
#include "common/frontend/keys/key_filter.h"

namespace basrt {

class KeyLogFilter : public KeyFilter {
 public:
  KeyLogFilter(Frontend& inner, std::unique_ptr<AppendFile> file);

 protected:
  Input filter(Input input, const Machine& m) override;

 private:
  std::unique_ptr<AppendFile> file_;
};

}  // namespace basrt
