// The figures of one session as the harness's table shows them, and the goals they are held
// against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/pty_session.h"

namespace bench {

// A change that reaches at least half of the screen's rows counts as a full-screen change.
bool is_full_screen(const FrameCost& cost);

// The value below which a share `p` (0..1) of `values` lies, by nearest rank; 0 when empty.
double percentile(std::vector<double> values, double p);

struct SessionSummary {
  std::string name;
  size_t keys = 0;
  size_t timed = 0;  // answers whose latency counts (no pause inside)
  size_t typed = 0;
  double typed_bytes = 0;  // mean bytes per typed character's echo
  size_t full = 0;
  double full_bytes = 0;        // mean bytes of a full-screen change
  double full_ratio = 0;        // all their bytes over all their ideal bytes
  double full_worst_ratio = 0;  // the largest single ratio
  double latency_median_us = 0;
  double latency_p99_us = 0;
  double latency_max_us = 0;
  double cpu_median_us = 0;  // the program's own processor time per answer
  double cpu_p99_us = 0;
  uint64_t max_writes = 0;  // the most write calls for one answer
  double first_frame_ms = 0;
  double first_frame_cpu_ms = 0;
  double idle_cpu_ms = -1;
  int64_t idle_wakeups = -1;
  double peak_rss_mib = 0;
  int exit_status = -1;
  std::string error;
};

SessionSummary summarise(const SessionResult& result);

}  // namespace bench
