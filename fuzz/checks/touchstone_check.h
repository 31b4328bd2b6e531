// Property check of zdesign's Touchstone reader over any bytes, shared by its fuzz target and the
// replay tests. Returns "" when every property holds, else the first one broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reliability {

// The bytes as a Touchstone file (the first byte chooses the name: .s1p, .s2p or .ts): the reader
// either refuses them with a line number within the file, or gives frequencies that rise strictly
// from 0 up, each on a later line than the one before, with impedances finite or infinite in
// both parts; the same bytes read in one piece or a byte
// at a time give the same. Choosing the design's loads from them gives one to ten finite
// impedances or a refusal that names the file.
std::string check_touchstone(const uint8_t* data, size_t size);

}  // namespace reliability
