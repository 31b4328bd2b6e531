// Fuzz target: The terminal key decoder over any bytes, split any way.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/unit_checks.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_key_decoder(data, size));
  return 0;
}
