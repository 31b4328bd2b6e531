// The terminal harness: runs each program's scripted session in a real pseudo-terminal, then the
// long dialogs with a scripted keyboard, and prints one table of the figures and one of the goals.
//
//   pty_harness [--demo PATH] [--zdesign PATH] [--rangecalc PATH] [--quick] [--trace] [--echo]
//               [--memory]
//
// --quick runs short sessions without the idle waits (a look, not a measurement); --trace writes
// every answer (key, time, bytes with escapes shown) to standard error; --echo runs only the race
// of typed characters against the floor; --memory only the peak memory after the trial sections.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "bench/sessions.h"
#include "bench/summary.h"

namespace {

using bench::SessionSummary;

// Returns the caller's own copy of the plans, ready to run, in the order their rows later take in
// the table. Each plan must have at least one argv entry, because the filter reads argv[0]. A
// program that was not built shows up there as an empty string, and its sessions are dropped
// without an error.
std::vector<bench::SessionPlan> sessions(const bench::RunOptions& o) {
  std::vector<bench::SessionPlan> plans = bench::standard_sessions(o.programs);
  if (o.quick) {
    bench::shorten_sessions(plans);
    // With no idle wait there is no idle figure either, which print_sessions shows as a dash.
    for (bench::SessionPlan& s : plans) s.idle_before_key = -1;
  }
  // Without the test suite there is no demo program.
  std::erase_if(plans, [](const bench::SessionPlan& s) { return s.argv[0].empty(); });
  return plans;
}

// Goes to standard error, like the progress lines of main, so that standard output holds the
// tables alone and can be redirected by itself.
void trace(const bench::SessionResult& r) {
  std::fprintf(stderr,
               "== %s: first frame %.0f us (cpu %.0f us), %zu bytes\n",
               r.name.c_str(),
               r.first_frame_us,
               r.first_frame_cpu_us,
               r.first_frame.size());
  for (size_t i = 0; i < r.answers.size(); ++i) {
    const bench::Answer& a = r.answers[i];
    // Only the first 160 bytes of an answer are spelled out. The cut comes before the escapes are
    // made visible, so the printed text can be longer than 160 characters; the B column still
    // gives the full size.
    std::fprintf(
        stderr,
        "%5zu %-6s %8.0f us (cpu %5.0f)%s %3llu writes %5zu B (%d cells, %d runs, ideal %zu): "
        "%s\n",
        i,
        bench::visible_bytes(a.key.bytes).c_str(),
        a.latency_us,
        a.cpu_us,
        a.paused ? " paused" : "",
        static_cast<unsigned long long>(a.writes),
        a.bytes.size(),
        a.cost.changed_cells,
        a.cost.changed_runs,
        a.cost.ideal_bytes(),
        bench::visible_bytes(a.bytes.substr(0, 160)).c_str());
  }
}

// The two heading rows and the data row are three separate format strings with the same sixteen
// columns and widths. A column added, removed or widened in one has to be changed in the other
// two, or the table goes out of line.
void print_sessions(const std::vector<SessionSummary>& all) {
  std::printf(
      "\nTerminal sessions (80 x 25 pseudo-terminal; lat = key written until the last byte "
      "of its answer read back; cpu = the program's own processor time per answer)\n\n");
  std::printf("%-14s %5s %7s %5s %7s %7s %7s %8s %8s %8s %7s %7s %6s %11s %8s %4s\n",
              "session",
              "keys",
              "B/typed",
              "full",
              "B/full",
              "x ideal",
              "worst",
              "lat p50",
              "lat p99",
              "lat max",
              "cpu p50",
              "cpu p99",
              "writes",
              "idle cpu",
              "peak RSS",
              "exit");
  // The second heading row holds the units, left blank for counts, ratios and columns whose name
  // already says the unit.
  std::printf("%-14s %5s %7s %5s %7s %7s %7s %8s %8s %8s %7s %7s %6s %11s %8s %4s\n",
              "",
              "",
              "",
              "",
              "",
              "",
              "",
              "us",
              "us",
              "us",
              "us",
              "us",
              "/answ",
              "ms (wakes)",
              "MiB",
              "");
  for (const SessionSummary& s : all) {
    // A negative idle_cpu_ms means that the session measured no idle wait, and the dash keeps that
    // apart from a true zero. A wait that used 0.125 ms with 3 wake-ups prints as "0.125 (3)".
    char idle[32] = "-";
    if (s.idle_cpu_ms >= 0) {
      std::snprintf(
          idle, sizeof idle, "%.3f (%lld)", s.idle_cpu_ms, static_cast<long long>(s.idle_wakeups));
    }
    std::printf(
        "%-14s %5zu %7.2f %5zu %7.0f %7.3f %7.3f %8.0f %8.0f %8.0f %7.0f %7.0f %6llu %11s "
        "%8.2f %4d\n",
        s.name.c_str(),
        s.keys,
        s.typed_bytes,
        s.full,
        s.full_bytes,
        s.full_ratio,
        s.full_worst_ratio,
        s.latency_median_us,
        s.latency_p99_us,
        s.latency_max_us,
        s.cpu_median_us,
        s.cpu_p99_us,
        static_cast<unsigned long long>(s.max_writes),
        idle,
        s.peak_rss_mib,
        s.exit_status);
    // Both counts are unsigned, so the difference relies on timed never being larger than keys.
    // The extra line appears only when some answers were left out.
    if (s.keys != s.timed) {
      std::printf("%-14s   (%zu answers with a pause inside left out of the latency)\n",
                  "",
                  s.keys - s.timed);
    }
    // A failed session keeps its row above, filled with whatever figures its summary has, and the
    // reason follows on a line of its own.
    if (!s.error.empty()) std::printf("%-14s   FAILED: %s\n", "", s.error.c_str());
  }
}

// exit_status starts at -1 so that a record no run has filled in does not look like a normal exit
// with 0.
struct Scripted {
  std::string name;
  size_t answers = 0;
  double median_ms = 0;
  int exit_status = -1;
};

// Plays the same input to a fresh process each time and keeps the median wall time, so one slow
// run does not move the figure. The answer count is the number of steps, and the exit status is
// the one of the last run.
Scripted time_scripted(const std::string& name, const std::string& program,
                       const bench::Steps& steps) {
  std::vector<double> times;
  int status = -1;
  // An odd number of runs makes the median a time that was really measured. The heading in
  // print_scripted names the 7 in its text, so the two change together.
  for (int run = 0; run < 7; ++run) {
    const bench::ScriptedRun r = bench::run_scripted({program}, bench::scripted_input(steps));
    times.push_back(r.wall_ms);
    status = r.exit_status;
  }
  return Scripted{name, steps.size(), bench::percentile(times, 0.5), status};
}

// Only the program paths are taken from the options: --quick shortens neither these dialogs nor
// their seven repeats. The number of answers each dialog really has is printed in the table.
std::vector<Scripted> scripted_runs(const bench::RunOptions& o) {
  return {time_scripted("zdesign", o.programs.zdesign, bench::zdesign_text_steps(329)),
          time_scripted("rangecalc", o.programs.rangecalc, bench::rangecalc_steps(82))};
}

void print_scripted(const std::vector<Scripted>& runs) {
  std::printf(
      "\nScripted keyboard (answers on a pipe, no terminal; median of 7 runs, start to end "
      "of the process)\n\n");
  std::printf("%-14s %8s %9s %4s\n", "program", "answers", "wall ms", "exit");
  for (const Scripted& r : runs) {
    std::printf("%-14s %8zu %9.2f %4d\n", r.name.c_str(), r.answers, r.median_ms, r.exit_status);
  }
}

// The median and the minimum come from the same series of starts, while bytes is the size of the
// first frame in the last of them.
struct Start {
  std::string name;
  double median_ms = 0;
  double min_ms = 0;
  double cpu_ms = 0;  // median processor time of the program up to its first frame
  size_t bytes = 0;
};

// The time to the first frame, again and again: one start is too noisy to tell anything.
std::vector<Start> starts(const bench::RunOptions& o) {
  // Both counts are odd, so the median is one of the measured starts.
  const int runs = o.quick ? 3 : 21;
  // The name does more than label the row: print_goals leaves out every entry whose name begins
  // with "floor", so a renamed first entry would be judged as one of the programs. An entry with
  // an empty path is skipped in the loop below.
  const std::pair<const char*, std::string> programs[] = {{"floor (echo)", o.programs.echo},
                                                          {"demo", o.programs.demo},
                                                          {"zdesign", o.programs.zdesign},
                                                          {"rangecalc", o.programs.rangecalc}};
  std::vector<Start> all;
  for (const auto& [name, path] : programs) {
    if (path.empty()) continue;
    std::vector<double> ms;
    std::vector<double> cpu;
    size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
      bench::SessionPlan plan;  // no keys: the program is ended at its first wait
      plan.argv = {path};
      const bench::SessionResult r = bench::run_session(plan);
      // The session reports microseconds and this table is in milliseconds: 2,500 us is stored as
      // 2.5.
      ms.push_back(r.first_frame_us / 1000);
      cpu.push_back(r.first_frame_cpu_us / 1000);
      bytes = r.first_frame.size();
    }
    // The percentile at 0 is the smallest value of the series, the one at 0.5 its median.
    all.push_back(Start{name,
                        bench::percentile(ms, 0.5),
                        bench::percentile(ms, 0),
                        bench::percentile(cpu, 0.5),
                        bytes});
  }
  return all;
}

