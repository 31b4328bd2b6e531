// A device bound on the command line beside the printer (the keys log, the record directory) that
// could not take what it was given. The session ends at once with the fault named, so that nobody
// takes a session for saved that was not; the printer's own faults are PrinterFault instead.
#pragma once

#include <stdexcept>
#include <string>

namespace basrt {

class DeviceFault : public std::runtime_error {
 public:
  explicit DeviceFault(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace basrt
