// The load file's band in the program: the trace on the chart (and the chart unchanged without
// it), the frequencies the band files leave out and why, the two-port at the design frequencies,
// the refusals at start and a write that fails.
#include "rf/band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rf/load_file.h"
#include "rf/two_port.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"
#include "zdesign/program.h"
#include "zdesign/sections.h"

namespace {

const std::string kAntenna = std::string(SOURCE_DIR) + "/examples/measured-antenna.s1p";

session::Result run(const zdesign::ProgramSettings& s, const std::string& keys) {
  return session::run([&s](basrt::Console& c) { zdesign::run_program_with(c, s); }, keys);
}

// The program as the command line makes it from `values`, run on `keys`.
session::Result run_options(const basrt::ProgramOptionValues& values, const std::string& keys) {
  std::ostringstream err;
  const auto body = zdesign::set_up(values, err);
  EXPECT_TRUE(body.has_value()) << err.str();
  if (!body) return {};
  return session::run(*body, keys);
}

// Graphics, discrete plots, z0 50; the load plotted; a shunt C of 16.76 pF plotted on the last
// chart and kept, a series L of 0.04695 uH plotted and kept: the measured antenna's match.
const std::string kAfterLoad = "Y\nN\nY\nx6\n16.76\n5\nx1\n2\n0.04695\n5\nx1\n14\nN\n";

std::string typed_load() {
  std::string keys;
  const auto choice = rf::read_load_file(kAntenna, {144, 146, 148});
  for (const auto& line : rf::load_entry_lines(choice.points)) keys += line + "\n";
  return keys;
}

const basrt::ProgramOptionValues kFromTheFile = {{"--load", kAntenna},
                                                 {"--load-at", "144,146,148"}};

// The waits at which a chart with plotted points was shown: the key waits on the graphics
// screen.
std::vector<size_t> plot_waits(const session::Result& r) {
  std::vector<size_t> waits;
  for (size_t i = 0; i < r.waits.size(); ++i) {
    if (r.waits[i].kind == basrt::WaitKind::kKey && r.waits[i].machine.graphics) waits.push_back(i);
  }
  return waits;
}

// Without --trace the bitmap is that of the same design typed by hand at every wait, byte for
// byte, also with the band kept for the band files.
TEST(Trace, WithoutItTheChartIsUnchanged) {
  const auto typed = session::run(zdesign::run_program, "2\nD\n50\n" + typed_load() + kAfterLoad);
  const std::string dir = subprocess::make_temp_dir();
  auto values = kFromTheFile;
  values["--sweep"] = dir + "/band.s1p";
  values["--network"] = dir + "/net.s2p";
  const auto fed = run_options(values, "2\nD\n50\n" + kAfterLoad);
  ASSERT_EQ(typed.status, 0) << typed.errors;
  ASSERT_EQ(fed.status, 0) << fed.errors;
  ASSERT_EQ(fed.waits.size(), typed.waits.size());
  ASSERT_EQ(plot_waits(typed).size(), 3u);
  for (size_t i = 0; i < typed.waits.size(); ++i) {
    EXPECT_TRUE(fed.waits[i].machine.bitmap == typed.waits[i].machine.bitmap) << "wait " << i;
  }
}

// Where impedance z goes on the chart, computed here in double: (320 + 217 Re G, 100 - 90 Im G).
std::complex<double> chart_point(rf::Complex impedance) {
  const std::complex<long double> z(impedance.real(), impedance.imag());
  const std::complex<long double> g = (z - 50.0L) / (z + 50.0L);
  return {320 + 217 * static_cast<double>(g.real()), 100 - 90 * static_cast<double>(g.imag())};
}

double distance_to_segment(std::complex<double> p, std::complex<double> a, std::complex<double> b) {
  const std::complex<double> ab = b - a;
  const double t = std::norm(ab) == 0
                       ? 0
                       : std::clamp((std::conj(ab) * (p - a)).real() / std::norm(ab), 0.0, 1.0);
  return std::abs(p - (a + t * ab));
}

// With --trace every plot adds the band through what its markers show (the load, then the shunt
// C on the load, then both sections): a dot at each of the file's frequencies and dots between,
// all on the line through the band's points as the two-port places them; nothing else changes.
TEST(Trace, EveryPlotDrawsTheBandThroughTheTrialNetwork) {
  const auto plain = run_options(kFromTheFile, "2\nD\n50\n" + kAfterLoad);
  auto values = kFromTheFile;
  values["--trace"] = "";
  const auto traced = run_options(values, "2\nD\n50\n" + kAfterLoad);
  ASSERT_EQ(traced.status, 0) << traced.errors;
  const auto plots = plot_waits(traced);
  ASSERT_EQ(plots, plot_waits(plain));
  ASSERT_EQ(plots.size(), 3u);

  // The band, and the networks of the three plots, from the load outward.
  const auto band = rf::read_load_file(kAntenna, {144, 146, 148}, true).band;
  ASSERT_EQ(band.size(), 31u);
  rf::SectionValues c;
  c.cap_pf = 16.76f;
  rf::SectionValues l;
  l.ind_uh = 0.04695f;
  const std::vector<std::vector<rf::KeptSection>> networks = {
      {},
      {{rf::section_kind(6), c}},
      {{rf::section_kind(6), c}, {rf::section_kind(2), l}},
  };
  // Each plot is on the last chart, which keeps the traces before it.
  std::vector<std::vector<std::complex<double>>> traces;
  for (size_t p = 0; p < plots.size(); ++p) {
    SCOPED_TRACE("plot " + std::to_string(p + 1));
    const basrt::Bitmap& with = traced.waits[plots[p]].machine.bitmap;
    std::vector<std::complex<double>> points;
    for (const auto& s : band) {
      const auto chain = rf::network_chain(networks[p], static_cast<float>(s.freq_mhz));
      ASSERT_TRUE(chain.has_value());
      points.push_back(chart_point(rf::input_impedance(*chain, rf::Complex(s.load.r, s.load.x))));
    }
    traces.push_back(points);
    const basrt::Bitmap& without = plain.waits[plots[p]].machine.bitmap;
    size_t added = 0;
    for (int y = 0; y < basrt::kHeight; ++y) {
      for (int x = 0; x < basrt::kWidth; ++x) {
        if (without.at(x, y) && !with.at(x, y)) ADD_FAILURE() << "lost " << x << "," << y;
        if (!with.at(x, y) || without.at(x, y)) continue;
        ++added;
        double nearest = 1e9;
        for (const auto& trace : traces) {
          for (size_t k = 1; k < trace.size(); ++k) {
            nearest = std::min(nearest,
                               distance_to_segment({double(x), double(y)}, trace[k - 1], trace[k]));
          }
        }
        EXPECT_LE(nearest, 1.0) << x << "," << y;
      }
    }
    EXPECT_GT(added, 30u);
    // A dot at every frequency, where it is not under a marker or a line of the chart.
    for (const auto& pt : points) {
      const int x = static_cast<int>(std::lround(pt.real()));
      const int y = static_cast<int>(std::lround(pt.imag()));
      bool lit = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) lit = lit || with.at(x + dx, y + dy);
      }
      EXPECT_TRUE(lit) << x << "," << y;
    }
  }
}

