// What the braille view shows of the graphics screen laid out to the cells' shape, worked out
// here on its own for the tests: the 640 pixels across in the columns that make the screen 4:3
// (centred under the screen's 80k columns), 25k rows; in a text row that holds a drawing the
// characters of a word next to each other from the terminal cell nearest the first one, a blank
// after the word before at least, and their cells' pixels lighting no dots; in a row of
// characters alone a word from the top-left cell of its first character's k x k block.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace braille_layout {

// Columns C of width w over 25k rows of height h are 4:3 when C w / (25k h) = 4 / 3.
inline int columns(int k, double cell_width, double cell_height) {
  const double c = std::round(100.0 * k * cell_height / (3.0 * cell_width));
  return static_cast<int>(std::clamp(c, 1.0, 80.0 * k));
}

// The terminal rows of a graphics screen given as `lit(x, y)` (its pixels) and `code(row, col)`
// (the character each text cell shows, 0 for none), rows and columns from 1, at k terminal rows
// per text row and `across` columns for the 640 pixels. Each row is 80k glyphs.
template <typename Lit, typename Code>
std::vector<std::u32string> expected_rows(const Lit& lit, const Code& code, int k, int across) {
  static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const int width = 80 * k;
  const int offset = (width - across) / 2;
  std::vector<std::u32string> rows;
  for (int mrow = 1; mrow <= 25; ++mrow) {
    const auto is_char = [&](int x) { return code(mrow, x / 8 + 1) != 0; };
    bool drawing = false;
    for (int y = (mrow - 1) * 8; y < mrow * 8; ++y) {
      for (int x = 0; x < 640; ++x) drawing = drawing || (lit(x, y) && !is_char(x));
    }
    for (int t = 0; t < k; ++t) {
      const int trow = (mrow - 1) * k + t;  // from 0
      std::u32string row(static_cast<size_t>(width), U' ');
      for (int col = 0; col < across; ++col) {
        int dots = 0;
        for (int r = 0; r < 4; ++r) {
          // Dot row d of the 100k down stands for pixel rows 2d / k .. (2d + 2) / k - 1, or for
          // the pixel under its centre where dots are the smaller.
          const int d = trow * 4 + r;
          const int top = k <= 2 ? d * 2 / k : (2 * d + 1) * 200 / (200 * k);
          const int bottom = k <= 2 ? (d + 1) * 2 / k - 1 : top;
          for (int c = 0; c < 2; ++c) {
            const int e = col * 2 + c;  // of the 2C dots across
            for (int y = top; y <= bottom; ++y) {
              for (int x = e * 640 / (2 * across); x < (e + 1) * 640 / (2 * across); ++x) {
                if (lit(x, y) && !is_char(x)) dots |= kBit[r][c];
              }
            }
          }
        }
        if (dots != 0)
          row[static_cast<size_t>(offset + col)] = static_cast<char32_t>(0x2800 + dots);
      }
      int end = 0;  // the column, from 1, of the last character placed
      for (int mcol = 1; t == 0 && mcol <= 80; ++mcol) {
        const int ch = code(mrow, mcol);
        if (ch == 0) continue;
        const int nearest = offset + static_cast<int>((mcol - 0.5) * across / 80.0) + 1;
        int place = drawing ? std::max(nearest, end == 0 ? 1 : end + 2) : (mcol - 1) * k + 1;
        if (mcol > 1 && code(mrow, mcol - 1) != 0) place = end + 1;
        end = place;
        if (place <= width) row[static_cast<size_t>(place - 1)] = static_cast<char32_t>(ch);
      }
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace braille_layout
