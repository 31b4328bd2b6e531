// A whole session in a pseudo-terminal with the echo program, whose answers are known byte for
// byte (bench/echo_child.cpp): the harness must hand each key exactly its own answer, find the
// full-screen change, mark the timed wait, and see the program's end and status. Only counts are
// checked, never times.
#include "bench/pty_session.h"

#include <gtest/gtest.h>

#include <string>

#include "bench/summary.h"

namespace {

using bench::Key;
using bench::KeyKind;

bench::SessionPlan echo_plan() {
  bench::SessionPlan plan;
  plan.name = "echo";
  plan.argv = {ECHO_CHILD};
  plan.keys = {Key{"a", KeyKind::kTyped},
               Key{"b", KeyKind::kTyped},
               Key{"\r", KeyKind::kEnter},
               Key{"s", KeyKind::kOther},
               Key{"p", KeyKind::kOther},
               Key{"q", KeyKind::kOther}};
  plan.idle_before_key = 1;
  plan.idle_ms = 20;
  return plan;
}

constexpr size_t kFullScreenBytes = 3 + 24 * 80 + 23 * 2;

TEST(PtySession, GivesEveryKeyExactlyItsOwnAnswer) {
  const bench::SessionResult r = bench::run_session(echo_plan());
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.first_frame, "READY");
  ASSERT_EQ(r.answers.size(), 6u);
  EXPECT_EQ(r.answers[0].bytes, "a");
  EXPECT_EQ(r.answers[1].bytes, "b");
  EXPECT_EQ(r.answers[2].bytes.size(), kFullScreenBytes);
  EXPECT_EQ(r.answers[3].bytes, "ab");  // two writes, one answer
  EXPECT_EQ(r.answers[3].writes, 2u);
  EXPECT_EQ(r.answers[4].bytes, "P");  // after its timed wait, not cut there
  EXPECT_EQ(r.answers[5].bytes, "BYE");
  EXPECT_EQ(r.answers[0].writes, 1u);
  EXPECT_EQ(r.tail, "");
  EXPECT_EQ(r.exit_status, 5);
}

TEST(PtySession, MarksOnlyTheAnswerWithATimedWait) {
  const bench::SessionResult r = bench::run_session(echo_plan());
  ASSERT_EQ(r.answers.size(), 6u);
  for (size_t i = 0; i < r.answers.size(); ++i) {
    EXPECT_EQ(r.answers[i].paused, i == 4) << i;
  }
}

TEST(PtySession, CountsWhatEachAnswerChangedOnTheScreen) {
  const bench::SessionResult r = bench::run_session(echo_plan());
  ASSERT_EQ(r.answers.size(), 6u);
  EXPECT_EQ(r.first_cost.changed_cells, 5);
  EXPECT_EQ(r.answers[0].cost.changed_cells, 1);
  // "READYab" becomes a row of A: the third cell was an A already, so two runs on row 1; rows 2
  // to 24 change whole.
  const bench::FrameCost& full = r.answers[2].cost;
  EXPECT_EQ(full.changed_cells, 79 + 23 * 80);
  EXPECT_EQ(full.changed_runs, 2 + 23);
  EXPECT_EQ(full.changed_rows, 24);
  EXPECT_TRUE(bench::is_full_screen(full));
  // After the full screen the cursor waits at the end of row 24: the next glyph wraps to row 25
  // of the 25-row terminal.
  EXPECT_EQ(r.screen.row_text(1), std::string(80, 'A'));
  EXPECT_EQ(r.screen.row_text(24), std::string(80, 'X'));
  EXPECT_EQ(r.screen.row_text(25), "abPBYE");
}

TEST(PtySession, SummarisesTypedCharactersAndFullScreenChanges) {
  const bench::SessionResult r = bench::run_session(echo_plan());
  const bench::SessionSummary s = bench::summarise(r);
  EXPECT_EQ(s.keys, 6u);
  EXPECT_EQ(s.timed, 5u);
  EXPECT_EQ(s.typed, 2u);
  EXPECT_DOUBLE_EQ(s.typed_bytes, 1.0);
  EXPECT_EQ(s.full, 1u);
  EXPECT_DOUBLE_EQ(s.full_bytes, static_cast<double>(kFullScreenBytes));
  EXPECT_EQ(s.max_writes, 2u);
  EXPECT_GE(s.idle_cpu_ms, 0);  // measured (its size is the benchmark's business)
  EXPECT_GT(s.peak_rss_mib, 0);
  EXPECT_EQ(s.exit_status, 5);
}

TEST(PtySession, ReportsAProgramThatKeepsWaitingAfterTheScript) {
  bench::SessionPlan plan = echo_plan();
  plan.keys.pop_back();  // no 'q'
  plan.idle_before_key = -1;
  const bench::SessionResult r = bench::run_session(plan);
  EXPECT_EQ(r.answers.size(), 5u);
  EXPECT_EQ(r.error, "still waiting for a key after the last one");
  EXPECT_EQ(r.exit_status, 128 + 9);  // ended by the harness
}

TEST(ScriptedRun, FeedsTheInputAndReturnsTheStatus) {
  const bench::ScriptedRun run = bench::run_scripted({ECHO_CHILD}, "abq");
  EXPECT_EQ(run.exit_status, 5);
}

}  // namespace
