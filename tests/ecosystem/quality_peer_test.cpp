// The quality numbers against scikit-rf: for every kind of section and a design of several, the
// measured antenna is designed with --sweep and --network; scikit-rf computes the VSWR and the
// return loss of the sweep and of the two-port cascaded with the load file, and the RF library's
// numbers for the same network (built here from the same values) are those, at every frequency of
// the band, with the worst VSWR in the design frequencies' span and the ranges within 2 and 1.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rf/band.h"
#include "rf/load_file.h"
#include "rf/quality.h"
#include "tests/ecosystem/support.h"

namespace {

// The path has to hold from any working directory: zdesign opens it from a temporary directory and
// scikit-rf from /. The same string also ends the name of each cascade, so it is part of the key
// its numbers are looked up by.
const std::string kLoad = eco::kSourceDir + "/examples/measured-antenna.s1p";

struct Matched {
  double freq_hz;
  double vswr;
  double return_loss_db;
};

// What scikit-rf says of each file.
std::map<std::string, std::vector<Matched>> peer_quality(const std::vector<std::string>& files) {
  std::vector<std::string> argv{"/usr/bin/python3",
                                eco::kSourceDir + "/tests/ecosystem/skrf_peer.py"};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto r = subprocess::run(argv, "", "/");
  // ASSERT_EQ cannot be used in a function that returns a value, so after a failure the parsing
  // goes on with what was printed. A file without lines gets no entry, and peer.at in the test
  // then throws.
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::vector<Matched>> read;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string tag, file;
    Matched m{};
    // A line counts when its five fields parse and the first is Q, such as Q /tmp/a/band.s1p
    // 1.44e8 1.5 13.98. Fields end at blanks, so a file name must hold none. Points keep the order
    // printed, because the test pairs them by index.
    if (in >> tag >> file >> m.freq_hz >> m.vswr >> m.return_loss_db && tag == "Q") {
      read[file].push_back(m);
    }
  }
  return read;
}

// Section `choice` with the values `set` gives it.
template <class Set>
rf::KeptSection kept(int choice, Set set) {
  // The callback sets just the values this kind of section needs; the rest stay as initialized
  // here. The choice is the same menu number that opens the design's typed answers.
  rf::KeptSection k{rf::section_kind(choice), {}};
  set(k.values);
  return k;
}

// One network told twice: the answers go to zdesign as keystrokes, the sections to the RF library.
// A value changed in one has to be changed in the other, or the two sides describe different
// networks.
struct Design {
  const char* name;
  std::string answers;  // each section's answers and its keep
  std::vector<rf::KeptSection> sections;
};

const std::vector<Design>& designs() {
  static const std::vector<Design> all = {
      {"series C", "1\n22\n1\n", {kept(1, [](rf::SectionValues& v) { v.cap_pf = 22; })}},
      {"series L", "2\n0.1\n1\n", {kept(2, [](rf::SectionValues& v) { v.ind_uh = 0.1f; })}},
      {"series tuned, series L-C",
       "3\n15\n0.12\n1\n",
       {kept(3,
             [](rf::SectionValues& v) {
               v.cap_pf = 15;
               v.ind_uh = 0.12f;
             })}},
      {"series tuned, parallel L-C",
       "4\n10\n0.05\n1\n",
       {kept(4,
             [](rf::SectionValues& v) {
               v.cap_pf = 10;
               v.ind_uh = 0.05f;
             })}},
      {"series line",
       "5\n75\n0.66\n20\n1\n",
       {kept(5,
             [](rf::SectionValues& v) {
               v.line_z0 = 75;
               v.vel_factor = 0.66f;
               v.length_in = 20;
             })}},
      {"shunt C", "6\n18\n1\n", {kept(6, [](rf::SectionValues& v) { v.cap_pf = 18; })}},
      {"shunt L", "7\n0.15\n1\n", {kept(7, [](rf::SectionValues& v) { v.ind_uh = 0.15f; })}},
      {"shunt tuned, series L-C",
       "8\n12\n0.3\n1\n",
       {kept(8,
             [](rf::SectionValues& v) {
               v.cap_pf = 12;
               v.ind_uh = 0.3f;
             })}},
      {"shunt tuned, parallel L-C",
       "9\n5\n0.05\n1\n",
       {kept(9,
             [](rf::SectionValues& v) {
               v.cap_pf = 5;
               v.ind_uh = 0.05f;
             })}},
      {"open stub",
       "10\n50\n0.8\n12\nO\n1\n",
       {kept(10,
             [](rf::SectionValues& v) {
               v.line_z0 = 50;
               v.vel_factor = 0.8f;
               v.length_in = 12;
               v.stub_type = "O";
             })}},
      {"shorted stub",
       "10\n50\n0.66\n8\nS\n1\n",
       {kept(10,
             [](rf::SectionValues& v) {
               v.line_z0 = 50;
               v.vel_factor = 0.66f;
               v.length_in = 8;
               v.stub_type = "S";
             })}},
      {"transformer up",
       "11\nU\n2\n1\n",
       {kept(11,
             [](rf::SectionValues& v) {
               v.step_dir = "U";
               v.ratio = 2;
             })}},
      {"transformer down",
       "11\nd\n3\n1\n",
       {kept(11,
             [](rf::SectionValues& v) {
               // Lower case here and upper case in the design before, so both spellings go through
               // the program and the library.
               v.step_dir = "d";
               v.ratio = 3;
             })}},
      {"series R", "12\n5\n1\n", {kept(12, [](rf::SectionValues& v) { v.res_ohms = 5; })}},
      {"shunt R", "13\n200\n1\n", {kept(13, [](rf::SectionValues& v) { v.res_ohms = 200; })}},
      {"several",
       "6\n16.76\n1\n2\n0.04695\n1\n",
       {kept(6, [](rf::SectionValues& v) { v.cap_pf = 16.76f; }),
        kept(2, [](rf::SectionValues& v) { v.ind_uh = 0.04695f; })}},
  };
  return all;
}

