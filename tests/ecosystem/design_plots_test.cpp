// zdesign --plot and --chart: the files as readers take them (xmllint, libpng), the same bytes
// from the same answers, a failed write; and what the drawings hold, read back from them: the
// VSWR curve is scikit-rf's VSWR of the --sweep file of the same run, and the chart's markers
// stand at the reflection coefficient of the impedances the last table prints.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rf/load_file.h"
#include "tests/ecosystem/support.h"
#include "tests/ecosystem/touchstone_peer.h"
#include "tests/support/session.h"
#include "zdesign/plots/plot_style.h"
#include "zdesign/plots/smith_plot.h"
#include "zdesign/plots/vswr_plot.h"
#include "zdesign/program.h"

namespace {

const std::string kLoad = eco::kSourceDir + "/examples/measured-antenna.s1p";
// Text only, z0 50, the loads from the file; 16.76 pF across and 0.04695 uH in series kept.
const std::string kMatch = "1\n50\nY\nN\n6\n16.76\n1\n2\n0.04695\n1\n14\nN\n";
// Three loads typed in, no file; a series C kept.
const std::string kTyped = "1\n50\n3\n14\n12.5,0\n14.5\n20,10\n15\n30,-5\nY\nN\n1\n500\n1\n14\nN\n";

subprocess::Outcome zdesign(std::vector<std::string> args, const std::string& keys,
                            const std::string& dir) {
  args.insert(args.begin(), eco::kZdesign);
  return subprocess::run(args, keys, dir);
}

// Well-formed SVG, PNG pages of the stated size, and the same bytes again from the same answers
// in another directory; with and without a load file.
TEST(DesignPlots, TheFilesAreWellFormedOfTheirSizeAndTheSameFromTheSameAnswers) {
  struct Run {
    std::vector<std::string> load;
    std::string keys;
  };
  const Run runs[] = {{{"--load", kLoad, "--load-at", "144,146,148"}, kMatch}, {{}, kTyped}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.load.empty() ? "typed" : "file");
    std::string first_dir;
    for (int again = 0; again < 2; ++again) {
      const std::string dir = subprocess::make_temp_dir();
      std::vector<std::string> args = run.load;
      for (const char* a : {"--plot", "p.svg", "--chart", "c.svg"}) args.push_back(a);
      ASSERT_EQ(zdesign(args, run.keys, dir).status, 0);
      args = run.load;
      for (const char* a : {"--plot", "p.png", "--chart", "c.png"}) args.push_back(a);
      const auto r = zdesign(args, run.keys, dir);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"c.png", "c.svg", "p.png", "p.svg"}));
      for (const char* svg : {"/p.svg", "/c.svg"}) {
        const auto lint = subprocess::run({XMLLINT, "--noout", dir + svg}, "");
        EXPECT_EQ(lint.status, 0) << svg << lint.err;
      }
      const eco::Grey plot = eco::read_png(dir + "/p.png");
      const eco::Grey chart = eco::read_png(dir + "/c.png");
      EXPECT_EQ(plot.width, 800);
      EXPECT_EQ(plot.height, 680);
      EXPECT_EQ(chart.width, 800);
      EXPECT_EQ(chart.height, 900);
      if (again == 0) {
        first_dir = dir;
        continue;
      }
      for (const char* name : {"/p.svg", "/c.svg", "/p.png", "/c.png"}) {
        EXPECT_TRUE(subprocess::read_file(dir + name) == subprocess::read_file(first_dir + name))
            << name;
      }
    }
  }
}

// The drawings of every kept report, as the program publishes them.
struct Drawings : rf::DesignObserver {
  std::vector<basrt::Drawing> plots, charts;
  void design_reported(const rf::DesignReport& r) override {
    if (r.event != rf::DesignEvent::kKept) return;
    plots.push_back(zdesign::plots::vswr_plot(r));
    charts.push_back(zdesign::plots::smith_plot(r));
  }
};

