// Screen dumps: the row spreading that makes circles round, a known chart written as PNG and
// read back through libpng pixel for pixel, and the numbering of the dump files.
#include "common/devices/png_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/graphics.h"
#include "common/model/machine.h"
#include "tests/ecosystem/support.h"

namespace {

// The chart's outer circle, axis, unit-resistance circle and a labelled marker, with text cells.
basrt::Machine known_chart() {
  basrt::Machine m;
  basrt::enter_graphics_mode(m);
  const std::string title = "KNOWN CHART";
  for (size_t i = 0; i < title.size(); ++i)
    basrt::write_cell(m, 1, static_cast<int>(i) + 1, static_cast<uint8_t>(title[i]));
  basrt::draw_circle(m, 320, 100, 217);
  basrt::draw_line(m, 103, 100, 537, 100);
  basrt::draw_circle(m, 429, 100, 109);
  basrt::draw_point(m, 363, 64);
  basrt::draw_commands(m, "U2D4U2R4L8R4E1G2E1H1F2H1");
  basrt::write_cell(m, 13, 12, '0');
  return m;
}

TEST(ScreenDump, TwelveImageRowsShowFiveBitmapRows) {
  // 200 rows on a 4:3 screen of 480 lines: 2.4 image rows each, floor(y x 5 / 12) worked by hand.
  const std::vector<int> first_twelve = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4};
  for (int y = 0; y < 12; ++y) EXPECT_EQ(basrt::dump_source_row(y), first_twelve[y]) << y;
  EXPECT_EQ(basrt::dump_source_row(12), 5);
  EXPECT_EQ(basrt::dump_source_row(479), 199);
  std::vector<int> repeats(basrt::kHeight, 0);
  for (int y = 0; y < basrt::kDumpHeight; ++y) {
    const int source = basrt::dump_source_row(y);
    ASSERT_GE(source, 0);
    ASSERT_LT(source, basrt::kHeight);
    if (y > 0) {
      ASSERT_GE(source, basrt::dump_source_row(y - 1));
    }
    ++repeats[static_cast<size_t>(source)];
  }
  for (int r = 0; r < basrt::kHeight; ++r) {
    EXPECT_TRUE(repeats[static_cast<size_t>(r)] == 2 || repeats[static_cast<size_t>(r)] == 3) << r;
  }
}

TEST(ScreenDump, AKnownChartReadsBackPixelForPixel) {
  const basrt::Machine m = known_chart();
  const std::string dir = subprocess::make_temp_dir();
  basrt::ScreenDumper dumper(dir, "zdesign");
  const std::string path = dumper.dump(m.bitmap);
  ASSERT_EQ(path, dir + "/zdesign-screen-001.png");
  const eco::Grey png = eco::read_png(path);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int expected = m.bitmap.at(x, y * 5 / 12) ? 255 : 0;
      ASSERT_EQ(png.at(x, y), expected) << "pixel " << x << "," << y;
      lit += expected != 0;
    }
  }
  // The circles, the axis and the text are there, each bitmap row two or three times over.
  EXPECT_GT(lit, 2000);
  EXPECT_EQ(png.at(103, 240), 255);              // left end of the axis, bitmap row 100
  EXPECT_EQ(png.at(320, 10 * 12 / 5 + 1), 255);  // top of the outer circle, bitmap row 10
}

TEST(ScreenDump, NumbersSkipExistingFilesAndTheSummaryNamesWhatWasWritten) {
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/zdesign-screen-001.png", "not ours");
  basrt::ScreenDumper dumper(dir, "zdesign");
  EXPECT_EQ(dumper.summary("zdesign"), "");
  const basrt::Machine m = known_chart();
  EXPECT_EQ(dumper.dump(m.bitmap), dir + "/zdesign-screen-002.png");
  EXPECT_EQ(dumper.dump(m.bitmap), dir + "/zdesign-screen-003.png");
  EXPECT_EQ(subprocess::read_file(dir + "/zdesign-screen-001.png"), "not ours");
  EXPECT_EQ(dumper.summary("zdesign"),
            "zdesign: screen dumps written: " + dir + "/zdesign-screen-002.png " + dir +
                "/zdesign-screen-003.png");
}

TEST(ScreenDump, AFailedWriteIsKeptAsAMessageAndNothingIsLeftBehind) {
  const std::string dir = subprocess::make_temp_dir() + "/missing";
  basrt::ScreenDumper dumper(dir, "zdesign");
  EXPECT_EQ(dumper.dump(known_chart().bitmap), "");
  ASSERT_EQ(dumper.failures().size(), 1u);
  EXPECT_NE(dumper.failures()[0].find("zdesign-screen-001.png"), std::string::npos);
  EXPECT_TRUE(dumper.written().empty());
  EXPECT_EQ(dumper.summary("zdesign"), "");
}

}  // namespace
