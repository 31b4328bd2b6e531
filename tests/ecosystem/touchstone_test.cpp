// zdesign's Touchstone options from outside: a measured load read and refused, the matched
// network written, and scikit-rf as the peer reading the same files.
#include "rf/touchstone.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ecosystem/support.h"
#include "tests/ecosystem/touchstone_peer.h"

namespace {

using eco::last_table;
using eco::peer_read;
using eco::Point;

// Runs zdesign with `keys` as its typed input and `dir` as its working directory, so the tests can
// name files relative to `dir`, and the messages they compare show those short names. The
// arguments are taken by value because the program's own path is put in front of them.
subprocess::Outcome zdesign(std::vector<std::string> args, const std::string& keys,
                            const std::string& dir) {
  args.insert(args.begin(), eco::kZdesign);
  return subprocess::run(args, keys, dir);
}

// Reads a file through our own reader until next() gives no more samples. The points stay in the
// order the reader yields them, which the comparison with the peer by index depends on.
std::vector<Point> our_read(const std::string& path) {
  std::istringstream in(subprocess::read_file(path));
  rf::touchstone::Reader reader(in, path);
  std::vector<Point> points;
  while (auto s = reader.next()) points.push_back({s->freq_hz, s->z_ohms});
  return points;
}

// S-parameter files in every unit and format, one and two ports, version 2 keywords, comments
// and continued lines; scikit-rf reads these as networks.
const std::vector<std::pair<std::string, std::string>> kPeerFiles = {
    {"ri-mhz.s1p", "! bench\n# MHz S RI R 50\n100 0 0.5\n150 -0.3 0.1 ! mid\n200 0.2 0.4\n"},
    {"ma-ghz.s1p", "# GHz S MA R 75\n0.1 0.5 90\n0.2 0.4472135954999579 63.43494882292201\n"},
    {"db-khz.s1p", "# kHz S DB R 50\n100000 -6.02 90\n200000 -12.5 -170.25\n300000 -0.5 3\n"},
    {"ri-hz.s1p", "# Hz S RI R 50\n1.4e7 -0.6\n0\n2.1e7 -0.61 0.05\n"},
    {"port1.s2p",
     "# MHz S RI R 50\n100 0 0.5 0.9 0 0.9 0 0.1 0.1\n200 0.2 0.4 0.8 0 0.8 0 0.1 0\n"},
    {"v2.ts",
     // (Debian's scikit-rf 0.15 does not know [Two-Port Data Order], which does not matter for
     // S11.)
     "[Version] 2.0\n# MHz S MA R 50\n[Number of Ports] 2\n"
     "[Number of Frequencies] 2\n[Network Data]\n144 0.3 -45 0.9 10\n0.9 10 0.2 5\n"
     "146 0.25 -30 0.9 12\n0.9 12 0.2 6\n[End]\n"},
};

TEST(TouchstonePeer, OurImpedancesAreThoseScikitRfReads) {
  const std::string dir = subprocess::make_temp_dir();
  std::vector<std::string> names;
  for (const auto& [name, text] : kPeerFiles) {
    eco::write_file(dir + "/" + name, text);
    names.push_back(name);
  }
  const auto peer = peer_read(names, dir);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const auto ours = our_read(dir + "/" + name);
    const auto it = peer.find(name);
    // A file the peer gave nothing for stops the test here, before the end iterator is
    // dereferenced; the size check after it does the same for the indexing in the loop.
    ASSERT_NE(it, peer.end());
    ASSERT_EQ(ours.size(), it->second.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_NEAR(ours[i].freq_hz, it->second[i].freq_hz, 1e-6 * ours[i].freq_hz);
      // One bound on the distance in the complex plane covers resistance and reactance together,
      // relative to the magnitude. The first row of ri-mhz.s1p has reflection 0.5j at 50 ohms,
      // which is 30+40j ohms, magnitude 50, so the two readers may differ there by 0.00005 ohm.
      EXPECT_LE(std::abs(ours[i].z - it->second[i].z), 1e-6 * std::abs(it->second[i].z));
    }
  }
}