bool same_colour(basrt::Rgb a, basrt::Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The strong curve of the network in `area`: the last line of `area` drawn in its colour.
const basrt::draw::Polyline* network_curve(const basrt::Drawing& d, std::size_t area) {
  const basrt::draw::Polyline* found = nullptr;
  basrt::Rgb colour;
  for (const auto& op : d.ops) {
    if (const auto* c = std::get_if<basrt::draw::SetColour>(&op)) colour = c->colour;
    const auto* p = std::get_if<basrt::draw::Polyline>(&op);
    if (p && p->area == area && same_colour(colour, zdesign::plots::kNetwork)) found = p;
  }
  return found;
}

struct InProcess {
  std::string dir;
  std::shared_ptr<Drawings> drawings = std::make_shared<Drawings>();
};

// The match of kMatch run in this process with --sweep into DIR/band.s1p, its screens in DIR/rec.
InProcess run_match() {
  InProcess run{subprocess::make_temp_dir()};
  const rf::LoadChoice load = rf::read_load_file(kLoad, {144, 146, 148}, true);
  zdesign::ProgramSettings s;
  s.load_lines = rf::load_entry_lines(load.points);
  s.band = load.band;
  s.load_name = "measured-antenna.s1p";
  s.sweep.path = "band.s1p";
  s.sweep.write = [dir = run.dir](const std::string& bytes) {
    std::ofstream(dir + "/band.s1p", std::ios::binary) << bytes;
    return std::string();
  };
  s.observers.push_back(run.drawings);
  const session::Result r =
      session::run([&s](basrt::Console& c) { zdesign::run_program_with(c, s); }, kMatch);
  EXPECT_EQ(r.status, 0) << r.errors;
  // The screens as --record keeps them, for the last table.
  ::mkdir((run.dir + "/rec").c_str(), 0755);
  for (size_t i = 0; i < r.waits.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/rec/%06zu.txt", i);
    eco::write_file(run.dir + name, r.waits[i].text);
  }
  return run;
}

struct Matched {
  double freq_hz, vswr;
};

std::vector<Matched> peer_vswr(const std::string& file) {
  const auto r = subprocess::run(
      {"/usr/bin/python3", eco::kSourceDir + "/tests/ecosystem/skrf_peer.py", file}, "", "/");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Matched> read;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string tag, name;
    double f = 0, vswr = 0, rl = 0;
    if (in >> tag >> name >> f >> vswr >> rl && tag == "Q") read.push_back({f, vswr});
  }
  return read;
}

TEST(DesignPlots, TheVswrCurveIsScikitRfsVswrOfTheSweep) {
  const InProcess run = run_match();
  ASSERT_EQ(run.drawings->plots.size(), 2u);  // one drawing for each keep
  const auto peer = peer_vswr(run.dir + "/band.s1p");
  ASSERT_EQ(peer.size(), 31u);
  const basrt::draw::Polyline* curve =
      network_curve(run.drawings->plots.back(), zdesign::plots::kVswrArea);
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->points.size(), peer.size());
  for (size_t k = 0; k < peer.size(); ++k) {
    EXPECT_DOUBLE_EQ(curve->points[k].x * 1e6, peer[k].freq_hz);
    EXPECT_NEAR(curve->points[k].y, peer[k].vswr, 1e-5 * peer[k].vswr) << peer[k].freq_hz;
  }
}

TEST(DesignPlots, TheChartsMarkersStandAtTheTablesReflection) {
  const InProcess run = run_match();
  ASSERT_EQ(run.drawings->charts.size(), 2u);
  const basrt::Drawing& chart = run.drawings->charts.back();
  std::vector<basrt::DrawPoint> dots;
  for (const auto* m : chart.all<basrt::draw::Marker>()) {
    if (m->area == zdesign::plots::kGammaArea && same_colour(m->colour, zdesign::plots::kNetwork))
      dots.push_back(m->at);
  }
  const auto table = eco::last_table(run.dir + "/rec");
  ASSERT_EQ(table.size(), 3u);
  ASSERT_EQ(dots.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const std::complex<double> z(table[i][1], table[i][2]);
    const std::complex<double> gamma = (z - 50.0) / (z + 50.0);
    // The table's three decimals of an ohm move Γ by less than 1e-5.
    EXPECT_NEAR(dots[i].x, gamma.real(), 1e-5) << table[i][0];
    EXPECT_NEAR(dots[i].y, gamma.imag(), 1e-5) << table[i][0];
  }
  // The unit circle of the chart is the rim: the plane's area is square on the page.
  const basrt::PlotArea& a = chart.areas[zdesign::plots::kGammaArea];
  EXPECT_DOUBLE_EQ(a.page_x(1) - a.page_x(0), a.page_y(0) - a.page_y(1));
}

// A plot file that cannot be written (past the file size limit) ends the run with status 4.
TEST(DesignPlots, AFailedWriteEndsTheProgramWithStatus4) {
  const std::string dir = subprocess::make_temp_dir();
  for (const char* option : {"--plot", "--chart"}) {
    SCOPED_TRACE(option);
    const auto r = subprocess::run(
        {"/usr/bin/prlimit", "--fsize=2000", eco::kZdesign, option, "m.svg"}, kTyped, dir);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.rfind("zdesign: cannot write plot file 'm.svg': File too large; its "
                          "previous version is kept\n",
                          0),
              0u)
        << r.err;
  }
}

}  // namespace
