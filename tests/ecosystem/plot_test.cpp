// rangecalc --plot from outside: the files it writes as readers take them (xmllint and librsvg
// for the SVG, libpng for the PNG), the same file from the same answers, and the refusals at
// start that leave nothing drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ecosystem/support.h"

namespace {

const std::string kXmllint = XMLLINT;
const std::string kRsvgConvert = RSVG_CONVERT;

// The worked air-ground link of the examples: 148 dB, 139 nautical miles on the curve of 50 ft
// over 10000 ft.
std::string air_ground_keys() {
  return subprocess::read_file(eco::kSourceDir + "/examples/vhf-air-ground-dbm.txt");
}

subprocess::Outcome rangecalc(std::vector<std::string> args, const std::string& keys,
                              const std::string& dir) {
  args.insert(args.begin(), eco::kRangecalc);
  return subprocess::run(args, keys, dir);
}

// The share of 4 x 4 blocks whose mean grey differs by more than a fifth between two images of
// a size: two renderers draw the edges of the letters a little differently, the same lines and
// words in the same places.
double share_differing(const eco::Grey& a, const eco::Grey& b) {
  size_t differing = 0;
  size_t blocks = 0;
  for (int y = 0; y + 4 <= a.height; y += 4) {
    for (int x = 0; x + 4 <= a.width; x += 4) {
      int sum = 0;
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 4; ++dx) sum += a.at(x + dx, y + dy) - b.at(x + dx, y + dy);
      }
      ++blocks;
      if (std::abs(sum) > 16 * 48) ++differing;
    }
  }
  return static_cast<double>(differing) / static_cast<double>(blocks);
}

// The SVG is well-formed XML and librsvg draws it as the picture of the PNG; the PNG is the
// 800 x 600 page; nothing but the two files is left in the directory.
TEST(PlotFile, TheSvgAndThePngShowTheSamePicture) {
  ASSERT_FALSE(kXmllint.empty() || kRsvgConvert.empty()) << "xmllint or rsvg-convert is missing";
  const std::string dir = subprocess::make_temp_dir();
  for (const std::string name : {"link.svg", "link.PNG"}) {
    const auto r = rangecalc({"--plot", name}, air_ground_keys(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"link.PNG", "link.svg"}));
  const auto lint = subprocess::run({kXmllint, "--noout", dir + "/link.svg"}, "");
  EXPECT_EQ(lint.status, 0) << lint.err;
  const auto drawn =
      subprocess::run({kRsvgConvert, dir + "/link.svg", "-o", dir + "/by-librsvg.png"}, "");
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const eco::Grey ours = eco::read_png(dir + "/link.PNG");
  const eco::Grey theirs = eco::read_png(dir + "/by-librsvg.png");
  ASSERT_EQ(ours.width, 800);
  ASSERT_EQ(ours.height, 600);
  ASSERT_EQ(theirs.width, 800);
  ASSERT_EQ(theirs.height, 600);
  EXPECT_LT(share_differing(ours, theirs), 0.002);
}

// The file holds the last result screen, and the same answers draw the same bytes: the link
// with its gains changed at the option menu draws what the link entered with those gains does,
// in another run and another directory.
TEST(PlotFile, TheSameAnswersDrawTheSameBytes) {
  std::string changed = air_ground_keys();
  const std::string entered = changed;
  ASSERT_EQ(changed.substr(changed.size() - 2), "Q\n");
  changed.replace(changed.size() - 2, 2, "G\n0\n0\n0\nQ\n");
  // The gains and the line losses are the three answers before the two heights.
  std::vector<std::string> lines = eco::split_lines(entered);
  ASSERT_EQ(lines.size(), 13u);
  lines[7] = lines[8] = lines[9] = "0";
  std::string direct;
  for (const auto& line : lines) direct += line + "\n";
  for (const std::string name : {"a.svg", "a.png"}) {
    SCOPED_TRACE(name);
    const std::string one = subprocess::make_temp_dir();
    const std::string two = subprocess::make_temp_dir();
    ASSERT_EQ(rangecalc({"--plot", name}, changed, one).status, 0);
    ASSERT_EQ(rangecalc({"--plot", name}, direct, two).status, 0);
    const std::string bytes = subprocess::read_file(one + "/" + name);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == subprocess::read_file(two + "/" + name));
  }
}

struct Refusal {
  const char* program;
  std::vector<std::string> args;
  const char* message;  // the start of standard error
};

// A plot that cannot be drawn is refused before anything is shown: status 2, the reason on
// standard error, no screen, no file.
TEST(PlotFile, BadPlotOptionsAreRefusedAtStartWithNothingDrawn) {
  const std::string dir = subprocess::make_temp_dir();
  ASSERT_EQ(::system(("mkdir '" + dir + "/folder.svg'").c_str()), 0);
  const Refusal refusals[] = {
      {"rangecalc",
       {"--plot", "link.txt"},
       "rangecalc: --plot takes a file name ending in .svg or .png, not 'link.txt'\n"},
      {"rangecalc",
       {"--plot", "svg"},
       "rangecalc: --plot takes a file name ending in .svg or .png"},
      {"rangecalc",
       {"--plot", "folder.svg"},
       "rangecalc: cannot write plot file 'folder.svg': a directory, not a regular file\n"},
      {"rangecalc",
       {"--plot", "no-such-folder/link.png"},
       "rangecalc: cannot write plot file 'no-such-folder/link.png': No such file or directory\n"},
      {"rangecalc", {"--plot"}, "rangecalc: option '--plot' needs a value"},
      {"zdesign",
       {"--plot", "match.txt"},
       "zdesign: --plot takes a file name ending in .svg or .png, not 'match.txt'\n"},
      {"zdesign",
       {"--chart", "folder.svg"},
       "zdesign: cannot write plot file 'folder.svg': a directory, not a regular file\n"},
      {"zdesign",
       {"--chart", "no-such-folder/chart.png"},
       "zdesign: cannot write plot file 'no-such-folder/chart.png': No such file or directory\n"},
      {"zdesign", {"--plot"}, "zdesign: option '--plot' needs a value"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.args[0] + (r.args.size() > 1 ? " " + r.args[1] : ""));
    std::vector<std::string> argv = r.args;
    argv.insert(argv.begin(),
                std::string(r.program) == "zdesign" ? eco::kZdesign : eco::kRangecalc);
    const auto out = subprocess::run(argv, air_ground_keys(), dir);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.err.rfind(r.message, 0), 0u) << out.err;
    EXPECT_EQ(out.out, "");
  }
  EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"folder.svg"}));
}

}  // namespace
