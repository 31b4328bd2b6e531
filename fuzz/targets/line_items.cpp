// Fuzz target: Line items and the line input over any bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/unit_checks.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_line_items(data, size));
  return 0;
}
