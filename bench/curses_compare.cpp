// Our renderer's bytes against ncurses' for the same screens: runs the harness's scripted
// sessions of the programs in a real 80 x 25 pseudo-terminal, replays every state the terminal
// went through into ncurses, and prints, per session, both byte counts per screen change, the
// worst single ratio and the overall one.
//
//   curses_compare [--zdesign PATH] [--rangecalc PATH] [--demo PATH] [--quick] [--trace]
//
// --quick runs short sessions; --trace writes every screen change (key, our bytes, ncurses'
// bytes) to standard error, and both byte strings of the changes where ours came to more than
// 0.9 of ncurses'.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/curses_peer.h"
#include "bench/pty_session.h"
#include "bench/sessions.h"

namespace {

// The programs' sessions of the harness (the echo floor is no renderer of ours), without the
// idle waits: only the bytes count here.
std::vector<bench::SessionPlan> sessions(const bench::RunOptions& o) {
  std::vector<bench::SessionPlan> plans = bench::standard_sessions(o.programs);
  if (o.quick) bench::shorten_sessions(plans);
  plans.erase(plans.begin());
  for (bench::SessionPlan& s : plans) s.idle_before_key = -1;
  std::erase_if(plans, [](const bench::SessionPlan& s) { return s.argv[0].empty(); });
  return plans;
}

bool same_screen(const vt::Model& a, const vt::Model& b) {
  if (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col() ||
      a.cursor_visible() != b.cursor_visible()) {
    return false;
  }
  for (int row = 1; row <= a.rows(); ++row) {
    for (int col = 1; col <= a.cols(); ++col) {
      if (!(a.at(row, col) == b.at(row, col))) return false;
    }
  }
  return true;
}

struct Comparison {
  std::string name;
  size_t changes = 0;
  size_t ours = 0;
  size_t theirs = 0;
  double worst = 0;     // the largest ratio of one change
  size_t worst_at = 0;  // which change (0: the first frame, else the answer's number)
  size_t lost = 0;      // changes in which we wrote more than ncurses
  std::string error;
};

// Every state the terminal went through, from the first frame on, drawn again by ncurses.
Comparison compare(const bench::SessionResult& r, bool trace) {
  Comparison c;
  c.name = r.name;
  bench::CursesPeer peer;
  if (!peer.error().empty()) {
    c.error = peer.error();
    return c;
  }
  vt::Model screen;
  std::vector<std::pair<std::string, std::string>> frames;  // key shown, our bytes
  frames.emplace_back("start", r.first_frame);
  for (const bench::Answer& a : r.answers)
    frames.emplace_back(bench::visible_bytes(a.key.bytes), a.bytes);
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& [key, ours] = frames[i];
    const vt::Model before = screen;
    screen.feed(ours);
    if (ours.empty() && same_screen(before, screen)) continue;
    const std::string theirs = peer.draw(screen);
    ++c.changes;
    c.ours += ours.size();
    c.theirs += theirs.size();
    const double ratio =
        theirs.empty() ? 1e9
                       : static_cast<double>(ours.size()) / static_cast<double>(theirs.size());
    if (ratio > c.worst) {
      c.worst = ratio;
      c.worst_at = i;
    }
    if (ours.size() > theirs.size()) ++c.lost;
    if (trace) {
      std::fprintf(stderr,
                   "%-14s %5zu %-6s ours %5zu ncurses %5zu%s\n",
                   r.name.c_str(),
                   i,
                   key.c_str(),
                   ours.size(),
                   theirs.size(),
                   ours.size() > theirs.size() ? "  LOST" : "");
      if (ours.size() * 10 > theirs.size() * 9) {
        std::fprintf(stderr,
                     "    ours:    %s\n    ncurses: %s\n",
                     bench::visible_bytes(ours).c_str(),
                     bench::visible_bytes(theirs).c_str());
      }
    }
  }
  return c;
}

void print(const std::vector<Comparison>& all) {
  std::printf(
      "\nBytes per screen change, ours and ncurses' (6.4, xterm-256color, the same "
      "terminal states; 80 x 25)\n\n");
  std::printf("%-14s %7s %9s %9s %8s %8s %7s %7s %5s\n",
              "session",
              "changes",
              "ours B",
              "ncurses B",
              "ours/chg",
              "curs/chg",
              "worst",
              "overall",
              "lost");
  for (const Comparison& c : all) {
    if (!c.error.empty()) {
      std::printf("%-14s   FAILED: %s\n", c.name.c_str(), c.error.c_str());
      continue;
    }
    const double n = c.changes > 0 ? static_cast<double>(c.changes) : 1;
    std::printf("%-14s %7zu %9zu %9zu %8.1f %8.1f %7.3f %7.3f %5zu\n",
                c.name.c_str(),
                c.changes,
                c.ours,
                c.theirs,
                static_cast<double>(c.ours) / n,
                static_cast<double>(c.theirs) / n,
                c.worst,
                c.theirs > 0 ? static_cast<double>(c.ours) / static_cast<double>(c.theirs) : 0,
                c.lost);
  }
  std::printf(
      "\nworst: the largest ratio of our bytes over ncurses' for one change; overall: all "
      "our bytes over all of ncurses'; lost: changes in which we wrote more\n");
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunOptions options{{"", DEMO_PROGRAM, ZDESIGN_PROGRAM, RANGECALC_PROGRAM}};
  if (!bench::parse_run_options(argc, argv, "curses_compare", options)) return 2;
  if (!bench::proc_counters_available()) {
    std::fprintf(stderr,
                 "curses_compare: this system does not show /proc/PID/syscall, io and "
                 "schedstat, which the harness reads\n");
    return 2;
  }
  std::vector<Comparison> all;
  bool failed = false;
  for (const bench::SessionPlan& plan : sessions(options)) {
    std::fprintf(stderr, "running %s (%zu keys)...\n", plan.name.c_str(), plan.keys.size());
    const bench::SessionResult result = bench::run_session(plan);
    all.push_back(compare(result, options.trace));
    if (!result.error.empty()) all.back().error = result.error;
    failed = failed || !result.error.empty() || result.exit_status != plan.expected_status ||
             !all.back().error.empty();
  }
  print(all);
  for (const Comparison& c : all) {
    if (c.lost > 0 || c.worst > 1 || (c.theirs > 0 && c.ours * 10 > c.theirs * 9)) failed = true;
  }
  return failed ? 1 : 0;
}