void print_starts(const std::vector<Start>& all) {
  std::printf(
      "\nStart (process created until its first frame read back, as it waits for input; "
      "median of repeated starts)\n\n");
  std::printf("%-14s %10s %8s %8s %8s\n", "program", "median ms", "min ms", "cpu ms", "bytes");
  for (const Start& s : all) {
    std::printf("%-14s %10.2f %8.2f %8.2f %8zu\n",
                s.name.c_str(),
                s.median_ms,
                s.min_ms,
                s.cpu_ms,
                s.bytes);
  }
}

// A typed character's echo against the floor's: rounds of 200 letters typed into the program's
// first line input, each key to the echo program and to ours in turn (see bench::echo_round); in
// each round the median latency of each, and their ratio. One round is not enough on a shared
// machine (single rounds ranged from 1.1 to 3.0 x): the figure is the median of the rounds'.
struct EchoRace {
  std::string name;
  double floor_us = 0;    // median over the rounds of the floor's median latency
  double program_us = 0;  // the same of the program's
  double ratio = 0;       // median of the rounds' ratios
  // The lowest and highest ratio of a single round, printed as the range, show how far the rounds
  // disagree.
  double ratio_min = 0;
  double ratio_max = 0;
  int rounds = 0;
  std::string error;
};

// Races each program separately against the same echo program with the same keys. The first round
// that reports an error ends that program's race; its figures are still added, so rounds counts it
// too, and the next program is raced all the same.
std::vector<EchoRace> echo_races(const bench::RunOptions& o) {
  const int rounds = o.quick ? 3 : 9;
  std::vector<bench::Key> typed;
  // The letters run from a to o and start again: 200 keys are 13 full passes and then a to e, so
  // the same letter is never typed twice in a row.
  for (int i = 0; i < 200; ++i) {
    typed.push_back(
        bench::Key{std::string(1, static_cast<char>('a' + i % 15)), bench::KeyKind::kTyped});
  }
  std::vector<EchoRace> all;
  // The first pair spells out its type because the loop cannot deduce one from bare braces; the
  // second pair then takes the same type.
  for (const auto& [name, path] :
       {std::pair<const char*, std::string>{"zdesign", o.programs.zdesign},
        {"rangecalc", o.programs.rangecalc}}) {
    EchoRace race;
    race.name = name;
    std::vector<double> floors, programs, ratios;
    for (int r = 0; r < rounds && race.error.empty(); ++r) {
      const bench::EchoRound round = bench::echo_round({o.programs.echo}, {path}, typed);
      race.error = round.error;
      const double f = bench::percentile(round.floor_us, 0.5);
      const double p = bench::percentile(round.program_us, 0.5);
      floors.push_back(f);
      programs.push_back(p);
      // The ratio is taken inside the round, where both programs met the same load. Rounds of 40
      // against 60 us and 80 against 120 us both give 1.5, although the machine was twice as slow
      // in the second.
      ratios.push_back(p / f);
    }
    race.rounds = static_cast<int>(ratios.size());
    race.floor_us = bench::percentile(floors, 0.5);
    race.program_us = bench::percentile(programs, 0.5);
    race.ratio = bench::percentile(ratios, 0.5);
    race.ratio_min = bench::percentile(ratios, 0);
    race.ratio_max = bench::percentile(ratios, 1);
    all.push_back(race);
  }
  return all;
}

