// A two-colour sixel encoder: the image in bands of six pixel rows, each band painted all black
// in one repeat and then its white pixels over it (`$` goes back to the band's left edge, `-` on
// to the next band), every run of four or more equal sixels as one repeat (`!` and the count),
// and the white row ended at its last lit sixel. The chart is thin white lines on black, so
// that it comes to a few kilobytes, where libsixel's encoder, which this replaced, painted the
// black pixels' own pattern too.
#include "common/devices/sixel_image.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace basrt {

namespace {

constexpr int kBandRows = 6;
constexpr int kShortestRepeat = 4;  // "!3x" is no shorter than "xxx"

// `count` sixels of the bits `bits` (0..63): as a repeat, or written out.
void put_run(std::string& out, int bits, int count) {
  const char sixel = static_cast<char>('?' + bits);
  if (count >= kShortestRepeat) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// One colour's row of a band: the sixels of `bits` up to the last one that paints anything.
// False when none does (nothing written).
bool put_colour_row(std::string& out, const std::vector<uint8_t>& bits) {
  size_t end = bits.size();
  while (end > 0 && bits[end - 1] == 0) --end;
  if (end == 0) return false;
  for (size_t x = 0; x < end;) {
    size_t run = x + 1;
    while (run < end && bits[run] == bits[x]) ++run;
    put_run(out, bits[x], static_cast<int>(run - x));
    x = run;
  }
  return true;
}

}  // namespace

std::string sixel_image(const std::vector<uint8_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) {
    throw std::runtime_error("sixel encoding: no pixels");
  }
  const auto w = static_cast<size_t>(width);
  // DCS q with square pixels and the image's size, then the two colour registers: 0 black and
  // 1 white (levels in per cent).
  std::string out = "\x1bPq\"1;1;" + std::to_string(width) + ";" + std::to_string(height) +
                    "#0;2;0;0;0#1;2;100;100;100";
  std::vector<uint8_t> white(w);
  for (int top = 0; top < height; top += kBandRows) {
    const int rows = std::min(kBandRows, height - top);
    const int all = (1 << rows) - 1;  // a band cut short by the image's end paints fewer rows
    for (size_t x = 0; x < w; ++x) {
      int lit = 0;
      for (int r = 0; r < rows; ++r) {
        if (pixels[static_cast<size_t>(top + r) * w + x]) lit |= 1 << r;
      }
      white[x] = static_cast<uint8_t>(lit);
    }
    // The band first all black, one repeat, then its white pixels over it (a later colour
    // paints over an earlier one): cheaper than the black pixels' own pattern, which is the
    // white's turned over.
    if (top > 0) out += '-';
    out += "#0";
    put_run(out, all, width);
    std::string light = "$#1";
    if (put_colour_row(light, white)) out += light;
  }
  out += "\x1b\\";
  return out;
}

}  // namespace basrt
