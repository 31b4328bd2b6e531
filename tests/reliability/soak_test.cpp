// Soak runs: one zdesign session of 10,000 sections (kept, discarded, printed and plotted) and one
// rangecalc session of 10,000 option-menu cycles, every session property checked, with the memory
// in use flat from the first tenth of the run to its end. Memory is the live bytes of every
// operator new of this test binary, counted here, so the measure is exact and does not depend on
// time. RADIOCALC_SOAK_CYCLES sets another count (the sanitizer run uses a shorter one).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "fuzz/checks/session_check.h"

namespace {

std::atomic<long long> g_live_bytes{0};

void* counted_new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  g_live_bytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}

void counted_delete(void* p) noexcept {
  if (!p) return;
  g_live_bytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t size) {
  return counted_new(size);
}
void* operator new[](size_t size) {
  return counted_new(size);
}
void operator delete(void* p) noexcept {
  counted_delete(p);
}
void operator delete[](void* p) noexcept {
  counted_delete(p);
}
void operator delete(void* p, size_t) noexcept {
  counted_delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  counted_delete(p);
}

namespace {

using reliability::Program;

size_t soak_cycles() {
  const char* text = std::getenv("RADIOCALC_SOAK_CYCLES");
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  return n > 0 ? static_cast<size_t>(n) : 10000;
}

// Live bytes at every 50th wait.
struct MemoryTrace {
  std::vector<long long> samples;
  MemoryTrace() { samples.reserve(100000); }
  void at_wait(size_t wait) {
    if (wait % 50 == 0) samples.push_back(g_live_bytes.load());
  }
  // The most the memory in use rose above its level after the first tenth of the run.
  long long growth() const {
    if (samples.size() < 10) return 0;
    const long long base = samples[samples.size() / 10];
    const long long top = *std::max_element(samples.begin() + samples.size() / 10, samples.end());
    return top - base;
  }
};

constexpr long long kFlat = 64 * 1024;

// Eight sections in turn: series capacitors kept, series inductors of about the same reactance
// kept (one of them printed first), a shunt capacitor plotted on the clean chart or the last
// chart and discarded, shunt elements discarded. Two loads, graphics with discrete points. Every
// text of a graphics screen is drawn and read back pixel by pixel, so printing and plotting take
// one section in eight to keep the run short.
std::string zdesign_soak_keys(size_t sections) {
  std::string keys = "2\nD\n50\n2\n100\n25,10\n200\n40,-20\nY\nN\nN\n";
  for (size_t s = 0; s < sections; ++s) {
    switch (s % 8) {
      case 0:
      case 4:
        keys += "1\n100\n1\n";
        break;
      case 1:
        keys += "2\n.0253\n1\n";
        break;
      case 5:
        keys += "2\n.0253\n2\n1\n";
        break;
      case 2:
        keys += s % 16 == 2 ? "6\n10\n4\nk3\n" : "6\n10\n5\nk3\n";
        break;
      default:
        keys += "7\n.5\n3\n";
        break;
    }
  }
  return keys + "14\nN\n";
}

// How many of the first n sections have their place in the cycle of eight in `places`.
size_t count_places(size_t n, std::initializer_list<size_t> places) {
  size_t count = 0;
  for (size_t s = 0; s < n; ++s) {
    for (const size_t p : places) count += s % 8 == p;
  }
  return count;
}

TEST(Soak, ZdesignTenThousandSectionsWithFlatMemory) {
  const size_t sections = soak_cycles();
  const std::string keys = zdesign_soak_keys(sections);
  MemoryTrace trace;
  reliability::SessionOptions options;
  options.screen_check_every = 100;
  options.on_wait = [&trace](size_t wait) { trace.at_wait(wait); };
  const auto out = reliability::run_checked_session(Program::kZdesign, keys, options);
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 0) << out.last_screen;
  EXPECT_EQ(out.keeps, count_places(sections, {0, 1, 4, 5}));
  EXPECT_EQ(out.print_choices, count_places(sections, {5}));
  EXPECT_LE(trace.growth(), kFlat);
}

// Every option of the menu in turn, one per cycle: gains, heights, power and sensitivity, a new
// frequency, the printed report, and an answer the menu does not know.
std::string rangecalc_soak_keys(size_t cycles) {
  static const char* kOptions[] = {
      "G\n3\n3\n2\n", "H\n2\n9\n", "X\n40\n-100\n", "F\n150\n", "P\n", "Z\n"};
  std::string keys = "\n\nTITLE\nV\n150\n40\n-100\n3\n3\n2\n1\n5\n";
  for (size_t c = 0; c < cycles; ++c) keys += kOptions[c % 6];
  return keys + "Q\n";
}

TEST(Soak, RangecalcTenThousandOptionCyclesWithFlatMemory) {
  const size_t cycles = soak_cycles();
  MemoryTrace trace;
  reliability::SessionOptions options;
  options.screen_check_every = 100;
  options.on_wait = [&trace](size_t wait) { trace.at_wait(wait); };
  const auto out =
      reliability::run_checked_session(Program::kRangecalc, rangecalc_soak_keys(cycles), options);
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 0) << out.last_screen;
  EXPECT_EQ(out.print_choices, (cycles + 1) / 6);
  EXPECT_LE(trace.growth(), kFlat);
}

// The measure itself: memory that is kept on purpose shows as growth.
TEST(Soak, TheMemoryTraceSeesALeak) {
  MemoryTrace trace;
  std::vector<std::string*> kept;
  for (size_t wait = 1; wait <= 20000; ++wait) {
    if (wait % 10 == 0) kept.push_back(new std::string(100, 'x'));
    trace.at_wait(wait);
  }
  EXPECT_GT(trace.growth(), kFlat);
  for (auto* s : kept) delete s;
}

}  // namespace
