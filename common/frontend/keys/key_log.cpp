// Logged keys: written as they arrive, so that a session cut short by a crash or a power cut is
// kept up to there.
#include "common/frontend/keys/key_log.h"

#include <utility>

#include "common/devices/device_fault.h"
#include "common/frontend/keys/keys_file.h"

namespace basrt {

KeyLogFilter::KeyLogFilter(Frontend& inner, std::unique_ptr<AppendFile> file)
    : KeyFilter(inner), file_(std::move(file)) {}

Input KeyLogFilter::filter(Input input, const Machine& /*m*/) {
  std::string bytes;
  for (const int key : input.keys) bytes += key_bytes(key);
  if (bytes.empty()) return input;
  if (const int error = file_->append(bytes)) {
    throw DeviceFault("cannot write keys log " + file_->path() + ": " + file_->describe(error));
  }
  return input;
}

}  // namespace basrt
