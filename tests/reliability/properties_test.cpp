// The session properties: the checks themselves catch each kind of fault, real sessions reach
// every part of both dialogs with every property holding, and so do random sessions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/graphics.h"
#include "fuzz/checks/session_check.h"
#include "fuzz/checks/text_checks.h"
#include "zdesign/design.h"
#include "zdesign/sections.h"

namespace {

using reliability::Program;
using reliability::run_checked_session;
using reliability::SessionOptions;

// Binary mode matters because the key scripts hold control bytes and both kinds of line end, which
// must reach the session unchanged. A file that cannot be opened gives an empty string and no
// error here, so a mistyped name shows up only through the expectations of the test that uses it.
std::string seed(const std::string& target, const std::string& name) {
  std::ifstream in(std::filesystem::path(FUZZ_DIR) / "corpus" / target / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// --- the checks catch faults ---------------------------------------------------------------------

TEST(NonFiniteSpelling, FoundAloneNotInsideWords) {
  struct Case {
    const char* text;
    bool found;
  };
  // The first nine texts are spellings that must be found whatever sign, padding or prefix
  // surrounds them. The words after them hold the same letters inside a longer word: RESONANCE and
  // BANANA contain NAN, INFO and CONFINED contain INF, and none may be reported.
  const Case cases[] = {
      {" INF ", true},
      {"-inf", true},
      {"X= NAN", true},
      {"Infinity", true},
      {"  1.#INF  ", true},
      {"-1.#IND", true},
      {"1.#QNAN0", true},
      {"%-INF ", true},
      {"nan(0x1)", true},
      {"RESONANCE", false},
      {"INFO", false},
      {"CONFINED", false},
      {" 1.5E+020 ", false},
      {"BANANA", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!reliability::find_non_finite(c.text).empty(), c.found) << c.text;
  }
}

TEST(TypedWordFilter, NoTypedLineEndsInASpelling) {
  // The filter drops only the key that would complete a spelling: "i" and "n" pass, "f" is lost,
  // and the line end still goes through.
  EXPECT_EQ(reliability::filter_typed_words("inf\n"), "in\n");
  EXPECT_EQ(reliability::filter_typed_words("NaN,1#IND\n"), "Na,1#ID\n");
  // Backspace and Esc edit the line, so "inx<BS>f" would show "inf" without the filter.
  EXPECT_EQ(reliability::filter_typed_words("inx\bf"), "inx\b");
  // Esc discards the "i", so the "nf" typed after it completes nothing and every key is kept.
  EXPECT_EQ(reliability::filter_typed_words("i\x1bnf"), "i\x1bnf");
  // Each line starts afresh.
  EXPECT_EQ(reliability::filter_typed_words("in\nf"), "in\nf");
  EXPECT_EQ(reliability::filter_typed_words("50,25\r\n"), "50,25\r\n");
}

// A zdesign session that adds one series capacitor and keeps it.
const std::string kKeepSession = "1\n50\n1\n100\n25,10\nY\nN\n1\n100\n1\n14\nN\n";

TEST(SessionChecks, CatchImpedancesChangedOutsideKeep) {
  zdesign::FlowOperations ops;
  ops.run_section = [](zdesign::Design& d, int choice) {
    zdesign::run_section(d, choice);
    // The change comes after the real section has returned, so it belongs to no keep. The value
    // stays finite, which leaves the comparison of impedances as the check that has to notice it.
    d.r_cur[1] += 1;
  };
  SessionOptions options;
  // Only the address is stored, so the operations must outlive the run.
  options.zdesign_ops = &ops;
  const auto out = run_checked_session(Program::kZdesign, kKeepSession, options);
  EXPECT_NE(out.failure.find("r_cur/x_cur changed"), std::string::npos) << out.failure;
}

TEST(SessionChecks, CatchPrintingWithoutAPrintChoice) {
  zdesign::FlowOperations ops;
  ops.run_section = [](zdesign::Design& d, int choice) {
    // The extra line is printed before each section runs. The script answers N where the one that
    // prints the load values answers Y, so no choice accounts for these bytes.
    d.con.lprint("SECTION");
    d.con.lprint_end_line();
    zdesign::run_section(d, choice);
  };
  SessionOptions options;
  options.zdesign_ops = &ops;
  const auto out = run_checked_session(Program::kZdesign, kKeepSession, options);
  EXPECT_NE(out.failure.find("printer received"), std::string::npos) << out.failure;
}

TEST(SessionChecks, CatchANonFiniteValueOnScreenOrPaper) {
  SessionOptions options;
  options.rangecalc_body = [](basrt::Console& con) {
    con.print_number(std::nanf(""));
    // The wait gives the checker a moment to look at the screen with the value on it.
    con.input_line("");
  };
  auto out = run_checked_session(Program::kRangecalc, "x\n", options);
  EXPECT_NE(out.failure.find("non-finite"), std::string::npos) << out.failure;

  // On the graphics screen, drawn after an earlier wait had seen the screen clean.
  options.rangecalc_body = [](basrt::Console& con) {
    con.graphics().enter_mode();
    // The first typed line answers this wait and the second answers the next. Both are needed,
    // since the infinity is drawn between them and the report must name wait 2, not wait 1.
    con.input_line("");
    con.locate(5, 30);
    con.print_number(-INFINITY);
    con.input_line("");
  };
  out = run_checked_session(Program::kRangecalc, "x\ny\n", options);
  EXPECT_NE(out.failure.find("wait 2 shows a non-finite"), std::string::npos) << out.failure;

  // A print choice made, then an infinite value printed.
  options.rangecalc_body = [](basrt::Console& con) {
    // The menu text and the typed P together make up the print choice. With it in place, the
    // report has to be about the infinite value and not about printing that nobody chose.
    con.print("P=PRINTER DUMP");
    con.end_line();
    con.input_line("YOUR CHOICE");
    con.lprint_number(INFINITY);
    con.lprint_end_line();
  };
  out = run_checked_session(Program::kRangecalc, "P\n", options);
  EXPECT_NE(out.failure.find("printer received a non-finite"), std::string::npos) << out.failure;
}

TEST(SessionChecks, CatchADialogThatDoesNotEnd) {
  SessionOptions options;
  options.rangecalc_body = [](basrt::Console& con) {
    for (;;) {
      try {
        // Swallowing the end of input makes the dialog ask again for ever, so running out of keys
        // cannot finish it. The checker has to compare the waits with the keys supplied: "1\n2\n"
        // is four keys, line ends included.
        con.input_line("AGAIN");
      } catch (const basrt::InputEnded&) {
      }
    }
  };
  auto out = run_checked_session(Program::kRangecalc, "1\n2\n", options);
  EXPECT_NE(out.failure.find("for only 4 keys"), std::string::npos) << out.failure;

  options.rangecalc_body = [](basrt::Console& con) {
    // This loop never asks for a line, so the expected report is the general "no end" one and not
    // the one that mentions the keys.
    for (;;) con.pause(2);
  };
  out = run_checked_session(Program::kRangecalc, "1\n", options);
  EXPECT_NE(out.failure.find("no end"), std::string::npos) << out.failure;
}

TEST(SessionChecks, CatchAnEndOtherThanInputEnded) {
  SessionOptions options;
  options.rangecalc_body = [](basrt::Console& con) {
    con.input_line("");
    throw std::runtime_error("lost");
  };
  auto out = run_checked_session(Program::kRangecalc, "1\n", options);
  EXPECT_NE(out.failure.find("exception: lost"), std::string::npos) << out.failure;
}

// --- real sessions -------------------------------------------------------------------------------

TEST(RealSessions, ZdesignTextSessionPrintsKeepsAndEnds) {
  const auto out = run_checked_session(Program::kZdesign, seed("zdesign_session", "text_session"));
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 0) << out.last_screen;
  EXPECT_EQ(out.print_choices, 2u);  // the load values, then the iteration
  EXPECT_GT(out.printer_bytes, 0u);
  // The exact counts follow from the keys in the corpus file, so editing that file means updating
  // them here.
  EXPECT_EQ(out.keeps, 1u);
}

TEST(RealSessions, ZdesignGraphicsSessionPlotsAndEnds) {
  const auto out =
      run_checked_session(Program::kZdesign, seed("zdesign_session", "graphics_session"));
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 0) << out.last_screen;
  EXPECT_EQ(out.keeps, 2u);
}

TEST(RealSessions, ZdesignEverySectionAndTheFailures) {
  for (const char* name : {"all_sections", "failures", "odd_typing"}) {
    const auto out = run_checked_session(Program::kZdesign, seed("zdesign_session", name));
    EXPECT_EQ(out.failure, "") << name;
    // Status 3 is accepted as well as 0, because a script may simply run out of keys before the
    // dialog finishes.
    EXPECT_TRUE(out.status == 0 || out.status == 3) << name;
  }
  // Run once more on its own because the loop above would also accept status 3. This script has to
  // reach the normal end.
  const auto sections =
      run_checked_session(Program::kZdesign, seed("zdesign_session", "all_sections"));
  EXPECT_EQ(sections.status, 0) << sections.last_screen;
  EXPECT_EQ(sections.keeps, 4u);
}

TEST(RealSessions, RangecalcSessionsPrintAndEnd) {
  auto out = run_checked_session(Program::kRangecalc, seed("rangecalc_session", "dbm_session"));
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 0) << out.last_screen;
  EXPECT_EQ(out.print_choices, 2u);
  for (const char* name : {"watts_session", "range_edges"}) {
    out = run_checked_session(Program::kRangecalc, seed("rangecalc_session", name));
    EXPECT_EQ(out.failure, "") << name;
    EXPECT_EQ(out.status, 0) << name << "\n" << out.last_screen;
    EXPECT_GE(out.print_choices, 1u) << name;
  }
  out = run_checked_session(Program::kRangecalc, seed("rangecalc_session", "cut_off"));
  // Running out of keys in mid-dialog is a permitted end: the status tells of it, while the
  // failure text stays empty.
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.status, 3);
}

