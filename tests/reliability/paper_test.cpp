// Every number on paper reads as on the screen: the screen copy of zdesign's load review and
// iteration tables, for tables that fit and for rows that a value in overflow form makes wider
// than the screen (they wrap onto the next row, and a full table then scrolls). Each printed row
// is compared with the screen row it copies, as the screen stood at the question answered by the
// print choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/session.h"
#include "zdesign/program.h"

namespace {

struct PaperCase {
  const char* what;
  std::string keys;  // ends with the print choice
  size_t rows;       // screen rows copied
};

std::string overflowing_loads(int count) {
  std::string keys = "1\n50\n" + std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) keys += "3.3E38\n3.3E38,-3.3E38\n";
  return keys;
}

const std::vector<PaperCase>& cases() {
  static const std::vector<PaperCase> table = {
      {"a load review table that fits", "1\n50\n3\n10\n50,0\n20\n100,-50\n30\n25,25\nY\nY\n", 10},
      {"three values in overflow form wrap a review row past column 80",
       overflowing_loads(1) + "Y\nY\n",
       8},
      {"ten wrapped review rows scroll the screen and are all copied",
       overflowing_loads(10) + "Y\nY\n",
       23},
      {"an iteration row in overflow form, printed from the iteration menu",
       "1\n50\n1\n3.3E38\n1,3.3E38\nY\nN\n12\n3.3E38\n2\n",
       9},
  };
  return table;
}

// The screen row as the copy sends it: 79 columns, the 80th too where it holds a character.
std::string as_printed(const std::string& screen, int row) {
  std::string text = session::row(screen, row);
  if (text.size() < 80) text.resize(79, ' ');
  return text;
}

TEST(Paper, EveryPrintedRowReadsAsTheScreenRowItCopies) {
  for (const PaperCase& c : cases()) {
    SCOPED_TRACE(c.what);
    const session::Result run = session::run(zdesign::run_program, c.keys);
    ASSERT_GE(run.waits.size(), 2u);
    // The wait after the print choice: the screen as the copy saw it, but for the row of the
    // question, where the answer had been echoed.
    const session::Wait& asked = run.waits[run.waits.size() - 2];
    const int question_row = asked.machine.cursor.row;
    const std::vector<std::string> lines = session::printer_lines(run.printer);
    ASSERT_EQ(lines.size(), c.rows + 3) << run.printer;
    EXPECT_EQ(lines.front(), "\x1B@");
    for (int row = 1; row <= static_cast<int>(c.rows); ++row) {
      if (row == question_row) continue;
      EXPECT_EQ(lines[static_cast<size_t>(row)], as_printed(asked.text, row)) << "row " << row;
    }
  }
}

// A value in overflow form is on paper whole, across the line end where its row wrapped.
TEST(Paper, AValueInOverflowFormIsPrintedWhole) {
  const session::Result run = session::run(zdesign::run_program, overflowing_loads(1) + "Y\nY\n");
  std::string joined;
  for (const std::string& line : session::printer_lines(run.printer)) joined += line;
  size_t found = 0;
  for (size_t at = 0; (at = joined.find("%3.299999965482712E+038", at)) != std::string::npos;
       ++at) {
    ++found;
  }
  EXPECT_EQ(found, 2u) << joined;
  EXPECT_NE(joined.find("%-3.299999965482712E+038"), std::string::npos) << joined;
}

}  // namespace
