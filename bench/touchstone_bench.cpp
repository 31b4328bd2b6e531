// Reading large Touchstone files: the time per frequency and the memory of choosing the design's
// loads from a sweep of 10,000 up to 1,000,000 frequencies. The sweeps come from a stream that
// makes each line as it is read, so neither the file nor the disk is measured; the figure that
// matters is the peak resident memory, which must not grow with the sweep.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "rf/load_file.h"

namespace {

// A one-port sweep from 1 MHz up in steps of 1 kHz, S11 in RI, made a line at a time.
class SweepBuf : public std::streambuf {
 public:
  explicit SweepBuf(long frequencies) : frequencies_(frequencies) { line_ = "# kHz S RI R 50\n"; }

 protected:
  int_type underflow() override {
    if (pos_ >= line_.size()) {
      if (made_ == frequencies_) return traits_type::eof();
      char text[64];
      const int n = std::snprintf(text,
                                  sizeof text,
                                  "%ld 0.%06ld -0.%06ld\n",
                                  1000 + made_,
                                  (made_ * 7919) % 1000000,
                                  (made_ * 104729) % 1000000);
      line_.assign(text, static_cast<size_t>(n));
      pos_ = 0;
      ++made_;
    }
    setg(line_.data() + pos_, line_.data() + pos_, line_.data() + line_.size());
    pos_ = line_.size();
    return traits_type::to_int_type(*gptr());
  }

 private:
  long frequencies_;
  long made_ = 0;
  std::string line_;
  size_t pos_ = 0;
};

class SweepStream : public std::istream {
 public:
  explicit SweepStream(long frequencies) : std::istream(nullptr), buf_(frequencies) {
    rdbuf(&buf_);
  }

 private:
  SweepBuf buf_;
};

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  std::printf("%12s %10s %14s %14s\n", "frequencies", "seconds", "ns/frequency", "peak RSS KiB");
  for (const long n : {10000L, 100000L, 1000000L}) {
    const auto start = std::chrono::steady_clock::now();
    const auto choice = rf::choose_loads(
        [n] { return std::unique_ptr<std::istream>(new SweepStream(n)); }, "sweep.s1p", {});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (choice.points.size() != 10) return 1;
    // Both passes read every frequency.
    std::printf("%12ld %10.3f %14.1f %14ld\n",
                n,
                seconds,
                seconds * 1e9 / (2.0 * static_cast<double>(n)),
                peak_rss_kib());
  }
  return 0;
}