// --- random sessions -----------------------------------------------------------------------------

// Keys in the shape of answers: menu numbers and letters, values of every size and sign, junk,
// line editing, and now and then a single key for a key wait.
std::string random_keys(std::mt19937& rng, const std::vector<std::string>& words, size_t answers) {
  // Some values sit at the edges of an IEEE single: 3.4E38 still fits, 1E39 is too large, and
  // 1E-38 lies below the smallest normal number. The empty string stands for Enter pressed alone.
  static const std::vector<std::string> values = {
      "0",     "1",    "2",     "3",         "4",      "5",    "6",     "10",        "14",
      "15",    "16",   "-1",    "-50",       ".5",     "50",   "100",   "150",       "300",
      "1200",  "1E38", "-1E38", "1E-38",     "3.4E38", "1E39", "90",    "360",       "1.5",
      "25,10", "0,0",  "-50,0", "1E30,1E30", ",",      "",     "  7  ", "9999999999"};
  std::string keys;
  // Out of 100 draws, about 50 give a value, 35 a word, 7 junk, 4 an edited line and 4 a lone key.
  std::uniform_int_distribution<int> kind(0, 99);
  for (size_t i = 0; i < answers; ++i) {
    const int k = kind(rng);
    if (k < 50) {
      keys += values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
    } else if (k < 85) {
      // The word list must not be empty: size() - 1 would wrap round to a huge index.
      keys += words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(rng)];
    } else if (k < 92) {
      // Junk may itself contain line ends, so one such answer can spread over several questions.
      // Byte 0 is never drawn.
      const int n = std::uniform_int_distribution<int>(1, 90)(rng);
      for (int j = 0; j < n; ++j)
        keys += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
    } else if (k < 96) {
      // The literal is split because a hex escape takes in every hex digit that follows: "\x7f3"
      // would be read as one escape, not as DEL and then 3.
      keys +=
          "12\b\x7f"
          "3\x1b"
          "4";
    } else {
      keys += static_cast<char>(std::uniform_int_distribution<int>(32, 126)(rng));
      continue;  // a lone key, no line end
    }
    // The draw that chose the kind also picks the line end: 14 gives "\r\n" and 15 gives "\n".
    // Edited lines, 92 to 95, contain no multiple of 7 and so end in "\n".
    keys += (k % 7 == 0) ? "\r\n" : "\n";
  }
  return keys;
}

