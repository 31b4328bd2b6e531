// The screen copy to the printer: ESC @, rows 1 .. freq_count + 7 at 79 characters (80 where the
// last column holds a character), two line ends; a cell that reads as code 0 (an unrecognised
// graphics cell) goes out as a blank.
#include <gtest/gtest.h>

#include <string>

#include "common/graphics.h"
#include "tests/support/session.h"
#include "zdesign/chart/chart.h"

namespace {

std::string padded(std::string text) {
  text.resize(79, ' ');
  return text;
}

TEST(ScreenCopy, SendsRowsOneToCountPlusSevenAtSeventyNineColumns) {
  const session::Result r = session::run(
      [](basrt::Console& con) {
        zdesign::Design d(con);
        d.freq_count = 1.5f;              // rows 1 to 8
        con.print(std::string(80, 'A'));  // column 80 holds a character: it is sent
        con.locate(8, 1);
        con.print("LAST ROW");
        con.locate(9, 1);
        con.print("NOT SENT");
        zdesign::screen_copy(d);
      },
      "");
  const std::vector<std::string> lines = session::printer_lines(r.printer);
  ASSERT_EQ(lines.size(), 1u + 8u + 2u);
  EXPECT_EQ(lines[0], "\x1B@");
  EXPECT_EQ(lines[1], std::string(80, 'A'));
  EXPECT_EQ(lines[2], padded(""));
  EXPECT_EQ(lines[8], padded("LAST ROW"));
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(r.printer.substr(r.printer.size() - 4), "\r\n\r\n");
}

TEST(ScreenCopy, UnrecognisedGraphicsCellsPrintAsBlanks) {
  const session::Result r = session::run(
      [](basrt::Console& con) {
        zdesign::Design d(con);
        d.freq_count = 1;
        con.graphics().enter_mode();
        con.print("AB");
        con.graphics().point(20, 3);  // a stray pixel in the cell of row 1, column 3
        con.locate(2, 1);
        con.print("C");
        zdesign::screen_copy(d);
      },
      "");
  const std::vector<std::string> lines = session::printer_lines(r.printer);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], padded("AB"));
  EXPECT_EQ(lines[2], padded("C"));
}

}  // namespace