// 50 ohms, three frequencies of a load typed by hand, a series inductor and a shunt capacitor
// kept; scikit-rf reads the written file back to the screen's last table, to its printed digits.
TEST(TouchstonePeer, TheWrittenNetworkReadsBackAsTheLastTable) {
  const std::string dir = subprocess::make_temp_dir();
  // The keys give 50 ohms and three frequencies, each followed by its resistance and reactance,
  // then keep section 2 with 0.2461 and section 6 with 393.8. The frequencies are typed out of
  // order, 14.2 before 14, so that sorting in the written file shows.
  const auto r = zdesign({"--touchstone", "matched.s1p", "--record", "rec"},
                         "1\n50\n3\n14.2\n12.5,0\n14\n12,-1.5\n14.35\n13.25,1.75\nY\nN\n"
                         "2\n0.2461\n1\n6\n393.8\n1\n14\nN\n",
                         dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto table = last_table(dir + "/rec");
  ASSERT_EQ(table.size(), 3u);
  // Indexing the returned map copies the points out of the temporary. A file the peer did not
  // report would give an empty vector here, which the size check below turns into a failure.
  const auto peer = peer_read({"matched.s1p"}, dir)["matched.s1p"];
  ASSERT_EQ(peer.size(), 3u);
  // The file lists the frequencies in increasing order; the table in the order typed.
  const std::vector<size_t> file_row_of_table = {1, 0, 2};
  for (size_t i = 0; i < 3; ++i) {
    // The typed order is 14.2, 14, 14.35 and the file's is 14, 14.2, 14.35, so table row 0 is
    // found in file row 1.
    const Point& p = peer[file_row_of_table[i]];
    // The table shows three decimals, so a printed number can be off by half a unit of the last
    // one, 0.0005; the 1e-9 covers binary rounding for values right at that edge.
    EXPECT_NEAR(p.freq_hz / 1e6, table[i][0], 0.0005 + 1e-9);
    EXPECT_NEAR(p.z.real(), table[i][1], 0.0005 + 1e-9);
    EXPECT_NEAR(p.z.imag(), table[i][2], 0.0005 + 1e-9);
  }
  const std::string text = subprocess::read_file(dir + "/matched.s1p");
  EXPECT_NE(text.find("!    2 SERIES L: 0.2461 UH\n!    6 SHUNT  C: 393.8 PF\n"), std::string::npos)
      << text;
  // The first data row must follow the option line at once and be the lowest frequency; the blank
  // after 14 keeps 14.2, the first one typed, from matching.
  EXPECT_EQ(text.find("# MHZ S RI R 50\n14 "), text.find("# MHZ"));
  // Nothing but the file and the record is left in the directory.
  EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"matched.s1p", "rec"}));
}

