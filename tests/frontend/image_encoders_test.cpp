// The two image encoders of the terminal's graphics on their own, decoded by libsixel and libpng:
// images of every awkward size (a last sixel band of fewer than six rows, a last PNG byte of
// fewer than eight pixels, a single pixel, rows all dark or all lit) come back pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/devices/png_dump.h"
#include "common/devices/sixel_image.h"

namespace {

struct Size {
  int width, height;
};

// Random pixels, with the first row all lit and the last all dark when there are two rows.
std::vector<uint8_t> pixels_of(Size s, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> px(static_cast<size_t>(s.width * s.height));
  for (uint8_t& p : px) p = static_cast<uint8_t>(random() % 3 == 0);
  if (s.height >= 2) {
    for (int x = 0; x < s.width; ++x) {
      px[static_cast<size_t>(x)] = 1;
      px[static_cast<size_t>((s.height - 1) * s.width + x)] = 0;
    }
  }
  return px;
}

std::vector<uint8_t> decode_sixel(const std::string& dcs, int& width, int& height) {
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int colours = 0;
  std::string copy = dcs;
  std::vector<uint8_t> out;
  if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                    static_cast<int>(copy.size()),
                                    &pixels,
                                    &width,
                                    &height,
                                    &palette,
                                    &colours,
                                    nullptr))) {
    return out;
  }
  for (int k = 0; k < width * height; ++k) {
    const unsigned char* rgb = palette + 3 * pixels[k];
    out.push_back((rgb[0] + rgb[1] + rgb[2]) > 3 * 128 ? 1 : 0);
  }
  std::free(pixels);
  std::free(palette);
  return out;
}

std::vector<uint8_t> decode_png(const std::string& bytes, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return out;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  for (const uint8_t g : grey) out.push_back(g >= 128 ? 1 : 0);
  return out;
}

class ImageEncoders : public ::testing::TestWithParam<Size> {};

TEST_P(ImageEncoders, DecodeToTheirPixels) {
  const Size s = GetParam();
  const std::vector<uint8_t> px = pixels_of(s, static_cast<unsigned>(s.width * 1000 + s.height));
  int width = 0, height = 0;
  EXPECT_EQ(decode_sixel(basrt::sixel_image(px, s.width, s.height), width, height), px);
  EXPECT_EQ(width, s.width);
  EXPECT_EQ(height, s.height);
  width = height = 0;
  const std::string png = basrt::bilevel_png(px, s.width, s.height);
  // IHDR's bit depth and colour type, after the signature, the chunk's length and type and the
  // size: one bit of grey.
  EXPECT_EQ(png.substr(24, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(decode_png(png, width, height), px);
  EXPECT_EQ(width, s.width);
  EXPECT_EQ(height, s.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageEncoders,
                         ::testing::Values(Size{1, 1}, Size{7, 5}, Size{8, 6}, Size{9, 13},
                                           Size{17, 2}, Size{640, 7}, Size{641, 480}));

TEST(ImageEncoders, AllDarkAndAllLitImages) {
  for (const uint8_t value : {uint8_t{0}, uint8_t{1}}) {
    const std::vector<uint8_t> px(static_cast<size_t>(100 * 20), value);
    int width = 0, height = 0;
    EXPECT_EQ(decode_sixel(basrt::sixel_image(px, 100, 20), width, height), px) << int{value};
    EXPECT_EQ(decode_png(basrt::bilevel_png(px, 100, 20), width, height), px) << int{value};
  }
}

TEST(ImageEncoders, NoPixelsAreRefused) {
  EXPECT_THROW(basrt::sixel_image({}, 0, 0), std::runtime_error);
  EXPECT_THROW(basrt::bilevel_png({1, 0}, 2, 2), std::runtime_error);
}

}  // namespace
