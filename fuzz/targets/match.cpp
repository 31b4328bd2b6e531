// Fuzz target: the matching solver over any load, frequencies and settings.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/match_check.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_match(data, size));
  return 0;
}