void print_echo_races(const std::vector<EchoRace>& all) {
  std::printf(
      "\nTyped characters against the floor (rounds of 200 keys into the first line input, each "
      "key to bench/echo_child and to the program in turn; medians)\n\n");
  std::printf("%-14s %6s %9s %9s %7s %15s\n",
              "program",
              "rounds",
              "floor us",
              "ours us",
              "ratio",
              "rounds' range");
  for (const EchoRace& r : all) {
    std::printf("%-14s %6d %9.0f %9.0f %7.2f %7.2f - %5.2f\n",
                r.name.c_str(),
                r.rounds,
                r.floor_us,
                r.program_us,
                r.ratio,
                r.ratio_min,
                r.ratio_max);
    if (!r.error.empty()) std::printf("%-14s   FAILED: %s\n", "", r.error.c_str());
  }
}

// Peak resident memory (VmHWM) after 200 trial sections, on the text screen and with the chart.
struct SectionMemory {
  std::string name;
  double peak_mib = 0;
  std::string error;
};

// Runs one session per screen, text first and then chart, each in a new process, so the peak of
// one cannot show up in the other. The cycle counts are repeated in the heading of
// print_section_memory and must be kept equal there.
std::vector<SectionMemory> section_memory(const bench::RunOptions& o) {
  const int cycles = o.quick ? 20 : 200;
  std::vector<SectionMemory> all;
  for (const bool chart : {false, true}) {
    bench::SessionPlan plan;
    plan.name = chart ? "zdesign chart" : "zdesign text";
    plan.argv = {o.programs.zdesign};
    plan.keys = bench::terminal_keys(chart ? bench::zdesign_chart_steps(cycles)
                                           : bench::zdesign_text_steps(cycles));
    const bench::SessionResult r = bench::run_session(plan);
    // The peak is read in KiB and kept in MiB: 3,584 KiB becomes 3.5.
    all.push_back(SectionMemory{plan.name, static_cast<double>(r.peak_rss_kib) / 1024, r.error});
  }
  return all;
}

