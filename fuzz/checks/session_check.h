// A whole program run in-process on a scripted keyboard, with the properties that must hold for
// every session, whatever is typed:
// - it ends: the end of the keys ends it with status 3 and "NAME: input ended", unless the dialog
//   reached its own end (status 0); it takes no more waits than keys, and no unbounded number of
//   keyboard or pause calls;
// - no screen at a wait, no final screen and no printed byte shows an infinite or NaN value;
// - the printer receives bytes only right after a print choice (zdesign: "Y" to the load print
//   question or 2 at the iteration menu; rangecalc: "P" at the option menu);
// - zdesign's accepted impedances r_cur/x_cur change only through load entry and the keep choice
//   (1 at the iteration menu), and a keep makes them the trial values r_new/x_new.
// Time is virtual: pauses take none.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/app/app.h"
#include "common/printer.h"
#include "zdesign/flow.h"

namespace reliability {

enum class Program { kZdesign, kRangecalc };

struct SessionOptions {
  // Pass the keys through filter_typed_words first (see text_checks.h). Scripts written by hand
  // that spell no such word may leave it off.
  bool filter_keys = true;
  // Check the whole screen for non-finite values at every n-th wait (and always at the end).
  size_t screen_check_every = 1;
  // Called at every wait with the number of waits so far (from 1).
  std::function<void(size_t)> on_wait;
  // Where the printer's bytes go once checked; by default they are counted and dropped.
  basrt::PrinterSink* printer = nullptr;
  // A fault of that printer may end the session (status 1, the report on the screen).
  bool allow_printer_fault = false;
  // For checking the checks: zdesign's dialog with other operations in place of its own, or for
  // rangecalc another body in place of the program.
  const zdesign::FlowOperations* zdesign_ops = nullptr;
  basrt::ProgramBody rangecalc_body;
};

struct SessionOutcome {
  std::string failure;  // "" when every property held
  int status = -1;
  size_t waits = 0;
  size_t printer_bytes = 0;
  size_t print_choices = 0;  // print choices answered
  size_t keeps = 0;          // zdesign keep choices answered
  std::string errors;        // what the run wrote to standard error
  std::string last_screen;   // the screen at the end
};

SessionOutcome run_checked_session(Program program, std::string_view keys,
                                   const SessionOptions& options = {});

const char* program_name(Program program);

}  // namespace reliability
