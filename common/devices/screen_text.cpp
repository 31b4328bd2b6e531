// Screens as text (25 rows, code 0 read as a blank) and bitmaps as binary PBM.
#include "common/devices/screen_text.h"

namespace basrt {

// Renders the machine's screen either as lines of text, read cell by cell, or as a packed one-bit
// image.
std::string screen_text(const Machine& m) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    std::string line;
    for (int col = 1; col <= kCols; ++col) {
      const int code = char_at(m, row, col);
      line.push_back(code == 0 ? ' ' : static_cast<char>(code));
    }
    // On an all-blank row the search gives npos, and adding 1 wraps to 0, so the whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out.push_back('\n');
  }
  return out;
}

std::string screen_pbm(const Machine& m) {
  std::string out = "P4\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
  // A P4 row is a bitmap row's packed bytes, the leftmost pixel in the top bit.
  out.append(reinterpret_cast<const char*>(m.bitmap.bits.data()), m.bitmap.bits.size());
  return out;
}

}  // namespace basrt
