// Screen dumps as PNG (our own encoder, the same bytes on every platform), and their numbered
// files in the current directory.
#include "common/devices/png_dump.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/devices/file_io.h"
#include "common/devices/png_encoder.h"

namespace basrt {

int dump_source_row(int image_row) {
  return image_row * kHeight / kDumpHeight;
}

std::string screen_png(const Bitmap& bitmap) {
  std::vector<uint8_t> grey(static_cast<size_t>(kDumpWidth) * kDumpHeight);
  for (int y = 0; y < kDumpHeight; ++y) {
    uint8_t* line = grey.data() + static_cast<size_t>(y) * kDumpWidth;
    const int source = dump_source_row(y);
    if (y > 0 && source == dump_source_row(y - 1)) {
      // The bitmap row shown on the image row above, again.
      std::memcpy(line, line - kDumpWidth, kDumpWidth);
      continue;
    }
    const uint8_t* bits = bitmap.row(source);
    for (int x = 0; x < kDumpWidth; ++x)
      line[x] = (bits[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
  }
  return encode_grey_png(grey, kDumpWidth, kDumpHeight);
}

ScreenDumper::ScreenDumper(std::string directory, std::string prefix)
    : directory_(std::move(directory)), prefix_(std::move(prefix)) {}

std::string ScreenDumper::dump(const Bitmap& bitmap) {
  std::string bytes;
  try {
    bytes = screen_png(bitmap);
  } catch (const std::exception& e) {
    failures_.push_back(e.what());
    return "";
  }
  // Numbers already taken, by this run or an earlier one, are skipped: a dump never replaces a
  // file.
  for (; next_ <= 999; ++next_) {
    char name[64];
    std::snprintf(name, sizeof name, "-screen-%03d.png", next_);
    const std::string path = (directory_.empty() || directory_ == ".")
                                 ? prefix_ + name
                                 : directory_ + "/" + prefix_ + name;
    // A name seen taken is passed over before anything is written; the write itself still never
    // takes a name that was taken meanwhile.
    struct stat taken {};
    if (::lstat(path.c_str(), &taken) == 0) continue;
    const int error = write_file_whole(path, bytes, IfExists::kKeep);
    if (error == EEXIST) continue;
    if (error != 0) {
      failures_.push_back("cannot write screen dump " + path + ": " + std::strerror(error));
      return "";
    }
    ++next_;
    written_.push_back(path);
    return path;
  }
  failures_.push_back("no free name for a screen dump (" + prefix_ + "-screen-999.png taken)");
  return "";
}

std::string ScreenDumper::summary(const std::string& program) const {
  if (written_.empty()) return "";
  std::string line = program + ": screen dump" + (written_.size() > 1 ? "s" : "") + " written:";
  for (const auto& path : written_) line += " " + path;
  return line;
}

}  // namespace basrt
