// The renderers' record of the pixels they drew from: every single pixel that changes is seen,
// in its text row and in its cell and nowhere else, whatever the nonzero value it takes.
#include "common/frontend/terminal/pixel_snapshot.h"

#include <gtest/gtest.h>

#include <bitset>

#include "common/model/machine.h"

namespace {

using basrt::Bitmap;
using basrt::PixelSnapshot;

PixelSnapshot taken(const Bitmap& b) {
  PixelSnapshot s;
  for (int row = 1; row <= basrt::kRows; ++row) s.take_row(b, row);
  return s;
}

TEST(PixelSnapshot, EveryChangedPixelIsSeenInItsRowAndCellOnly) {
  struct Case {
    int x, y;
    uint8_t value;
  };
  // The corners, both sides of the boundaries of 8 and 16 pixels, and values other than 1.
  const Case cases[] = {{0, 0, 1},
                        {639, 199, 1},
                        {7, 3, 1},
                        {8, 3, 1},
                        {15, 8, 1},
                        {16, 8, 1},
                        {319, 100, 2},
                        {320, 101, 255},
                        {631, 7, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel (" << c.x << "," << c.y << ")");
    Bitmap b;
    const PixelSnapshot before = taken(b);
    EXPECT_FALSE(before.differs(b));
    b.set(c.x, c.y, c.value);
    EXPECT_TRUE(before.differs(b));
    const int row = c.y / 8 + 1;
    const int col = c.x / 8 + 1;
    for (int r = 1; r <= basrt::kRows; ++r) EXPECT_EQ(before.row_differs(b, r), r == row) << r;
    for (int r = 1; r <= basrt::kRows; ++r) {
      const std::bitset<basrt::kCols> changed = before.changed_cells(b, r);
      EXPECT_EQ(changed.count(), r == row ? 1u : 0u) << r;
      if (r == row) {
        EXPECT_TRUE(changed[static_cast<size_t>(col - 1)]);
      }
    }
    // Taken again, the change is the snapshot's own; cleared, it differs once more.
    const PixelSnapshot after = taken(b);
    EXPECT_FALSE(after.differs(b));
    b.set(c.x, c.y, 0);
    EXPECT_TRUE(after.differs(b));
    EXPECT_TRUE(after.changed_cells(b, row)[static_cast<size_t>(col - 1)]);
  }
}

TEST(PixelSnapshot, OneRowTakenLeavesTheOthersAsTheyWere) {
  Bitmap b;
  PixelSnapshot s = taken(b);
  b.set(100, 20, 1);   // row 3
  b.set(500, 190, 1);  // row 24
  s.take_row(b, 3);
  EXPECT_FALSE(s.row_differs(b, 3));
  EXPECT_TRUE(s.row_differs(b, 24));
  EXPECT_TRUE(s.differs(b));
}

}  // namespace
