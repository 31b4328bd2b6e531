// The test canvas: escape sequences parsed whole (each feed is whole frames), sixel through
// libsixel's decoder and kitty's PNG through libpng, both independent of the code under test.
#include "tests/frontend/image_canvas.h"

#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace canvas {

// Replays terminal output into a grid of lit and dark pixels so that tests can ask what a screen
// would show. The feed method splits the bytes into cursor moves, CSI sequences and control
// strings; the cursor cell they leave behind is where the next image lands. Sixel images are
// painted into one flat layer, while kitty images are kept apart by id, so that they can be
// replaced, deleted and stacked when a pixel is looked up. Bytes and commands the parser does not
// accept add to a list of errors instead of stopping the test.
std::string from_base64(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    // Padding, line breaks and other characters outside the alphabet add no bits.
    if (v < 0) continue;
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    // At most six bits wait here between characters, so one character completes at most one byte.
    // For "TWFu", T is 19 and W is 22: value is 1238 with 12 bits, and 1238 >> 4 gives 77, 'M',
    // with 4 bits left over.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

Canvas::Canvas(int cols, int rows, int cell_width, int cell_height)
    : cols_(cols),
      rows_(rows),
      cw_(cell_width),
      ch_(cell_height),
      px_(static_cast<size_t>(cols * cell_width * rows * cell_height), 0) {}

// The cursor and a half-received kitty command live on between calls, but a cut escape sequence
// does not: it is recorded as an error and the rest of the bytes are dropped.
void Canvas::feed(std::string_view b) {
  for (size_t i = 0; i < b.size();) {
    // The cursor moves a terminal makes of CR, LF and BS (output processing off: LF keeps the
    // column).
    if (b[i] == '\r' || b[i] == '\n' || b[i] == '\b') {
      if (b[i] == '\r') col_ = 1;
      if (b[i] == '\n') row_ = std::min(row_ + 1, rows_);
      if (b[i] == '\b') col_ = std::max(col_ - 1, 1);
      ++i;
      continue;
    }
    if (b[i] != '\x1b') {
      errors_.push_back("visible byte " + std::to_string(static_cast<unsigned char>(b[i])));
      ++i;
      continue;
    }
    if (i + 1 >= b.size()) {
      errors_.push_back("lone ESC");
      return;
    }
    const char kind = b[i + 1];
    if (kind == '[') {
      // A CSI sequence ends at its first byte of 0x40 or above. In ESC [ 12;5H the scan stops at
      // the H, leaving "12;5" as the parameters.
      size_t j = i + 2;
      while (j < b.size() && static_cast<unsigned char>(b[j]) < 0x40) ++j;
      if (j >= b.size()) {
        errors_.push_back("cut CSI");
        return;
      }
      csi(b.substr(i + 2, j - i - 2), b[j]);
      i = j + 1;
    } else if (kind == 'P' || kind == '_') {
      const size_t end = b.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) {
        errors_.push_back("unterminated control string");
        return;
      }
      // The sixel decoder gets the whole string with its introducer and terminator; the kitty
      // parser gets only what stands between them.
      if (kind == 'P') sixel(b.substr(i, end + 2 - i));
      if (kind == '_') kitty(b.substr(i + 2, end - i - 2));
      i = end + 2;
    } else {
      errors_.push_back(std::string("ESC ") + kind);
      i += 2;
    }
  }
}

void Canvas::csi(std::string_view params, char final_byte) {
  if (final_byte == 'H') {
    row_ = 1;
    col_ = 1;
    // A field that is absent keeps the 1 set above, so "5" means row 5, column 1.
    if (!params.empty()) std::sscanf(std::string(params).c_str(), "%d;%d", &row_, &col_);
  } else if (std::string_view("ABCDGd").find(final_byte) != std::string_view::npos &&
             params.find_first_not_of("0123456789") == std::string_view::npos) {
    // The relative moves (CUU, CUD, CUF, CUB) and the absolute ones to a column (CHA) or a row
    // (VPA), within the window.
    const int n = params.empty() ? 1 : std::max(std::atoi(std::string(params).c_str()), 1);
    // An absent or zero count has become 1 by now. From column 78 of 80, a count of 5 with C
    // reaches 83 and is clamped back to 80.
    if (final_byte == 'A') row_ -= n;
    if (final_byte == 'B') row_ += n;
    if (final_byte == 'C') col_ += n;
    if (final_byte == 'D') col_ -= n;
    if (final_byte == 'G') col_ = n;
    if (final_byte == 'd') row_ = n;
    row_ = std::clamp(row_, 1, rows_);
    col_ = std::clamp(col_, 1, cols_);
  } else if (final_byte == 'J') {
    if (params != "2") errors_.push_back("ED " + std::string(params));
    // Only the sixel layer goes dark; kitty images stay until a delete command removes them.
    std::fill(px_.begin(), px_.end(), 0);
  } else if (final_byte == 'm' ||
             ((final_byte == 'h' || final_byte == 'l') && !params.empty() && params[0] == '?')) {
    // attributes and modes: nothing to paint
  } else {
    errors_.push_back("CSI " + std::string(params) + final_byte);
  }
}

