// Grey images as PNG through libpng's simplified interface (no setjmp in our code), for the
// terminal's kitty graphics strips.
#include <png.h>

#include <stdexcept>

#include "common/devices/png_dump.h"

namespace basrt {

std::string grey_png(const std::vector<uint8_t>& grey, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  // Written once into room for the largest PNG these pixels can make.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, grey.data(), width, nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace basrt
