// zdesign's band files from outside: for every kind of section and for a design of several, the
// measured antenna of the examples is designed with --sweep and --network; scikit-rf cascades the
// two-port with the load file and gets the sweep's impedances, and the sweep at the design
// frequencies is the dialog's last table, digit for digit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/ecosystem/support.h"
#include "tests/ecosystem/touchstone_peer.h"

namespace {

const std::string kLoad = eco::kSourceDir + "/examples/measured-antenna.s1p";

// The data line of `mhz` in a written one-port file.
std::string data_line(const std::string& text, const std::string& mhz) {
  for (const auto& line : eco::split_lines(text)) {
    if (line.rfind(mhz + " ", 0) == 0) return line;
  }
  return "";
}

// A value as the table prints it, "#####.###".
std::string printed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%9.3f", v);
  return text;
}

struct Design {
  const char* name;
  std::string sections;  // the answers of each section and its keep
};

// Every kind of the menu, each kept alone, then a design of several.
const std::vector<Design> kDesigns = {
    {"series C", "1\n22\n1\n"},
    {"series L", "2\n0.1\n1\n"},
    {"series tuned, series L-C", "3\n15\n0.12\n1\n"},
    {"series tuned, parallel L-C", "4\n10\n0.05\n1\n"},
    {"series line", "5\n75\n0.66\n20\n1\n"},
    {"shunt C", "6\n18\n1\n"},
    {"shunt L", "7\n0.15\n1\n"},
    {"shunt tuned, series L-C", "8\n12\n0.3\n1\n"},
    {"shunt tuned, parallel L-C", "9\n5\n0.05\n1\n"},
    {"open stub", "10\n50\n0.8\n12\nO\n1\n"},
    {"shorted stub", "10\n50\n0.66\n8\nS\n1\n"},
    {"transformer up", "11\nU\n2\n1\n"},
    {"transformer down", "11\nd\n3\n1\n"},
    {"series R", "12\n5\n1\n"},
    {"shunt R", "13\n200\n1\n"},
    {"several", "6\n16.76\n1\n2\n0.04695\n1\n5\n50\n0.8\n10\n1\n11\nU\n1.5\n1\n"},
};

// Designed from the measured antenna at 144, 146 and 148 MHz, text only, z0 50.
subprocess::Outcome design(const Design& d, const std::string& dir) {
  return subprocess::run({eco::kZdesign,
                          "--load",
                          kLoad,
                          "--load-at",
                          "144,146,148",
                          "--sweep",
                          "band.s1p",
                          "--network",
                          "net.s2p",
                          "--touchstone",
                          "design.s1p",
                          "--record",
                          "rec"},
                         "1\n50\nY\nN\n" + d.sections + "14\nN\n",
                         dir);
}

TEST(BandFiles, TheNetworkOnTheLoadIsTheSweepAndTheSweepIsTheTable) {
  std::vector<std::string> dirs;
  std::vector<std::string> read;
  for (const Design& d : kDesigns) {
    const std::string dir = subprocess::make_temp_dir();
    const auto r = design(d, dir);
    ASSERT_EQ(r.status, 0) << d.name << ": " << r.err;
    dirs.push_back(dir);
    read.push_back(dir + "/band.s1p");
    read.push_back(dir + "/net.s2p**" + kLoad);
  }
  // One run of the peer for all: scikit-rf takes most of a second to start.
  const auto peer = eco::peer_read(read, "/");
  for (size_t i = 0; i < kDesigns.size(); ++i) {
    SCOPED_TRACE(kDesigns[i].name);
    const std::string& dir = dirs[i];
    const auto& sweep = peer.at(dir + "/band.s1p");
    const auto& cascade = peer.at(dir + "/net.s2p**" + kLoad);
    ASSERT_EQ(sweep.size(), 31u);
    ASSERT_EQ(cascade.size(), 31u);
    // The two-port on the load is the sweep, to the digits the table prints.
    for (size_t k = 0; k < sweep.size(); ++k) {
      EXPECT_EQ(cascade[k].freq_hz, sweep[k].freq_hz);
      const double within = 0.0005 + 1e-6 * std::abs(sweep[k].z);
      EXPECT_NEAR(cascade[k].z.real(), sweep[k].z.real(), within) << sweep[k].freq_hz;
      EXPECT_NEAR(cascade[k].z.imag(), sweep[k].z.imag(), within) << sweep[k].freq_hz;
    }
    // At the design frequencies the sweep is the last table: the same singles as the accepted
    // impedances of --touchstone, and the same digits as the screen.
    const std::string band = subprocess::read_file(dir + "/band.s1p");
    const std::string accepted = subprocess::read_file(dir + "/design.s1p");
    const auto table = eco::last_table(dir + "/rec");
    ASSERT_EQ(table.size(), 3u);
    for (const auto& row : table) {
      const std::string mhz = std::to_string(static_cast<int>(row[0]));
      EXPECT_NE(data_line(band, mhz), "") << mhz;
      EXPECT_EQ(data_line(band, mhz), data_line(accepted, mhz)) << mhz;
      const auto at = std::find_if(sweep.begin(), sweep.end(), [&](const eco::Point& p) {
        return p.freq_hz == row[0] * 1e6;
      });
      ASSERT_NE(at, sweep.end());
      EXPECT_EQ(printed(at->z.real()), printed(row[1])) << mhz;
      EXPECT_EQ(printed(at->z.imag()), printed(row[2])) << mhz;
    }
  }
}

}  // namespace
