// A terminal's pixels as the image front-end's bytes paint them, for the tests: it understands
// cursor positioning (CUP, CHA, VPA, CUU, CUD, CUF, CUB, CR, LF, BS), erase, SGR and private modes,
// sixel images (decoded by libsixel) and kitty graphics commands (PNG payloads decoded by libpng),
// and records as an error every other byte that would show on the screen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace canvas {

class Canvas {
 public:
  Canvas(int cols, int rows, int cell_width, int cell_height);

  void feed(std::string_view bytes);

  // The device pixel at (x, y): 1 lit, 0 dark (kitty images drawn over the sixel pixels, in the
  // order of their z and then of their placing, as kitty stacks them).
  int at(int x, int y) const;
  int kitty_images() const { return static_cast<int>(kitty_.size()); }
  int sixel_images() const { return sixel_count_; }
  bool lit_anywhere() const;
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> px;
    int z = 0;        // kitty: the higher z shows on top,
    long placed = 0;  // and of two at one z the later
  };
  void csi(std::string_view params, char final_byte);
  void sixel(std::string_view dcs);
  void kitty(std::string_view apc);
  void paint(const Placed& image);

  int cols_, rows_, cw_, ch_;
  int row_ = 1, col_ = 1;
  std::vector<uint8_t> px_;      // the sixel layer, cols*cw x rows*ch
  std::map<int, Placed> kitty_;  // by image id
  std::string kitty_payload_;
  std::map<std::string, std::string> kitty_keys_;  // of the command being received
  int sixel_count_ = 0;
  long placements_ = 0;
  std::vector<std::string> errors_;
};

// The base64 payload decoded.
std::string from_base64(std::string_view text);

}  // namespace canvas
