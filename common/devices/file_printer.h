// The printer as a file: the bytes appended to a path (a file, a FIFO or a device), created with
// the first byte. A write that cannot complete within `stall_seconds` is a time-out (24); ENOSPC
// and EDQUOT are out of paper (27); anything else 57. The fault's cause names the path.
#pragma once

#include <memory>
#include <string>

#include "common/printer.h"

namespace basrt {

std::unique_ptr<PrinterSink> make_file_printer(std::string path, double stall_seconds = 10.0);

}  // namespace basrt
