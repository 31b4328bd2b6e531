// Two-colour images as 1-bit grey PNG files, for the terminal's kitty graphics: the rows packed
// eight pixels a byte, each behind filter 0 (none), deflated by zlib at level 7. Measured on a
// chart of zdesign's graphics session (640 x 480), the pixels deflated: unfiltered 1,840 bytes at
// level 6 in 0.17 ms, 1,780 at 7 in 0.24 ms, 1,708 at 8 in 1.0 ms and 1,672 at 9 in 3.6 ms (the
// longest match chains on rows that repeat); the sub filter made 2,014 bytes and up 2,736 at
// level 9 (a chart's repeated rows are matches for deflate already, and the filters break up the
// runs within a row).
#include <zlib.h>

#include <new>
#include <stdexcept>

#include "common/devices/png_dump.h"

namespace basrt {

namespace {

constexpr int kFilter = 0;  // none
constexpr int kLevel = 7;

void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void put_chunk(std::string& png, const char* type, const std::string& data) {
  put_be32(png, static_cast<uint32_t>(data.size()));
  const size_t typed_at = png.size();
  png.append(type, 4);
  png += data;
  const auto* typed = reinterpret_cast<const Bytef*>(png.data() + typed_at);
  put_be32(png, static_cast<uint32_t>(crc32(0, typed, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

std::string bilevel_png(const std::vector<uint8_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) {
    throw std::runtime_error("PNG encoding: no pixels");
  }
  const auto w = static_cast<size_t>(width);
  const size_t row_bytes = (w + 7) / 8;
  std::string rows(static_cast<size_t>(height) * (1 + row_bytes), '\0');
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    char* row = rows.data() + y * (1 + row_bytes);
    row[0] = kFilter;
    const uint8_t* from = pixels.data() + y * w;
    for (size_t x = 0; x < w; ++x) {
      if (from[x]) row[1 + x / 8] = static_cast<char>(row[1 + x / 8] | (0x80 >> (x % 8)));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string deflated(size, '\0');
  const int status = compress2(reinterpret_cast<Bytef*>(deflated.data()),
                               &size,
                               reinterpret_cast<const Bytef*>(rows.data()),
                               static_cast<uLong>(rows.size()),
                               kLevel);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  if (status != Z_OK)
    throw std::runtime_error("PNG encoding: zlib error " + std::to_string(status));
  deflated.resize(size);
  std::string header;
  put_be32(header, static_cast<uint32_t>(width));
  put_be32(header, static_cast<uint32_t>(height));
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, deflate, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", deflated);
  put_chunk(png, "IEND", "");
  return png;
}

}  // namespace basrt
