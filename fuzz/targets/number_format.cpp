// Fuzz target: Free and pattern formats: a single and any pattern.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/unit_checks.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_number_format(data, size));
  return 0;
}