// The measured load answers the load entry; the user goes on from the review by hand.
TEST(TouchstoneLoad, TheFileAnswersTheLoadEntry) {
  const std::string dir = subprocess::make_temp_dir();
  // Touchstone Z values are normalized to the reference resistance, so with R 50 the row 1 -0.5
  // means 50 - 25j ohms and 0.5 0.25 means 25 + 12.5j, the numbers expected on the screen below.
  eco::write_file(dir + "/ant.s1p", "# MHz Z RI R 50\n14 1 -0.5\n21 0.5 0.25\n");
  // After the 50 the keys go straight to Y: the number of frequencies and the impedances are not
  // typed, because the file supplies them.
  const auto r = zdesign({"--load", "ant.s1p", "--record", "rec"}, "1\n50\nY\nN\n14\nN\n", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto review = eco::split_lines(subprocess::read_file(dir + "/rec/000008-line.txt"));
  ASSERT_GE(review.size(), 18u);
  EXPECT_EQ(review[1], "     THESE WERE YOUR LOAD IMPEDANCE INPUTS:");
  EXPECT_EQ(review[5], "       14.000          50.000         -25.000");
  EXPECT_EQ(review[6], "       21.000          25.000          12.500");
  EXPECT_EQ(review[17], "ARE YOU SATISFIED (Y=YES)?");
}

// From the command line too: every recorded screen and the printed review are those of the same
// answers typed.
TEST(TouchstoneLoad, TheRecordedScreensAreThoseOfTyping) {
  const std::string typed = subprocess::make_temp_dir();
  const std::string fed = subprocess::make_temp_dir();
  eco::write_file(fed + "/ant.s1p", "# MHz Z RI R 50\n14 1 -0.5\n21 0.5 0.25\n");
  // Both sessions share these keys, so they differ only in how the load gets in: typed as a count
  // and two pairs, or read from ant.s1p with the same impedances.
  const std::string after = "Y\nY\n2\n0.25\n1\n14\nN\n";
  const auto t = zdesign({"--record", "rec", "--printer", "p.prn"},
                         "1\n50\n2\n14\n50,-25\n21\n25,12.5\n" + after,
                         typed);
  const auto f = zdesign(
      {"--load", "ant.s1p", "--record", "rec", "--printer", "p.prn"}, "1\n50\n" + after, fed);
  ASSERT_EQ(t.status, 0) << t.err;
  ASSERT_EQ(f.status, 0) << f.err;
  const auto names = eco::list_dir(typed + "/rec");
  // The names have to agree first; the loop then walks one list and reads each name from both
  // directories, and a screen present in only one run has already failed the test.
  ASSERT_EQ(eco::list_dir(fed + "/rec"), names);
  for (const auto& name : names) {
    EXPECT_EQ(subprocess::read_file(fed + "/rec/" + name),
              subprocess::read_file(typed + "/rec/" + name))
        << name;
  }
  EXPECT_EQ(subprocess::read_file(fed + "/p.prn"), subprocess::read_file(typed + "/p.prn"));
  EXPECT_EQ(f.out, t.out);
}

TEST(TouchstoneLoad, ALargeFileGivesTenFrequenciesAndSaysSo) {
  const std::string dir = subprocess::make_temp_dir();
  std::string text = "# MHz S RI R 50\n";
  // Both ends are included, so 130 to 160 makes the 31 frequencies that the message counts.
  for (int f = 130; f <= 160; ++f) text += std::to_string(f) + " 0.1 0.2\n";
  eco::write_file(dir + "/ant.s1p", text);
  const auto r = zdesign({"--load", "ant.s1p"}, "1\n50\nY\nN\n14\nN\n", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "zdesign: ant.s1p has 31 frequencies; the design takes ten spread evenly from 130 to "
            "160 MHz (--load-at F1,F2,... chooses others)\n");
  // Frequencies chosen by the user silence the message. 145.5 falls between two rows of the file
  // and 131 is on one, and they are given out of increasing order.
  const auto at =
      zdesign({"--load", "ant.s1p", "--load-at", "145.5,131"}, "1\n50\nY\nN\n14\nN\n", dir);
  EXPECT_EQ(at.status, 0);
  EXPECT_EQ(at.err, "");
}

// Every refusal comes before anything is drawn: status 2, one line naming the file and the line.
TEST(TouchstoneLoad, BadFilesAndOptionsAreRefusedBeforeTheStart) {
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/bad.s1p", "# MHz S RI R 50\n100 0 0.5\n200 0.2 x\n");
  eco::write_file(dir + "/ok.s1p", "# MHz S RI R 50\n100 0 0.5\n200 0.2 0.4\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--load", "bad.s1p"}, "zdesign: bad.s1p: line 3: 'x' is not a number\n"},
      {{"--load", "missing.s1p"},
       "zdesign: cannot read load file 'missing.s1p': No such file or directory\n"},
      {{"--load", "."}, "zdesign: cannot read load file '.': Is a directory\n"},
      {{"--load", "/proc/self/mem"},
       "zdesign: cannot read load file '/proc/self/mem': Input/output error\n"},
      {{"--load", "ok.s1p", "--load-at", "300"},
       "zdesign: ok.s1p: --load-at 300 MHz lies outside the file's 100 to 200 MHz\n"},
      {{"--load", "ok.s1p", "--load-at", "150,x"},
       "zdesign: --load-at takes frequencies in MHz above 0, separated by commas, not 'x'\n"},
      {{"--load-at", "150"}, "zdesign: --load-at needs --load FILE\n"},
      {{"--load"}, "zdesign: option '--load' needs a value\n"},
      {{"--touchstone"}, "zdesign: option '--touchstone' needs a value\n"},
      {{"--touchstone", "no-such-dir/m.s1p"},
       "zdesign: cannot write Touchstone file 'no-such-dir/m.s1p': No such file or directory\n"},
      {{"--sweep", "band.s1p"}, "zdesign: --sweep needs --load FILE\n"},
      {{"--trace"}, "zdesign: --trace needs --load FILE\n"},
      {{"--trace=1"}, "zdesign: option '--trace' takes no value\n"},
      {{"--load", "ok.s1p", "--sweep", "."},
       "zdesign: cannot write Touchstone file '.': a directory, not a regular file\n"},
      {{"--network", "no-such-dir/n.s2p"},
       "zdesign: cannot write Touchstone file 'no-such-dir/n.s2p': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const auto r = zdesign(c.args, "1\n50\n", dir);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    // Only the start of the error output is compared, so more text may follow the message. Output
    // shorter than the message is taken whole by substr and fails the comparison.
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
  }
  // The cases share one directory, so a file left by any of them would show up here.
  EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"bad.s1p", "ok.s1p"}));
}

