// The scripted sessions the harness runs: the demo program's short dialog, a long text-only
// zdesign design, a zdesign design with the Smith chart and its plots, and a long rangecalc run.
// Each is written once as answers and turned into the keys of a terminal or the bytes of a
// scripted keyboard.
#pragma once

#include <string>
#include <vector>

#include "bench/pty_session.h"

namespace bench {

// One answer of a dialog: a typed line, or a single key at a key wait.
struct Step {
  std::string text;
  bool line = true;
};
using Steps = std::vector<Step>;

// The keys a user types for `steps` at a terminal (a line's characters, then CR).
std::vector<Key> terminal_keys(const Steps& steps);

// The bytes of a scripted keyboard for `steps` (a line ended by LF).
std::string scripted_input(const Steps& steps);

// Where the programs are.
struct Programs {
  std::string echo;  // bench/echo_child: the floor
  std::string demo;
  std::string zdesign;
  std::string rangecalc;
};

// "WORLD", then the key wait; the program pauses 2 seconds and ends.
Steps demo_steps();
// Text-only hardware, three frequencies, then `cycles` trial sections (series C, series L, shunt
// C in turn) each discarded, then the end: 11 + 3 * cycles + 2 answers.
Steps zdesign_text_steps(int cycles);
// Graphics hardware: the chart, the load plotted, a section plotted on the clean and the last
// chart, a VSWR circle and kept, then `cycles` trial sections as in the text-only session, then
// the end.
Steps zdesign_chart_steps(int cycles);
// Colours changed on the title screen, one calculation, then `cycles` rounds of new frequency,
// power and sensitivity, heights, gains and losses (12 answers each), then Q: 15 + 12 * cycles + 1
// answers.
Steps rangecalc_steps(int cycles);

// The echo child's session: `count` letters with an Enter (a full screen) after every 50th, then
// 'q' (status 5).
std::vector<Key> echo_keys(int count);

// The sessions of the table, with the idle wait at a line input (a key wait for the demo).
std::vector<SessionPlan> standard_sessions(const Programs& programs);

// The command line the harness and the ncurses comparison share:
//   NAME [--demo PATH] [--zdesign PATH] [--rangecalc PATH] [--quick] [--trace] [--echo] [--memory]
struct RunOptions {
  Programs programs;
  bool quick = false;   // short sessions: a look, not a measurement
  bool trace = false;   // every answer on standard error
  bool echo = false;    // the harness: only the typed characters against the floor
  bool memory = false;  // the harness: only the peak memory after the trial sections
};

// Reads the options into `o` (its programs preset to the built ones); false, with the usage on
// standard error, for anything else.
bool parse_run_options(int argc, char** argv, const char* name, RunOptions& o);

// The short sessions of --quick in place of the full ones, by their place in standard_sessions.
void shorten_sessions(std::vector<SessionPlan>& plans);

// Bytes as text for a trace: ESC as \e, other controls as \xNN.
std::string visible_bytes(const std::string& bytes);

}  // namespace bench
