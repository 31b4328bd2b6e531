// The terminal model the renderer's tests and the benchmark harness read frames with: what lands
// in which cell, and which bytes it lists as outside the front-end's vocabulary, worked by hand.
#include "tests/support/vt_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VtModel, PlacesTextByCursorMovesAndLineEnds) {
  vt::Model g;
  g.feed("\x1b[3;5HAB\x1b[2CC\r\nD\x1b[HE\x1b[1;3H\x1b[DF");
  EXPECT_EQ(g.row_text(1), "EF");
  EXPECT_EQ(g.row_text(3), "    AB  C");
  EXPECT_EQ(g.row_text(4), "D");
  EXPECT_EQ(g.cursor_row(), 1);
  EXPECT_EQ(g.cursor_col(), 3);
  // VPA keeps the column, CHA the row.
  g.feed("\x1b[6dG\x1b[7GH\x1b[dI\x1b[GJ");
  EXPECT_EQ(g.row_text(6), "  G   H");
  EXPECT_EQ(g.row_text(1), "JF     I");
  EXPECT_EQ(g.cursor_col(), 2);
  EXPECT_TRUE(g.errors().empty());
}

TEST(VtModel, SkipsSequencesOutsideTheVocabularyWholeAndListsThem) {
  vt::Model g;
  g.feed("\x1b[?2026h\x1b[?25lA\x1b[5nB\x1b(BC\x1b[?1000h\x1b[?25h\x1b[?2026l");
  EXPECT_EQ(g.row_text(1), "ABC");
  EXPECT_TRUE(g.cursor_visible());
  EXPECT_FALSE(g.in_synchronized_update());
  ASSERT_EQ(g.errors().size(), 3u);  // DSR, the charset designation, mouse reports
}

TEST(VtModel, ControlStringsAreSwallowedToTheirEndAcrossFeeds) {
  vt::Model g;
  g.feed("A\x1bPq#0;2;0;0;0~~");
  g.feed(
      "--\x1b\\B\x1b]0;title\x07"
      "C\x1b_Gi=1;AAAA\x1b\\D");
  EXPECT_EQ(g.row_text(1), "ABCD");
  ASSERT_EQ(g.control_strings().size(), 3u);
  EXPECT_EQ(g.control_strings()[0], "Pq#0;2;0;0;0~~--");
  EXPECT_EQ(g.control_strings()[1], "]0;title");
  EXPECT_EQ(g.control_strings()[2], "_Gi=1;AAAA");
  EXPECT_EQ(g.errors().size(), 3u);
}

TEST(VtModel, DecodesUtf8AcrossFeedsAndFlagsBrokenOrControlCharacters) {
  vt::Model g;
  const std::string braille = "\xe2\xa0\xbf";  // U+283F
  g.feed(braille.substr(0, 1));
  g.feed(braille.substr(1) + "x");
  EXPECT_EQ(g.at(1, 1).glyph, U'\u283f');
  EXPECT_EQ(g.at(1, 2).glyph, U'x');
  EXPECT_TRUE(g.errors().empty());
  g.feed("\xc2\x85");  // NEL as a character: a C1 control
  g.feed("\xe2\x41");  // a lead byte without its continuation: the A still lands
  g.feed("\x01");
  EXPECT_EQ(g.row_text(1), "\u283fxA");
  EXPECT_EQ(g.errors().size(), 3u);
}

TEST(VtModel, WrapsAfterTheLastColumnAndScrollsAtTheBottom) {
  vt::Model g(3, 4);
  g.feed("ABCDEFGHIJKL");
  EXPECT_TRUE(g.pending_wrap());
  EXPECT_EQ(g.cursor_col(), 4);
  g.feed("M");
  // ABCD, EFGH, IJKL fill the three rows; M wraps and scrolls them up by one.
  EXPECT_EQ(g.row_text(1), "EFGH");
  EXPECT_EQ(g.row_text(2), "IJKL");
  EXPECT_EQ(g.row_text(3), "M");
  EXPECT_EQ(g.scrolled(), 1);
}

TEST(VtModel, ColoursKeepAPendingWrapAMoveOrAnEraseEndsIt) {
  vt::Model g(2, 4);
  g.feed("ABCD\x1b[31m");
  EXPECT_TRUE(g.pending_wrap());
  g.feed("\x1b[K");
  EXPECT_FALSE(g.pending_wrap());
  g.feed("E");  // written over column 4, no wrap
  EXPECT_EQ(g.row_text(1), "ABCE");
  EXPECT_EQ(g.cursor_row(), 1);
}

TEST(VtModel, ErasesDisplayLineAndCharactersInTheBackground) {
  vt::Model g(2, 6);
  g.feed("ABCDEFGHIJKL\x1b[1;3H\x1b[K\x1b[44m\x1b[2;2H\x1b[1K");
  EXPECT_EQ(g.row_text(1), "AB");
  EXPECT_EQ(g.row_text(2), "  IJKL");
  EXPECT_EQ(g.at(2, 1).bg, 4);
  EXPECT_EQ(g.at(2, 3).bg, -1);
  g.feed("\x1b[2;4H\x1b[2X");
  EXPECT_EQ(g.row_text(2), "  I  L");
  EXPECT_EQ(g.cursor_col(), 4);  // ECH leaves the cursor where it is
  g.feed("\x1b[9X");             // never past the end of the row
  EXPECT_EQ(g.row_text(2), "  I");
  g.feed("\x1b[1;2H\x1b[J");
  EXPECT_EQ(g.row_text(1), "A");
  EXPECT_EQ(g.row_text(2), "");
  g.feed("\x1b[2J");
  EXPECT_EQ(g.row_text(1), "");
  EXPECT_EQ(g.at(1, 4).bg, 4);
  EXPECT_TRUE(g.errors().empty());
}

TEST(VtModel, KeepsColoursAndBlinkPerCell) {
  vt::Model g;
  g.feed("\x1b[0;31;44mA\x1b[5mB\x1b[25;97mC\x1b[0mD");
  EXPECT_EQ(g.at(1, 1).fg, 1);
  EXPECT_EQ(g.at(1, 1).bg, 4);
  EXPECT_TRUE(g.at(1, 2).blink);
  EXPECT_FALSE(g.at(1, 3).blink);
  EXPECT_EQ(g.at(1, 3).fg, 15);
  EXPECT_EQ(g.at(1, 4), (vt::Cell{U'D', -1, -1, false}));
  EXPECT_TRUE(g.errors().empty());
}

TEST(VtModel, MachineColoursMapToTheirAnsiNumbers) {
  // Machine order black, blue, green, cyan, red, magenta, brown, white; ANSI swaps blue and red.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(vt::ansi_colour(c), expected[c]) << c;
}

}  // namespace