// The runs of `m` within `limit`, as [low, high] in MHz.
std::vector<std::pair<double, double>> runs_within(const std::vector<Matched>& m, double limit) {
  std::vector<std::pair<double, double>> runs;
  bool in_run = false;
  // With limit 2 and VSWRs 2.3, 1.9, 1.8, 2.1 at 144 to 147 MHz, the point at 145 opens the run
  // {145, 145}, 146 moves its end and 147 closes it, leaving {145, 146}. A lone point gives a run
  // with equal ends, and a VSWR equal to the limit is inside.
  for (const Matched& p : m) {
    const bool within = p.vswr <= limit;
    if (within && in_run) runs.back().second = p.freq_hz / 1e6;
    if (within && !in_run) runs.push_back({p.freq_hz / 1e6, p.freq_hz / 1e6});
    in_run = within;
  }
  return runs;
}

std::vector<std::pair<double, double>> pairs(const std::vector<rf::FrequencyRange>& ranges) {
  std::vector<std::pair<double, double>> out;
  for (const auto& r : ranges) out.push_back({r.low_mhz, r.high_mhz});
  return out;
}

// The first loop runs zdesign once per design and collects the file names; the peer then reads
// them in a single Python run, and the second loop compares. Both loops walk designs() in the same
// order, so dirs[i] belongs to design i.
TEST(QualityPeer, VswrAndReturnLossAreScikitRfsForEveryKindOfSection) {
  const rf::LoadChoice load = rf::read_load_file(kLoad, {144, 146, 148}, true);
  std::vector<std::string> dirs, read;
  for (const Design& d : designs()) {
    const std::string dir = subprocess::make_temp_dir();
    const auto r = subprocess::run({eco::kZdesign,
                                    "--load",
                                    kLoad,
                                    "--load-at",
                                    "144,146,148",
                                    "--sweep",
                                    "band.s1p",
                                    "--network",
                                    "net.s2p"},
                                   "1\n50\nY\nN\n" + d.answers + "14\nN\n",
                                   dir);
    ASSERT_EQ(r.status, 0) << d.name << ": " << r.err;
    dirs.push_back(dir);
    read.push_back(dir + "/band.s1p");
    // The name asks the peer for the two-port cascaded with the load, and the same string,
    // character for character, is the key used below.
    read.push_back(dir + "/net.s2p**" + kLoad);
  }
  const auto peer = peer_quality(read);
  for (size_t i = 0; i < designs().size(); ++i) {
    const Design& d = designs()[i];
    SCOPED_TRACE(d.name);
    const auto band = rf::band_through(load.band, d.sections);
    const auto& sweep = peer.at(dirs[i] + "/band.s1p");
    const auto& cascade = peer.at(dirs[i] + "/net.s2p**" + kLoad);
    ASSERT_EQ(sweep.size(), band.size());
    ASSERT_EQ(cascade.size(), band.size());
    double worst = 0;
    for (size_t k = 0; k < band.size(); ++k) {
      ASSERT_TRUE(band[k].z.has_value()) << band[k].freq_mhz;
      const rf::Quality q = rf::quality_of(*band[k].z, 50);
      // The sweep already includes the sections, while the cascade has scikit-rf apply the written
      // two-port to the raw load; both must give the library's numbers.
      for (const auto* peer_point : {&sweep[k], &cascade[k]}) {
        EXPECT_NEAR(q.vswr, peer_point->vswr, 1e-4 * peer_point->vswr) << band[k].freq_mhz;
        // Near a perfect match (|Γ| about 1e-4) the files' digits move the return loss by
        // hundredths of a dB.
        const double within = peer_point->return_loss_db > 60 ? 0.01 : 1e-3;
        // The switch at 60 dB lies at a reflection of 0.001, since 20 log10(1000) is 60.
        EXPECT_NEAR(q.return_loss_db, peer_point->return_loss_db, within) << band[k].freq_mhz;
      }
      if (sweep[k].freq_hz >= 144e6 && sweep[k].freq_hz <= 148e6)
        worst = std::max(worst, sweep[k].vswr);
    }
    const rf::BandQuality bq = rf::band_quality(band, 50, 144, 148);
    ASSERT_TRUE(bq.worst_vswr.has_value());
    EXPECT_NEAR(*bq.worst_vswr, worst, 1e-4 * worst);
    // Compared without a tolerance: the ends of each run must be the very doubles that freq_hz /
    // 1e6 gives, and the number of runs must agree too.
    EXPECT_EQ(pairs(bq.within_2), runs_within(sweep, 2));
    EXPECT_EQ(pairs(bq.within_1_5), runs_within(sweep, 1.5));
  }
}

}  // namespace
