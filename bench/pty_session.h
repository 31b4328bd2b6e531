// Runs a program in a real pseudo-terminal, types a script of keys into it one at a time and
// measures each answer: the bytes the program wrote for it, the time from writing the key until
// the last byte of the answer was read back, and what the answer changed on a model of the
// terminal. Also the time to the first complete frame, the processor time of a long wait for a
// key and the peak resident memory.
//
// An answer is complete when the program has read the key, has written nothing that is still
// unread, and waits for the next key without a time limit (blocked in poll with no timeout, or in
// read). The program's own counters in /proc tell all three; so no answer is cut short by a slow
// frame and no fixed quiet time is added to any measurement. An answer during which the program
// waited with a time limit (a pause) is marked, as its time is the pause's and not the frame's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/frame_cost.h"

namespace bench {

enum class KeyKind {
  kTyped,  // a printable character typed into a line: its answer is the echo
  kEnter,  // the end of a line: the program's next screen
  kOther,  // a key at a key wait
};

struct Key {
  std::string bytes;  // what the terminal sends for it
  KeyKind kind = KeyKind::kOther;
};

// Keys of a typed line: its characters, then Enter (CR, as a terminal in raw mode sends it).
void type_line(std::vector<Key>& keys, const std::string& line);

struct SessionPlan {
  std::string name;
  std::vector<std::string> argv;  // the program and its arguments
  std::vector<Key> keys;
  int idle_before_key = -1;  // before this key the program is left waiting for idle_ms
  int idle_ms = 2000;
  double answer_timeout_s = 20;  // a program that answers no sooner has failed the session
  int expected_status = 0;       // how the program ends when all is well
};

struct Answer {
  Key key;
  std::string bytes;      // what the program wrote in answer
  double latency_us = 0;  // key written -> last byte of the answer read back
  bool paused = false;    // the program waited with a time limit while answering
  uint64_t writes = 0;    // write calls the program made for the answer
  double cpu_us = 0;      // processor time the program used for it (load does not change it)
  FrameCost cost;         // what the answer changed on the terminal
};

struct SessionResult {
  std::string name;
  std::string first_frame;        // the bytes up to the first wait for a key
  double first_frame_us = 0;      // start of the process -> first frame read back
  double first_frame_cpu_us = 0;  // processor time the program used up to then
  FrameCost first_cost;
  std::vector<Answer> answers;
  double idle_cpu_ms = -1;    // processor time in the idle wait; -1 when not measured
  int64_t idle_wakeups = -1;  // times the program was scheduled in it
  size_t idle_bytes = 0;      // bytes it wrote meanwhile
  int64_t peak_rss_kib = 0;   // the largest resident size seen (VmHWM)
  int exit_status = -1;       // as the shell shows it: 128 + signal when killed
  std::string tail;           // what the program wrote after the last answer until its end
  vt::Model screen;           // the terminal as the session left it
  std::string error;          // empty when the session ran to its end
};

SessionResult run_session(const SessionPlan& plan);

// Whether this system shows the counters the harness reads (/proc/PID/syscall, io, schedstat).
bool proc_counters_available();

// Typed characters raced between a program and the floor: both started in pseudo-terminals of
// their own and left at their first wait for input, then each of `typed` sent to both in turn
// (which goes first alternates from key to key, so that neither always finds the processor the
// other has just warmed or left), each answer complete as run_session sees it. The latencies of
// each key, in order. The programs are ended afterwards.
struct EchoRound {
  std::vector<double> floor_us;
  std::vector<double> program_us;
  std::string error;  // empty when every key was echoed
};
EchoRound echo_round(const std::vector<std::string>& floor_argv,
                     const std::vector<std::string>& program_argv, const std::vector<Key>& typed);

// A run with the scripted keyboard: `input` on standard input (a pipe), standard output to
// /dev/null, no terminal. The wall time from the start of the process to its end.
struct ScriptedRun {
  double wall_ms = 0;
  int exit_status = -1;
};
ScriptedRun run_scripted(const std::vector<std::string>& argv, const std::string& input);

}  // namespace bench
