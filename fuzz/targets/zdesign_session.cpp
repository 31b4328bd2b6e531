// Fuzz target: the whole zdesign dialog in-process, the fuzzer's bytes typed as its keys, with
// virtual time; every session property of session_check.h is checked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/checks/session_check.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view keys(reinterpret_cast<const char*>(data), size);
  abort_on_failure(reliability::run_checked_session(reliability::Program::kZdesign, keys).failure);
  return 0;
}
