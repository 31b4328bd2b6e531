// Fuzz target: zdesign's Touchstone reader and the choice of loads over any bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/touchstone_check.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_touchstone(data, size));
  return 0;
}
