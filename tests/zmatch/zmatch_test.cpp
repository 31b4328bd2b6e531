// zmatch's command line: what it refuses and how it says so, its help, its JSON and the keys it
// writes for zdesign.
#include "zmatch/zmatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/subprocess.h"

namespace {

// Checks a command-line matching tool from the outside, by the text it produces. Most tests pass
// an argument list through one helper, which calls the tool's entry function inside the test
// process with string streams in place of the standard ones, then compare the exit status, the
// output text and the error text it hands back. The key-sequence test runs no command: it builds a
// request and a solution by hand and compares the generated text exactly. Tests that need a load
// file share one example from the source tree.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Takes the arguments by value because the entry function wants writable char pointers, which then
// point into this copy.
Outcome zmatch_with(std::vector<std::string> args) {
  args.insert(args.begin(), "zmatch");
  std::vector<char*> argv;
  // Pointers are taken only after the program name is inserted, since the insertion moves the
  // strings and would leave earlier pointers dangling.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  // The count includes the program name but not the closing null: one argument gives a count of 2
  // and three pointers.
  const int status = zmatch::run(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// The tests depend on what this file covers: 146 MHz and the band 144:148 must lie inside it, 500
// MHz outside, and it may hold no frequency from 300 to 400.
const std::string kAntenna = SOURCE_DIR "/examples/measured-antenna.s1p";

struct Refusal {
  std::vector<std::string> args;
  std::string said;  // a part of the one line on standard error
};

// Bad input is refused at start with status 2 and one clear line, nothing on standard output.
TEST(ZmatchCommandLine, BadInputIsRefusedWithStatus2) {
  // The last row also lacks a load, yet expects the unknown option to be the complaint.
  const Refusal cases[] = {
      {{"--at", "146"}, "no load: give --load FILE or --z R,X"},
      {{"--z", "50,0", "--load", kAntenna, "--at", "146"}, "give the load once"},
      {{"--z", "50,0"}, "no design frequency"},
      {{"--z", "0,25", "--at", "146"}, "a purely reactive load cannot be matched"},
      {{"--z", "-5,25", "--at", "146"}, "a negative resistance"},
      {{"--z", "50", "--at", "146"}, "--z takes the load as R,X"},
      {{"--z", "50,x", "--at", "146"}, "--z takes the load as R,X"},
      {{"--z", "50,0", "--at", "146,0"}, "--at takes frequencies in MHz above 0"},
      {{"--load", kAntenna, "--at", "500"}, "--at 500 MHz lies outside the file's"},
      {{"--load", kAntenna, "--at", "146", "--band", "300:400"}, "holds no frequency"},
      {{"--load", kAntenna, "--at", "146", "--band", "148:144"}, "--band takes F1:F2"},
      {{"--z", "50,0", "--at", "146", "--band", "144:148"}, "--band needs --load FILE"},
      {{"--z", "50,0", "--at", "146", "--topology", "l,ladder"}, "not 'ladder'"},
      {{"--z", "50,0", "--at", "146", "--values", "E6"}, "--values takes exact, E12"},
      {{"--z", "50,0", "--at", "146", "--q", "0"}, "--q takes a loaded Q above 0"},
      {{"--z", "50,0", "--at", "146", "--z0", "-50"}, "--z0 takes a characteristic impedance"},
      {{"--z", "50,0", "--at", "146", "--pick", "2"}, "--pick goes with --keys"},
      {{"--z", "50,0", "--at", "146", "--keys", "/nonexistent/dir/k.keys"},
       "cannot write keys file"},
      {{"--load", "/nonexistent.s1p", "--at", "146"}, "/nonexistent.s1p"},
      {{"--load", kAntenna, "--at", "146", "--keys", kAntenna}, "is the same file as --load"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
  };
  for (const Refusal& c : cases) {
    const Outcome r = zmatch_with(c.args);
    // All rows share the same assertions, so the joined arguments identify the row that failed.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, 2) << line << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.out, "") << line;
  }
}

TEST(ZmatchCommandLine, HelpListsEveryOptionAndOnlyItsStatuses) {
  const Outcome r = zmatch_with({"--help"});
  EXPECT_EQ(r.status, 0);
  // The space after --z matters: without it the search would be met by --z0 alone.
  for (const char* option : {"--load",
                             "--z ",
                             "--at",
                             "--band",
                             "--z0",
                             "--topology",
                             "--q ",
                             "--values",
                             "--json",
                             "--keys",
                             "--pick",
                             "--version"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(r.out.find("    4  an output file"), std::string::npos);
  // Here npos is the expected result: status 3 must be absent from the help.
  EXPECT_EQ(r.out.find("    3  input ended"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(zmatch_with({"--version"}).out.rfind("zmatch ", 0), 0u);
}

// The JSON holds every field the manual page lists, one object a solution, the topologies without
// one after them.
TEST(ZmatchOutput, JsonHasTheListedFields) {
  const Outcome r = zmatch_with({"--load", kAntenna, "--at", "146", "--band", "144:148", "--json"});
  // Stops here on failure, because parsing empty output would throw and hide the error text.
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = nlohmann::json::parse(r.out);
  ASSERT_TRUE(all.is_array());
  ASSERT_FALSE(all.empty());
  int rank = 0;
  for (const auto& s : all) {
    // An entry without a solution has a null rank and does not advance the counter, so the solved
    // ones must be numbered 1, 2, 3 without gaps.
    if (s["rank"].is_null()) {
      EXPECT_TRUE(s["no_solution"].is_string());
      continue;
    }
    EXPECT_EQ(s["rank"].get<int>(), ++rank);
    for (const char* field :
         {"topology", "exact_at_mhz", "tuned", "sections", "vswr", "band_vswr", "loaded_q"}) {
      EXPECT_TRUE(s.contains(field)) << field;
    }
    // One --at value must give one entry; the assertion also guards the index below.
    ASSERT_EQ(s["vswr"].size(), 1u);
    EXPECT_EQ(s["vswr"][0]["freq_mhz"].get<double>(), 146.0);
    for (const auto& section : s["sections"]) {
      const int choice = section["choice"].get<int>();
      EXPECT_GE(choice, 1);
      EXPECT_LE(choice, 13);
      EXPECT_TRUE(section["words"].is_string());
      EXPECT_TRUE(section["values"].is_object());
      EXPECT_TRUE(section["text"].is_string());
    }
  }
  // Fails if every entry was a null-rank one, in which case the field checks above never ran.
  EXPECT_GT(rank, 0);
}

// The keys of a typed load: text mode, z0, the load entry, satisfied and not printed, then each
// section's choice, its answers and the keep.
TEST(ZmatchOutput, KeysOfATypedLoadAnswerTheWholeEntry) {
  zmatch::Request r;
  r.problem.z0 = 75;
  // 14.2 has no exact float form, yet the keys must read 14.2 and not a longer decimal.
  r.problem.design = {{14.2f, {25, -30}}, {14.3f, {25, -30}}};
  rf::match::Solution s;
  rf::SectionValues c;
  c.cap_pf = 120.5f;
  rf::SectionValues stub;
  stub.line_z0 = 75;
  stub.vel_factor = 1;
  stub.length_in = 12.25f;
  stub.stub_type = "S";
  s.sections = {{rf::section_kind(6), c}, {rf::section_kind(10), stub}};
  // After Y and N, 6 is the first section's choice, 120.5 its capacitance and 1 the keep; 10 then
  // opens the stub, with 75, 1, 12.25 and S as answers and a final 1.
  EXPECT_EQ(zmatch::keys_text(r, s),
            "1\n75\n2\n14.2\n25,-30\n14.3\n25,-30\nY\nN\n6\n120.5\n1\n10\n75\n1\n12.25\nS\n1\n");
  // With a load file named, the 2 and both frequency and impedance pairs drop out, while z0 stays.
  r.load_file = "antenna.s1p";
  EXPECT_EQ(zmatch::keys_text(r, s), "1\n75\nY\nN\n6\n120.5\n1\n10\n75\n1\n12.25\nS\n1\n");
}

TEST(ZmatchOutput, ATopologyWithoutASolutionIsNamedInTheTable) {
  // 50 ohms real against 50 ohms: nothing to transform; and a load no stub of... every topology
  // either solves or says why.
  const Outcome r = zmatch_with({"--z", "10,0", "--at", "10", "--topology", "l,pi,t,stub,qw,l2"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* t : {" l ", " pi ", " t ", " stub ", " qw ", " l2 "}) {
    // Skipping the leading blank and adding two gives "  l ", whose trailing blank keeps l from
    // being found in the l2 row.
    const bool listed = r.out.find(std::string("  ") + (t + 1)) != std::string::npos;
    EXPECT_TRUE(listed) << t << "\n" << r.out;
  }
}

}  // namespace
