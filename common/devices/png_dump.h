// The platform's print-screen: the graphics screen as a PNG image. The 640 x 200 bitmap, text
// cells included (in graphics mode they are drawn into it), with every pixel row repeated two or
// three times so that the image is 640 x 480 and the chart's circles look round, as they did on
// the monitor. Foreground pixels are white, background black, in 8-bit grey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/model/machine.h"

namespace basrt {

inline constexpr int kDumpWidth = 640;
inline constexpr int kDumpHeight = 480;

// The bitmap row shown on image row `image_row` (0..479): rows spread evenly, 12 image rows for
// every 5 bitmap rows.
int dump_source_row(int image_row);

// The whole bitmap as the bytes of a PNG file (common/devices/png_encoder).
std::string screen_png(const Bitmap& bitmap);

// A two-colour image of width x height pixels (0 black, 1 white, one byte each, row by row) as
// the bytes of a 1-bit grey PNG file, deflated by zlib (bilevel_png.cpp; native builds only).
// Throws std::runtime_error when there are no pixels or zlib fails.
std::string bilevel_png(const std::vector<uint8_t>& pixels, int width, int height);

// Writes screen dumps as PREFIX-screen-NNN.png in a directory, numbering from 001 and never
// overwriting a file that is already there; remembers what it wrote and what went wrong.
class ScreenDumper {
 public:
  ScreenDumper(std::string directory, std::string prefix);

  // Writes the next dump of `bitmap`; returns the path written, or "" after a failure (whose
  // message is kept in failures()).
  std::string dump(const Bitmap& bitmap);

  const std::vector<std::string>& written() const { return written_; }
  const std::vector<std::string>& failures() const { return failures_; }

  // One line naming the files written ("" when none), for standard error at the end of the run.
  std::string summary(const std::string& program) const;

 private:
  std::string directory_;
  std::string prefix_;
  int next_ = 1;
  std::vector<std::string> written_;
  std::vector<std::string> failures_;
};

}  // namespace basrt
