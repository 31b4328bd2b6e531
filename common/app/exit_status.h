// Every exit status of both programs, with what it means. This table is the one list: --help
// prints its rows, and the README and the manual pages show the same rows word for word (a test
// compares them). A new status is one new row here, in order of its number.
#pragma once

#include <string_view>

namespace basrt {

inline constexpr int kExitOk = 0;
inline constexpr int kExitPrinterFault = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInputEnded = 3;
inline constexpr int kExitDeviceFault =
    4;  // the keys log, a record file, a program's own output file
inline constexpr int kExitOutOfMemory = 5;    // an allocation failed
inline constexpr int kExitInternal = 70;      // a fault of our own; the message names it
inline constexpr int kExitHangup = 129;       // 128 + SIGHUP
inline constexpr int kExitInterrupted = 130;  // Ctrl-C, as the shell reports 128 + SIGINT
inline constexpr int kExitTerminated = 143;   // 128 + SIGTERM

struct ExitStatusRow {
  int status;
  std::string_view meaning;  // one line of at most 66 characters
};

inline constexpr ExitStatusRow kExitStatuses[] = {
    {kExitOk, "normal end"},
    {kExitPrinterFault, "printer fault: Error N on the screen, the file's fault on stderr"},
    {kExitUsage, "refused at start: a bad option, file or setting, named on stderr"},
    {kExitInputEnded, "input ended while the program waited for it"},
    {kExitDeviceFault, "an output file other than the printer failed, named on stderr"},
    {kExitOutOfMemory, "out of memory"},
    {kExitInternal, "internal error, named on standard error"},
    {kExitHangup, "hung up (SIGHUP)"},
    {kExitInterrupted, "interrupted (Ctrl-C or SIGINT)"},
    {kExitTerminated, "terminated (SIGTERM)"},
};

}  // namespace basrt
