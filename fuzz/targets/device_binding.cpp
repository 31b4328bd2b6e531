// Fuzz target: The devices the command line binds (keys file, keys typed, keys log, record
// directory, file printer) around zdesign.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks/binding_check.h"
#include "fuzz/targets/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abort_on_failure(reliability::check_device_binding(data, size));
  return 0;
}
