// Sums and percentiles over a session's answers.
#include "bench/summary.h"

#include <algorithm>
#include <cmath>

namespace bench {

// Condenses the recorded answers of one session into a single set of figures. One pass over the
// answers collects the timings and adds up the byte counts; means, ratios and percentiles are then
// taken from what it gathered. An answer that changed 12 or more rows enters the full-screen
// figures.
bool is_full_screen(const FrameCost& cost) {
  return cost.changed_rows >= 12;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The rank counts from 1: for 50 values p = 0.99 gives ceil(49.5) = 50, the largest. The clamp
  // keeps p = 0 on rank 1.
  const double rank = std::ceil(p * static_cast<double>(values.size()));
  const size_t index =
      static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size())));
  return values[index - 1];
}

SessionSummary summarise(const SessionResult& r) {
  SessionSummary s;
  s.name = r.name;
  s.keys = r.answers.size();
  std::vector<double> latencies;
  std::vector<double> cpu;
  size_t typed_bytes = 0;
  size_t full_bytes = 0;
  size_t full_ideal = 0;
  for (const Answer& a : r.answers) {
    // An answer with a pause inside gives no timing sample but still counts for writes and bytes
    // below.
    if (!a.paused) {
      latencies.push_back(a.latency_us);
      cpu.push_back(a.cpu_us);
    }
    s.max_writes = std::max(s.max_writes, a.writes);
    if (a.key.kind == KeyKind::kTyped) {
      ++s.typed;
      typed_bytes += a.bytes.size();
    }
    if (is_full_screen(a.cost)) {
      ++s.full;
      full_bytes += a.bytes.size();
      full_ideal += a.cost.ideal_bytes();
      // Twelve changed rows mean at least twelve changed cells, so ideal_bytes() is not zero here.
      s.full_worst_ratio =
          std::max(s.full_worst_ratio,
                   static_cast<double>(a.bytes.size()) / static_cast<double>(a.cost.ideal_bytes()));
    }
  }
  s.timed = latencies.size();
  if (s.typed > 0) s.typed_bytes = static_cast<double>(typed_bytes) / static_cast<double>(s.typed);
  if (s.full > 0) {
    s.full_bytes = static_cast<double>(full_bytes) / static_cast<double>(s.full);
    // Dividing the totals gives large frames more weight: 3000 bytes over 2000 and 100 over 100
    // make 3100 / 2100, about 1.48, not the mean 1.25.
    s.full_ratio = static_cast<double>(full_bytes) / static_cast<double>(full_ideal);
  }
  s.latency_median_us = percentile(latencies, 0.5);
  s.latency_p99_us = percentile(latencies, 0.99);
  s.latency_max_us = percentile(latencies, 1.0);
  s.cpu_median_us = percentile(cpu, 0.5);
  s.cpu_p99_us = percentile(cpu, 0.99);
  s.first_frame_ms = r.first_frame_us / 1000;
  s.first_frame_cpu_ms = r.first_frame_cpu_us / 1000;
  s.idle_cpu_ms = r.idle_cpu_ms;
  s.idle_wakeups = r.idle_wakeups;
  s.peak_rss_mib = static_cast<double>(r.peak_rss_kib) / 1024;
  s.exit_status = r.exit_status;
  s.error = r.error;
  return s;
}

}  // namespace bench