std::string written(const std::string& path) {
  return subprocess::read_file(path);
}

// A frequency the design cannot take is left out of the band files and named: an open in the
// file (no finite impedance), a series capacitor at 0 Hz (a division by zero in the dialog's
// formula, no chain matrix in the two-port's).
TEST(BandFiles, AFrequencyWithoutAnImpedanceIsLeftOutAndNamed) {
  const std::string dir = subprocess::make_temp_dir();
  std::ofstream(dir + "/load.s1p")
      << "# MHz S RI R 50\n0 0 0\n100 0.2 0.1\n150 1 0\n200 0.1 -0.3\n";
  const auto r = run_options({{"--load", dir + "/load.s1p"},
                              {"--load-at", "100,200"},
                              {"--sweep", dir + "/band.s1p"},
                              {"--network", dir + "/net.s2p"}},
                             "1\n50\nY\nN\n1\n100\n1\n14\nN\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string band = written(dir + "/band.s1p");
  EXPECT_NE(band.find("! 0 MHZ LEFT OUT: DIVISION BY ZERO\n"
                      "! 150 MHZ LEFT OUT: NO FINITE IMPEDANCE IN THE FILE\n"),
            std::string::npos)
      << band;
  EXPECT_NE(band.find("# MHZ S RI R 50\n100 "), std::string::npos) << band;
  EXPECT_EQ(band.find("\n0 "), std::string::npos) << band;
  const std::string net = written(dir + "/net.s2p");
  EXPECT_NE(net.find("! 0 MHZ LEFT OUT: NO CHAIN MATRIX THERE (A SHORT ACROSS OR AN OPEN IN "
                     "SERIES)\n"),
            std::string::npos)
      << net;
  EXPECT_NE(net.find("\n150 "), std::string::npos) << net;
}

// Without --load the two-port is written at the design frequencies as typed; with no z0 above 0
// against 50 ohms, said so.
TEST(BandFiles, TheTwoPortWithoutALoadFileIsAtTheDesignFrequencies) {
  const std::string dir = subprocess::make_temp_dir();
  const auto r = run_options({{"--network", dir + "/net.s2p"}},
                             "1\n0\n2\n14.2\n12.5,0\n14\n12,0\nY\nN\n12\n10\n1\n14\nN\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string net = written(dir + "/net.s2p");
  EXPECT_NE(net.find("!   12 SERIES R: 10 OHMS\n"), std::string::npos) << net;
  EXPECT_NE(net.find("! Z0 OF 0 OHMS GIVES NO REFLECTION COEFFICIENT: S PARAMETERS AGAINST 50 "
                     "OHMS\n# MHZ S RI R 50\n14 "),
            std::string::npos)
      << net;
  // A series resistor of 10 ohms against 50: S11 = S22 = 10 / 110, S21 = S12 = 100 / 110.
  EXPECT_NE(net.find("\n14.2 0.0909090909090909 0 0.909090909090909 0 0.909090909090909 0 "
                     "0.0909090909090909 0\n"),
            std::string::npos)
      << net;
}

// What only the load file gives is refused without it, before anything is shown; so is a place
// where a band file cannot be kept.
TEST(BandFiles, OptionsThatNeedTheLoadFileOrCannotWriteAreRefused) {
  const std::string dir = subprocess::make_temp_dir();
  struct Refused {
    basrt::ProgramOptionValues values;
    std::string message;
  };
  const std::vector<Refused> cases = {
      {{{"--sweep", dir + "/band.s1p"}}, "zdesign: --sweep needs --load FILE\n"},
      {{{"--trace", ""}}, "zdesign: --trace needs --load FILE\n"},
      {{{"--load", kAntenna}, {"--sweep", dir}},
       "zdesign: cannot write Touchstone file '" + dir + "': a directory, not a regular file\n"},
      {{{"--network", dir + "/no-such-folder/net.s2p"}},
       "zdesign: cannot write Touchstone file '" + dir +
           "/no-such-folder/net.s2p': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    EXPECT_FALSE(zdesign::set_up(c.values, err).has_value()) << c.message;
    EXPECT_EQ(err.str(), c.message);
  }
}

// A band file that cannot be written ends the run at once with status 4, named.
TEST(BandFiles, AFailedWriteEndsTheProgramWithStatus4) {
  zdesign::ProgramSettings s;
  s.band = rf::read_load_file(kAntenna, {146}, true).band;
  s.load_name = "measured-antenna.s1p";
  s.sweep.path = "band.s1p";
  s.sweep.write = [](const std::string&) { return std::string("No space left on device"); };
  const auto r = run(s, "1\n50\n1\n146\n50,0\nY\nN\n14\nN\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.errors,
            "program: cannot write Touchstone file 'band.s1p': No space left on device; its "
            "previous version is kept\n");
}

}  // namespace
