// Fuzz target: The printer port over any text, on a file and in memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/binding_check.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_file_printer(data, size));
  return 0;
}