// The options are needed only to name the right number of sections in the heading.
void print_section_memory(const std::vector<SectionMemory>& all, const bench::RunOptions& o) {
  std::printf("\nPeak resident memory after %d trial sections (VmHWM)\n\n", o.quick ? 20 : 200);
  for (const SectionMemory& m : all) {
    std::printf("%-14s %6.2f MiB\n", m.name.c_str(), m.peak_mib);
    if (!m.error.empty()) std::printf("%-14s   FAILED: %s\n", "", m.error.c_str());
  }
}

// Every figure starts at 0 and is only ever raised by std::max, so a negative idle time, meaning
// not measured, leaves idle_ms as it was.
struct Worst {
  double typed_bytes = 0, full_ratio = 0, p99_us = 0, cpu_p99_us = 0, first_ms = 0,
         first_cpu_ms = 0, idle_ms = 0, rss_mib = 0, scripted_ms = 0, echo_ratio = 0;
};

// Reduces each table to its worst figure and holds that against a fixed limit. It only prints: a
// missed goal does not change the exit status of the harness, which depends on failed runs.
void print_goals(const std::vector<SessionSummary>& all, const std::vector<Scripted>& runs,
                 const std::vector<Start>& start, const std::vector<EchoRace>& races,
                 const std::vector<SectionMemory>& memory) {
  Worst w;
  double sections_mib = 0;
  for (const SectionMemory& m : memory) sections_mib = std::max(sections_mib, m.peak_mib);
  for (const EchoRace& r : races) w.echo_ratio = std::max(w.echo_ratio, r.ratio);
  for (const Start& s : start) {
    // rfind with position 0 can match only at the very start, so this tests for a prefix: "floor
    // (echo)" is skipped.
    if (s.name.rfind("floor", 0) == 0) continue;
    w.first_ms = std::max(w.first_ms, s.median_ms);
    w.first_cpu_ms = std::max(w.first_cpu_ms, s.cpu_ms);
  }
  for (const SessionSummary& s : all) {
    if (s.name.rfind("floor", 0) == 0) continue;  // the floor is no program of ours
    w.typed_bytes = std::max(w.typed_bytes, s.typed_bytes);
    w.full_ratio = std::max(w.full_ratio, s.full_ratio);
    w.p99_us = std::max(w.p99_us, s.latency_p99_us);
    w.cpu_p99_us = std::max(w.cpu_p99_us, s.cpu_p99_us);
    w.idle_ms = std::max(w.idle_ms, s.idle_cpu_ms);
    w.rss_mib = std::max(w.rss_mib, s.peak_rss_mib);
  }
  for (const Scripted& r : runs) w.scripted_ms = std::max(w.scripted_ms, r.median_ms);
  struct Row {
    const char* goal;
    double value;
    double limit;
    const char* unit;
  };
  // Each value must be in the unit of its limit, hence the division of the latencies by 1000: 420
  // us is compared as 0.42 with 0.5 ms.
  const Row rows[] = {
      {"typed character echoed in (mean bytes)", w.typed_bytes, 2, "B"},
      {"full-screen change over its ideal bytes", w.full_ratio, 1.1, "x"},
      {"typed character's echo over the floor's", w.echo_ratio, 1.5, "x"},
      {"key-to-answer latency, 99th percentile", w.p99_us / 1000, 0.5, "ms"},
      {"  the program's own part of it (processor)", w.cpu_p99_us / 1000, 0.5, "ms"},
      {"first complete frame after start (median)", w.first_ms, 3, "ms"},
      {"  the program's own part of it (processor)", w.first_cpu_ms, 3, "ms"},
      {"processor time in a 2-second key wait", w.idle_ms, 1, "ms"},
      {"peak resident memory", w.rss_mib, 4, "MiB"},
      {"  after 200 trial sections", sections_mib, 4, "MiB"},
      {"scripted 1,000-answer session", w.scripted_ms, 50, "ms"},
  };
  std::printf("\nGoals (the worst of the programs counts; the floor is left out)\n\n");
  std::printf("%-42s %10s %8s  %s\n", "goal", "measured", "limit", "");
  for (const Row& r : rows) {
    // A value equal to its limit still counts as met.
    std::printf("%-42s %10.3f %8.3g  %-3s %s\n",
                r.goal,
                r.value,
                r.limit,
                r.unit,
                r.value <= r.limit ? "met" : "MISSED");
  }
}

}  // namespace

