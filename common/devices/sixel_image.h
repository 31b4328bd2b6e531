// Two-colour images as sixel data (DEC's bitmap graphics for terminals), run-length encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basrt {

// The complete sixel sequence (DCS ... ST, 7-bit controls) of a width x height image whose pixels
// are 0 (black) or 1 (white), one byte each, row by row. Every pixel is painted, the black ones
// too, so that the image covers whatever was shown beneath it. Throws std::runtime_error when
// there are no pixels.
std::string sixel_image(const std::vector<uint8_t>& pixels, int width, int height);

}  // namespace basrt
