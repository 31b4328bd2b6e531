// The terminal's one writer: the move it chooses from where the cursor is known to stand, worked
// out here by counting each way's bytes; the pending wrap after the last column; the frame's
// cursor visibility; and handing the terminal back.
#include "common/frontend/terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using basrt::ShownCell;
using basrt::TerminalWriter;

// The cursor put at (row, col) by a glyph written just before it (the writer then knows it).
void stand_at(TerminalWriter& w, int row, int col) {
  w.clear(7);
  w.put(row, col - 1, ShownCell{U'x', 7, 0, false});
  w.take();
}

TEST(TerminalWriter, MovesTheCheapestWay) {
  const struct {
    const char* what;
    int from_row, from_col;  // 0: the cursor's place not known
    int row, col;
    std::string bytes;
  } cases[] = {
      {"not known: CUP", 0, 0, 5, 10, "\x1b[5;10H"},
      {"not known, home: CUP without numbers", 0, 0, 1, 1, "\x1b[H"},
      {"already there", 5, 10, 5, 10, ""},
      {"right: CUF (4 bytes) before CHA (5)", 5, 10, 5, 12, "\x1b[2C"},
      {"left: two BS", 5, 10, 5, 8, "\b\b"},
      {"left far: CHA (4) before CUB (5)", 5, 40, 5, 9, "\x1b[9G"},
      {"next row's start: CR LF", 5, 10, 6, 1, "\r\n"},
      {"down three: LF LF LF", 5, 10, 8, 10, "\n\n\n"},
      {"down four: CUD", 5, 10, 9, 10, "\x1b[4B"},
      {"up: CUU", 5, 10, 3, 10, "\x1b[2A"},
      {"far row and column: CUP", 2, 70, 20, 5, "\x1b[20;5H"},
      {"up to the first row: VPA (3) before CUU (5)", 20, 70, 1, 70, "\x1b[d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalWriter w;
    if (c.from_row > 0) stand_at(w, c.from_row, c.from_col);
    w.move(c.row, c.col);
    EXPECT_EQ(w.take(), c.bytes);
  }
}

// Cells before the target written again where that is cheaper, only in the pen they have.
TEST(TerminalWriter, WritesUnchangedCellsAgainWhereCheaper) {
  const std::u32string row = U"SAY HELLO";
  const auto behind = [&row](int, int col, ShownCell& shown) {
    if (col < 1 || col > static_cast<int>(row.size())) return false;
    shown = ShownCell{
        row[static_cast<size_t>(col - 1)], static_cast<uint8_t>(col == 2 ? 4 : 7), 0, false};
    return true;
  };
  TerminalWriter w;
  stand_at(w, 3, 5);
  w.move(3, 8, behind);  // "HEL" (3 bytes) rather than CUF 3 (4)
  EXPECT_EQ(w.take(), "HEL");
  stand_at(w, 3, 1);
  w.move(3, 4, behind);  // "A" is red: not written again in white; CUF
  EXPECT_EQ(w.take(), "\x1b[3C");
}

// After the last column the terminal waits to wrap: the next row's first glyph goes as it is, and
// no relative move starts from there.
TEST(TerminalWriter, APendingWrapIsFollowed) {
  TerminalWriter w;
  w.set_size(25, 80);
  w.clear(7);
  w.take();
  w.put(5, 80, ShownCell{U'A', 7, 0, false});
  w.put(6, 1, ShownCell{U'B', 7, 0, false});
  EXPECT_EQ(w.take(), "\x1b[5;80HAB");
  w.put(6, 80, ShownCell{U'C', 7, 0, false});  // from column 2: CUF 78, as short as CHA 80
  w.move(6, 75);  // CR and CUF 74 (6 bytes) rather than CUP (7); no CUB from the wrap
  EXPECT_EQ(w.take(), "\x1b[78CC\r\x1b[74C");
}

TEST(TerminalWriter, FramesShowTheCursorOnlyWhereTypingGoes) {
  TerminalWriter w;
  w.clear(7);
  const std::string first = w.finish(false);
  EXPECT_EQ(first.find("\x1b[?25l"), 0u);  // a small change: hidden first, no frame
  EXPECT_EQ(w.finish(false), "");          // known hidden: nothing
  w.put(1, 1, ShownCell{U'A', 7, 0, false});
  EXPECT_EQ(w.finish(true, 1, 2), "A\x1b[?25h");
  w.put(1, 2, ShownCell{U'B', 7, 0, false});
  EXPECT_EQ(w.finish(true, 1, 3), "B");  // shown and there: the echo alone
  w.move(10, 1);
  // A large change: one synchronized update, the cursor hidden while it is drawn. Text of
  // unknown width leaves the cursor where it is not known: CUP back.
  w.raw_moved(std::string(70, 'x'));
  EXPECT_EQ(
      w.finish(true, 1, 3),
      "\x1b[?2026h\x1b[?25l\x1b[10H" + std::string(70, 'x') + "\x1b[1;3H\x1b[?25h\x1b[?2026l");
}

TEST(TerminalWriter, TakesTheTerminalOverAndHandsItBack) {
  TerminalWriter w;
  EXPECT_EQ(w.leave_bytes(), "\x1b[?2026l\x1b[0m\x1b[?25h");  // never taken: as it was
  EXPECT_EQ(w.enter(25), "\x1b[?1049h\x1b]12;#c0c0c0\x1b\\");
  EXPECT_EQ(w.enter(25), "");
  EXPECT_EQ(w.leave_bytes(), "\x1b[?2026l\x1b[0m\x1b[?1049l\x1b]112\x1b\\\x1b[?25h");
  w.left();
  // Back: the cursor shows, but where it stands is not known.
  w.move(2, 2);
  EXPECT_EQ(w.finish(true, 2, 2), "\x1b[2;2H");
}

}  // namespace
