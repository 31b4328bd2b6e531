// The matching solver's time: every topology at one design frequency, and over a band with the
// band optimiser, on the measured-antenna example (144-148 MHz, 5 of its frequencies) and on a
// sweep of 1,001 frequencies of the same dipole model (the model tools/measured_antenna.py
// writes the example from).
#include <benchmark/benchmark.h>

#include <complex>
#include <string>

#include "rf/load_file.h"
#include "rf/match.h"

namespace {

using rf::match::LoadAt;
using rf::match::Problem;

// The 2 m dipole cut a little long: a series resonance at 143 MHz of Q 12, its radiation
// resistance rising with the square of the frequency.
std::complex<double> dipole(double f_mhz) {
  const double ratio = f_mhz / 143.0;
  return {68 * ratio * ratio, 68 * 12 * (ratio - 1 / ratio)};
}

LoadAt stored(double f_mhz, std::complex<double> z) {
  return {static_cast<float>(f_mhz), {static_cast<float>(z.real()), static_cast<float>(z.imag())}};
}

Problem from_example(bool band) {
  const rf::LoadChoice choice =
      rf::read_load_file(std::string(SOURCE_DIR) + "/examples/measured-antenna.s1p", {146}, band);
  Problem p;
  p.topologies = rf::match::all_topologies();
  for (const rf::LoadPoint& l : choice.points)
    p.design.push_back({l.freq_mhz, {l.r_ohms, l.x_ohms}});
  for (const rf::BandSample& s : choice.band) {
    if (s.freq_mhz >= 144 && s.freq_mhz <= 148)
      p.band.push_back({s.freq_mhz, {s.load.r, s.load.x}});
  }
  return p;
}

void BM_SolveOneFrequency(benchmark::State& state) {
  const Problem p = from_example(false);
  for (auto _ : state) benchmark::DoNotOptimize(rf::match::solve(p));
}
BENCHMARK(BM_SolveOneFrequency)->Unit(benchmark::kMicrosecond);

void BM_SolveExampleBand(benchmark::State& state) {
  const Problem p = from_example(true);
  state.counters["band_points"] = static_cast<double>(p.band.size());
  for (auto _ : state) benchmark::DoNotOptimize(rf::match::solve(p));
}
BENCHMARK(BM_SolveExampleBand)->Unit(benchmark::kMillisecond);

// One topology (or all) over 1,001 frequencies from 144 to 148 MHz.
void BM_SolveBand1001(benchmark::State& state) {
  Problem p;
  if (state.range(0) < 6) {
    p.topologies = {rf::match::all_topologies()[static_cast<size_t>(state.range(0))]};
    state.SetLabel(std::string(rf::match::topology_name(p.topologies[0])));
  } else {
    p.topologies = rf::match::all_topologies();
    state.SetLabel("all");
  }
  for (int i = 0; i <= 1000; ++i) {
    const double f = 144 + 0.004 * i;
    p.band.push_back(stored(f, dipole(f)));
  }
  p.design = {stored(146, dipole(146))};
  for (auto _ : state) benchmark::DoNotOptimize(rf::match::solve(p));
}
BENCHMARK(BM_SolveBand1001)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