TEST(TouchstoneLoad, RangecalcHasNoneOfTheseOptions) {
  const std::string dir = subprocess::make_temp_dir();
  for (const std::string option :
       {"--load", "--load-at", "--touchstone", "--sweep", "--network", "--trace"}) {
    // The option gets a value, x, so a complaint about a missing value cannot take the place of
    // the unknown option.
    const auto r = subprocess::run({eco::kRangecalc, option, "x"}, "", dir);
    EXPECT_EQ(r.status, 2) << option;
    // With start position 0, rfind can match only at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(r.err.rfind("rangecalc: unknown option '" + option + "'", 0), 0u) << r.err;
  }
  const auto help = subprocess::run({eco::kRangecalc, "--help"}, "", dir);
  EXPECT_EQ(help.out.find("--load"), std::string::npos);
  EXPECT_EQ(help.out.find("--touchstone"), std::string::npos);
  EXPECT_EQ(help.out.find("Touchstone"), std::string::npos);
}

TEST(TouchstoneLoad, HelpShowsTheRoundTrip) {
  const auto r = subprocess::run({eco::kZdesign, "--help"}, "", "");
  EXPECT_EQ(r.status, 0);
  // Each text is only a fragment of the help, so wording after it can change freely, but the line
  // breaks and indentation inside a fragment are part of the match.
  for (const std::string text : {"[--load FILE]",
                                 "[--load-at F1,F2,...]",
                                 "[--touchstone OUT.s1p]",
                                 "  --load FILE     answer the first load entry",
                                 "  --load-at F1,F2,...\n                  the design frequencies",
                                 "  --touchstone OUT.s1p\n                  after the load entry",
                                 "status 4",
                                 "  zdesign --load antenna.s1p --touchstone matched.s1p\n"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// A file that cannot be written (here past the file size limit) ends the program with status 4
// and leaves the previous version whole, and no temporary file behind.
TEST(TouchstoneWrite, AFailedWriteKeepsThePreviousVersion) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string load_only = "1\n50\n1\n14\n12.5,0\nY\nN\n";
  const auto first = zdesign({"--touchstone", "m.s1p"}, load_only + "14\nN\n", dir);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string version1 = subprocess::read_file(dir + "/m.s1p");
  ASSERT_NE(version1.find("NO SECTIONS KEPT YET"), std::string::npos);
  // The limit is the first version's size plus 8 bytes, so a file like the first would fit but the
  // one with a kept section does not, and the write fails partway. Passing the limit also raises
  // SIGXFSZ, which ends a process by default, so status 4 requires the program to survive that
  // signal.
  const auto r = subprocess::run({"/usr/bin/prlimit",
                                  "--fsize=" + std::to_string(version1.size() + 8),
                                  eco::kZdesign,
                                  "--touchstone",
                                  "m.s1p"},
                                 load_only + "2\n0.2461\n1\n14\nN\n",
                                 dir);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err.rfind("zdesign: cannot write Touchstone file 'm.s1p': File too large; its "
                        "previous version is kept\n",
                        0),
            0u)
      << r.err;
  const std::string kept = subprocess::read_file(dir + "/m.s1p");
  EXPECT_NE(kept.find("NO SECTIONS KEPT YET"), std::string::npos);
  // The kept file still holds the bare load: 12.5 ohms against 50 gives (12.5 - 50) / (12.5 + 50)
  // = -0.6.
  EXPECT_NE(kept.find("# MHZ S RI R 50\n14 -0.6 0\n"), std::string::npos) << kept;
  EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"m.s1p"});
}