// Returns 2 when the harness cannot start measuring (bad options or missing counters), 1 when a
// run failed and 0 otherwise.
int main(int argc, char** argv) {
  // The paths set at build time are the defaults, and the options parsed next can replace them.
  // They are matched by position, so their order must follow the members of options.programs.
  bench::RunOptions options{{ECHO_PROGRAM, DEMO_PROGRAM, ZDESIGN_PROGRAM, RANGECALC_PROGRAM}};
  if (!bench::parse_run_options(argc, argv, "pty_harness", options)) return 2;
  if (!bench::proc_counters_available()) {
    std::fprintf(stderr,
                 "pty_harness: this system does not show /proc/PID/syscall, io and "
                 "schedstat, which the harness reads\n");
    return 2;
  }
  // The two single-measurement modes return before any session runs, and --echo wins when both are
  // given. The bool from any_of becomes the exit status, 1 if any entry carries an error.
  if (options.echo) {
    const std::vector<EchoRace> races = echo_races(options);
    print_echo_races(races);
    return std::any_of(
        races.begin(), races.end(), [](const EchoRace& r) { return !r.error.empty(); });
  }
  if (options.memory) {
    const std::vector<SectionMemory> memory = section_memory(options);
    print_section_memory(memory, options);
    return std::any_of(
        memory.begin(), memory.end(), [](const SectionMemory& m) { return !m.error.empty(); });
  }
  // All measuring is done first, one program after another, and the tables are printed together at
  // the end, because print_goals needs the results of every part.
  std::vector<SessionSummary> summaries;
  bool failed = false;
  for (const bench::SessionPlan& plan : sessions(options)) {
    std::fprintf(stderr, "running %s (%zu keys)...\n", plan.name.c_str(), plan.keys.size());
    const bench::SessionResult result = bench::run_session(plan);
    if (options.trace) trace(result);
    summaries.push_back(bench::summarise(result));
    // A session is judged against the exit status its own plan expects, which need not be 0. Once
    // set, failed stays set, and the remaining sessions still run.
    failed = failed || !result.error.empty() || result.exit_status != plan.expected_status;
  }
  const std::vector<Start> start = starts(options);
  const std::vector<Scripted> runs = scripted_runs(options);
  for (const Scripted& r : runs) failed = failed || r.exit_status != 0;
  std::fprintf(stderr, "racing typed characters against the floor...\n");
  const std::vector<EchoRace> races = echo_races(options);
  for (const EchoRace& r : races) failed = failed || !r.error.empty();
  const std::vector<SectionMemory> memory = section_memory(options);
  for (const SectionMemory& m : memory) failed = failed || !m.error.empty();
  print_sessions(summaries);
  print_starts(start);
  print_scripted(runs);
  print_echo_races(races);
  print_section_memory(memory, options);
  print_goals(summaries, runs, start, races, memory);
  return failed ? 1 : 0;
}
