// The two programs as the reliability tests run them: their binaries, key scripts that reach a
// print choice, and what those scripts print with a printer that takes everything.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/printer.h"
#include "fuzz/checks/session_check.h"

namespace reliability {

// zdesign prints its load values, rangecalc its report.
inline const std::string kZdesignPrints = "1\n50\n1\n100\n25,10\nY\nY\n";
inline const std::string kRangecalcPrints = "\n\nLINK\nV\n150\n40\n-100\n3\n3\n2\n1\n5\nP\n";

inline const char* binary(Program p) {
  return p == Program::kZdesign ? ZDESIGN_PROGRAM : RANGECALC_PROGRAM;
}

// What the same keys print with a printer that takes everything.
inline std::string printed_by(Program p, const std::string& keys) {
  basrt::MemoryPrinterSink memory;
  SessionOptions options;
  options.printer = &memory;
  const auto out = run_checked_session(p, keys, options);
  EXPECT_EQ(out.failure, "");
  return memory.bytes();
}

// The start of a printer fault's report on the screen.
inline std::string fault_report(int error_number) {
  return "Error " + std::to_string(error_number) + "  at pgm-ctr: ";
}

}  // namespace reliability