// Only a regular file is replaced: anything else at OUT (after a symbolic link) is refused at
// start, status 2, and left as it was, before the load entry is typed.
TEST(TouchstoneWrite, AnythingButARegularFileIsRefusedAndLeftAsItWas) {
  struct Case {
    std::string name;
    // Sets up the object in a fresh directory. An ASSERT that fails inside leaves only this
    // function, not the test that called it.
    std::function<void(const std::string& dir)> make;
    std::string why;
    mode_t kind;  // what `name` still is afterwards, by lstat
  };
  const std::vector<Case> cases = {
      {"p.s1p",
       [](const std::string& d) { ASSERT_EQ(::mkfifo((d + "/p.s1p").c_str(), 0644), 0); },
       "a FIFO, not a regular file",
       S_IFIFO},
      {"d.s1p",
       [](const std::string& d) { ASSERT_EQ(::mkdir((d + "/d.s1p").c_str(), 0755), 0); },
       "a directory, not a regular file",
       S_IFDIR},
      {"l.s1p",
       [](const std::string& d) {
         // The link's target is a relative name, which the system resolves from the link's own
         // directory, so the link works wherever the temporary directory lies.
         ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0644), 0);
         ASSERT_EQ(::symlink("fifo", (d + "/l.s1p").c_str()), 0);
       },
       "a symbolic link to a FIFO, not a regular file",
       S_IFLNK},
      {"dangling.s1p",
       [](const std::string& d) { ASSERT_EQ(::symlink("gone", (d + "/dangling.s1p").c_str()), 0); },
       "a symbolic link that leads to no file (No such file or directory)",
       S_IFLNK},
      {"loop.s1p",
       [](const std::string& d) { ASSERT_EQ(::symlink("loop.s1p", (d + "/loop.s1p").c_str()), 0); },
       "a symbolic link that leads to no file (Too many levels of symbolic links)",
       S_IFLNK},
  };
  for (const auto& c : cases) {
    const std::string dir = subprocess::make_temp_dir();
    c.make(dir);
    // Taken after the setup because the cases differ in what they create: the link to a FIFO has
    // two entries, the others one.
    const auto before = eco::list_dir(dir);
    // The keys make up a whole session, so a program that wrongly accepted the name would not stop
    // merely for lack of input. Opening a FIFO for writing normally blocks until there is a
    // reader, so the kind has to be found out without such an open.
    const auto r = zdesign({"--touchstone", c.name}, "1\n50\n1\n14\n50,0\nY\nN\n14\nN\n", dir);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "zdesign: cannot write Touchstone file '" + c.name + "': " + c.why + "\n");
    struct stat st {};
    // lstat looks at the name itself; stat would follow the links, reporting a FIFO for l.s1p and
    // failing for the dangling and looping ones.
    ASSERT_EQ(::lstat((dir + "/" + c.name).c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.name;
    EXPECT_EQ(eco::list_dir(dir), before) << c.name;
  }
}

// A symbolic link to a regular file writes the file it leads to, in that file's directory; the
// link stays a link and no temporary file is left in either directory.
TEST(TouchstoneWrite, ALinkToARegularFileWritesItsTarget) {
  const std::string dir = subprocess::make_temp_dir();
  ASSERT_EQ(::mkdir((dir + "/kept").c_str(), 0755), 0);
  eco::write_file(dir + "/kept/tgt.s1p", "old\n");
  // The target lies in another directory than the link, so the two listings at the end can tell
  // where a leftover temporary file would be.
  ASSERT_EQ(::symlink("kept/tgt.s1p", (dir + "/lnk.s1p").c_str()), 0);
  const auto r = zdesign({"--touchstone", "lnk.s1p"}, "1\n50\n1\n14\n50,0\nY\nN\n14\nN\n", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::lstat((dir + "/lnk.s1p").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A 50 ohm load in a 50 ohm system has no reflection, hence 14 0 0, and finding it in the target
  // shows that the old content was replaced through the link.
  EXPECT_NE(subprocess::read_file(dir + "/kept/tgt.s1p").find("# MHZ S RI R 50\n14 0 0\n"),
            std::string::npos);
  EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"kept", "lnk.s1p"}));
  EXPECT_EQ(eco::list_dir(dir + "/kept"), std::vector<std::string>{"tgt.s1p"});
}

}  // namespace
