// libsixel behind one function: a two-entry palette (black, white) and the pixels as its indices.
#include "common/devices/sixel_image.h"

#include <sixel.h>

#include <memory>
#include <stdexcept>

namespace basrt {

namespace {

// Encodes two-colour pixels as a sixel string. The encoder hands its output over in pieces to a
// callback, which appends them to the caller's string and returns the size taken. The library's
// output and dither objects are reference-counted and released through unique_ptr, also when an
// exception is thrown.
int append_to_string(char* data, int size, void* target) {
  static_cast<std::string*>(target)->append(data, static_cast<size_t>(size));
  return size;
}

struct OutputUnref {
  void operator()(sixel_output_t* o) const { sixel_output_unref(o); }
};
struct DitherUnref {
  void operator()(sixel_dither_t* d) const { sixel_dither_unref(d); }
};

}  // namespace

std::string sixel_image(const std::vector<uint8_t>& pixels, int width, int height) {
  // Surplus pixels are accepted and later cut off by the copy.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) {
    throw std::runtime_error("sixel encoding: no pixels");
  }
  // Declared before the output object, which keeps its address, so the string outlives it.
  std::string out;
  sixel_output_t* raw_output = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&raw_output, append_to_string, &out, nullptr))) {
    throw std::runtime_error("sixel encoding: no output");
  }
  const std::unique_ptr<sixel_output_t, OutputUnref> output(raw_output);
  sixel_output_set_8bit_availability(output.get(), 0);
  sixel_dither_t* raw_dither = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&raw_dither, 2, nullptr))) {
    throw std::runtime_error("sixel encoding: no palette");
  }
  const std::unique_ptr<sixel_dither_t, DitherUnref> dither(raw_dither);
  // Three bytes of RGB per entry: index 0 is black, index 1 white, matching the pixel values.
  unsigned char palette[6] = {0, 0, 0, 255, 255, 255};
  sixel_dither_set_palette(dither.get(), palette);
  sixel_dither_set_pixelformat(dither.get(), SIXEL_PIXELFORMAT_PAL8);
  // libsixel reads the pixels only; its interface is not const-correct.
  std::vector<uint8_t> copy(pixels.begin(), pixels.begin() + static_cast<long>(width) * height);
  if (SIXEL_FAILED(sixel_encode(copy.data(), width, height, 8, dither.get(), output.get()))) {
    throw std::runtime_error("sixel encoding failed");
  }
  return out;
}

}  // namespace basrt