// Dark pixels overwrite too, so a new image hides what was under it. An image that crosses the
// right or bottom edge is reported once, and the pixels copied before that point remain.
void Canvas::paint(const Placed& image) {
  const int width = cols_ * cw_;
  const int height = rows_ * ch_;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int tx = image.x + x;
      const int ty = image.y + y;
      if (tx >= width || ty >= height) {
        errors_.push_back("image beyond the window");
        return;
      }
      px_[static_cast<size_t>(ty * width + tx)] =
          image.px[static_cast<size_t>(y * image.width + x)];
    }
  }
}

void Canvas::sixel(std::string_view dcs) {
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  std::string copy(dcs);
  if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                    static_cast<int>(copy.size()),
                                    &pixels,
                                    &width,
                                    &height,
                                    &palette,
                                    &colours,
                                    nullptr))) {
    errors_.push_back("sixel does not decode");
    return;
  }
  // The cursor counts cells from 1 and pixels count from 0: column 3 with cells 10 wide starts at
  // x = 20.
  Placed image{(col_ - 1) * cw_, (row_ - 1) * ch_, width, height, {}};
  image.px.resize(static_cast<size_t>(width * height));
  for (size_t k = 0; k < image.px.size(); ++k) {
    // The palette entry's brightness (RGB, 3 bytes an entry) decides lit or dark.
    const unsigned char* rgb = palette + 3 * pixels[k];
    image.px[k] = (rgb[0] + rgb[1] + rgb[2]) > 3 * 128 ? 1 : 0;
  }
  // The decoder allocated both buffers and leaves them to the caller to free.
  std::free(pixels);
  std::free(palette);
  ++sixel_count_;
  paint(image);
}

// A large image arrives as several commands: all but the last carry m=1, and their payloads are
// joined. The first one's keys describe the image, so they are kept until the last piece arrives.
void Canvas::kitty(std::string_view apc) {
  if (apc.empty() || apc[0] != 'G') {
    errors_.push_back("APC that is no kitty command");
    return;
  }
  const size_t semi = apc.find(';');
  std::map<std::string, std::string> keys;
  // Skips the leading G and stops before the semicolon: "Ga=T,f=100;..." yields "a=T,f=100".
  std::stringstream list(std::string(apc.substr(1, semi == apc.npos ? apc.npos : semi - 1)));
  for (std::string kv; std::getline(list, kv, ',');) {
    const size_t eq = kv.find('=');
    keys[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
  }
  if (keys["a"] == "d") {
    if (keys["d"] == "A") kitty_.clear();
    if (keys["d"] == "I") kitty_.erase(std::atoi(keys["i"].c_str()));
    return;
  }
  // Empty stored keys mark the start of a new command, so the later pieces are not checked for q
  // and C.
  if (kitty_keys_.empty()) {
    kitty_keys_ = keys;
    if (keys["q"] != "2") errors_.push_back("kitty command that asks for an answer");
    if (keys["C"] != "1") errors_.push_back("kitty placement that moves the cursor");
  }
  if (semi != apc.npos) kitty_payload_.append(apc.substr(semi + 1));
  if (keys["m"] == "1") return;
  const std::string png = from_base64(kitty_payload_);
  const int id = std::atoi(kitty_keys_["i"].c_str());
  const std::string kitty_keys_z = kitty_keys_["z"];
  const bool ok = kitty_keys_["a"] == "T" && kitty_keys_["f"] == "100";
  // Cleared before any of the checks below can return, so a refused image does not leak its keys
  // or payload into the next command. The id, z and action had to be read first.
  kitty_keys_.clear();
  kitty_payload_.clear();
  if (!ok) {
    errors_.push_back("kitty command other than transmit-and-show PNG");
    return;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    errors_.push_back("kitty PNG does not decode");
    return;
  }
  // Must be set between the two read calls: it makes libpng deliver one grey byte a pixel, and the
  // buffer size below is computed from it.
  image.format = PNG_FORMAT_GRAY;
  Placed placed{(col_ - 1) * cw_,
                (row_ - 1) * ch_,
                static_cast<int>(image.width),
                static_cast<int>(image.height),
                {}};
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
    errors_.push_back("kitty PNG does not decode");
    return;
  }
  placed.px.resize(grey.size());
  for (size_t k = 0; k < grey.size(); ++k) placed.px[k] = grey[k] >= 128 ? 1 : 0;
  placed.z = std::atoi(kitty_keys_z.c_str());
  placed.placed = ++placements_;
  // An image sent again under the same id replaces the old one, and its new placement number puts
  // it above others of equal z.
  kitty_[id] = std::move(placed);
}

int Canvas::at(int x, int y) const {
  const Placed* top = nullptr;
  for (const auto& [id, p] : kitty_) {
    if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) continue;
    if (top == nullptr || p.z > top->z || (p.z == top->z && p.placed > top->placed)) top = &p;
  }
  // The top kitty image decides even where its pixel is dark, hiding any lit sixel pixel beneath.
  if (top != nullptr) return top->px[static_cast<size_t>((y - top->y) * top->width + (x - top->x))];
  return px_[static_cast<size_t>(y * cols_ * cw_ + x)];
}

// Looks at stored pixels without regard to stacking, so a lit pixel covered by another image still
// counts.
bool Canvas::lit_anywhere() const {
  if (std::any_of(px_.begin(), px_.end(), [](uint8_t v) { return v != 0; })) return true;
  for (const auto& [id, p] : kitty_) {
    if (std::any_of(p.px.begin(), p.px.end(), [](uint8_t v) { return v != 0; })) return true;
  }
  return false;
}

}  // namespace canvas
