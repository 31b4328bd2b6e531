// The peer's counting on screens small enough to work out by hand from xterm-256color's terminfo
// entry: what ncurses writes for a change, that nothing changed costs nothing, and that its bytes
// really draw the state it was handed.
#include "bench/curses_peer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The white-on-black screen our renderer starts from, with text at the top left.
vt::Model screen_with(const std::string& text) {
  vt::Model m;
  m.feed("\x1b[0;37;40m\x1b[H\x1b[2J" + text);
  return m;
}

TEST(CursesPeer, AnEchoCostsItsColoursTheGlyphAndTheResetAfterTheUpdate) {
  bench::CursesPeer peer;
  ASSERT_EQ(peer.error(), "");
  vt::Model m = screen_with("HELLO");
  peer.draw(m);
  m.feed("X");
  // setaf 7 "\e[37m" and setab 0 "\e[40m" (5 bytes each), the glyph, then back to normal at the
  // end of the update: op "\e[39;49m" (8) and sgr0 "\e(B\e[m" (6). No move: the cursor is there.
  EXPECT_EQ(peer.draw(m).size(), 5u + 5u + 1u + 8u + 6u);
  // The same screen again, and a blank whose invisible foreground differs: nothing to write.
  EXPECT_EQ(peer.draw(m), "");
  m.feed("\x1b[31m \x1b[D");
  EXPECT_EQ(peer.draw(m), "");
}

TEST(CursesPeer, ItsBytesDrawTheStateItWasHanded) {
  bench::CursesPeer peer;
  ASSERT_EQ(peer.error(), "");
  vt::Model want = screen_with("FREQUENCY (MHZ)? 145");
  want.feed("\x1b[5;10H\x1b[91;44mRED ON BLUE\x1b[37;40m\x1b[25;75H\x1b[5mLAST\x1b[25m\x1b[12;3H");
  vt::Model shown;
  shown.feed(peer.draw(want));
  vt::Model later = want;
  later.feed("\x1b[1;1HFREE\x1b[5;10H\x1b[K\x1b[20;1H");
  shown.feed(peer.draw(later));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(shown.row_text(row), later.row_text(row)) << "row " << row;
    for (int col = 1; col <= 80; ++col) {
      const vt::Cell& a = shown.at(row, col);
      const vt::Cell& b = later.at(row, col);
      EXPECT_EQ(a.bg, b.bg) << row << "," << col;
      if (b.glyph != U' ') {
        EXPECT_EQ(a.fg, b.fg) << row << "," << col;
        EXPECT_EQ(a.blink, b.blink) << row << "," << col;
      }
    }
  }
  EXPECT_EQ(shown.cursor_row(), 20);
  EXPECT_EQ(shown.cursor_col(), 1);
}

}  // namespace