// RADIOCALC_RANDOM_SESSIONS sets another count (the sanitizer run uses a small one).
int session_count(int normal) {
  const char* text = std::getenv("RADIOCALC_RANDOM_SESSIONS");
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  // An unset, non-numeric, zero or negative setting falls back to the test's own count.
  return n > 0 ? static_cast<int>(n) : normal;
}

struct Reached {
  size_t print_choices = 0;
  size_t keeps = 0;
  size_t normal_ends = 0;
};

// Each session gets its own generator, so a failure can be replayed without the sessions before
// it. The seed alone is not enough: the number of answers depends on the session's index. With
// base 1000, seed 1007 is index 7, and 7 % 5 = 2 gives 40 + 2 * 60 = 160 answers.
Reached run_random_sessions(Program program, const std::vector<std::string>& words,
                            uint32_t seed_base, int normal_count) {
  Reached reached;
  const int count = session_count(normal_count);
  for (int s = 0; s < count; ++s) {
    std::mt19937 rng(seed_base + static_cast<uint32_t>(s));
    const std::string keys = random_keys(rng, words, 40 + static_cast<size_t>(s % 5) * 60);
    const auto out = run_checked_session(program, keys);
    EXPECT_EQ(out.failure, "") << "seed " << seed_base + s << "\n" << out.last_screen;
    EXPECT_TRUE(out.status == 0 || out.status == 3) << "seed " << seed_base + s;
    // Stops at the first broken property, leaving that session out of the totals. An unexpected
    // status alone is recorded and the run goes on.
    if (!out.failure.empty()) break;
    reached.print_choices += out.print_choices;
    reached.keeps += out.keeps;
    // The comparison adds 1 for a session that ended with status 0 and nothing for one whose keys
    // ran out.
    reached.normal_ends += out.status == 0;
  }
  return reached;
}

TEST(RandomSessions, ZdesignKeepsEveryProperty) {
  // Leading answers put most sessions past the start-up into the sections.
  const Reached r =
      run_random_sessions(Program::kZdesign,
                          {"1", "2", "D", "S", "Y", "N", "y", "O", "S", "U", "D", "YES", "x"},
                          1000,
                          60);
  // The sessions get past the start-up into the sections, the prints and the keeps.
  if (session_count(60) >= 60) {
    // These totals show that the random keys reach the code the properties are about. They are
    // checked only at the full count, since a short run may miss a keep by chance.
    EXPECT_GT(r.print_choices, 0u);
    EXPECT_GT(r.keeps, 0u);
  }
}

TEST(RandomSessions, RangecalcKeepsEveryProperty) {
  const Reached r = run_random_sessions(
      Program::kRangecalc,
      {"V", "U", "L", "v", "P", "p", "G", "H", "X", "F", "R", "Q", "Y", "N", "L", "B", "TITLE"},
      5000,
      80);
  // The threshold repeats the count passed above, so the two have to change together.
  if (session_count(80) >= 80) {
    EXPECT_GT(r.print_choices, 0u);
    EXPECT_GT(r.normal_ends, 0u);
  }
}

}  // namespace
