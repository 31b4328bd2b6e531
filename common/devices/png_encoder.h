// A PNG encoder of our own for 8-bit grey images: the zlib stream is deflated with the fixed
// Huffman codes and greedy LZ77 matching. The screen dump uses it on every platform, so that the
// page's F12 download has the very bytes the native dump writes, with no zlib or libpng to build
// for WebAssembly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basrt {

// The bytes of a PNG file of `width` x `height` grey pixels (one byte each, row by row).
std::string encode_grey_png(const std::vector<uint8_t>& grey, int width, int height);

// The zlib stream (RFC 1950) of `data`, deflated (RFC 1951) in one block of fixed Huffman codes.
std::string zlib_deflate(const std::vector<uint8_t>& data);

}  // namespace basrt
