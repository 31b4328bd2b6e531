// PNG's chunks and checksums, and a small deflate: a match is looked for at every byte through
// chains of earlier places with the same three bytes, the longest within a bounded search taken.
// The dump's rows repeat (each bitmap row two or three times) and are mostly runs, so the fixed
// codes compress it well.
#include "common/devices/png_encoder.h"

#include <array>

namespace basrt {

namespace {

// Turns a grey image into a PNG file held in one string. The rows, each behind a filter byte, are
// gathered into one buffer, which is compressed into a zlib stream and wrapped in length-prefixed,
// checksummed chunks. The compressor sends literals and matches through a bit writer that fills
// each byte from its lowest bit upwards. The writer's finish comes last and once: it pads the open
// byte with zero bits and does not reset the state.
class BitWriter {
 public:
  // `count` bits of `bits`, least significant first, as deflate packs its fields.
  void put(uint32_t bits, int count) {
    for (int i = 0; i < count; ++i) put_bit((bits >> i) & 1);
  }
  // A Huffman code, which deflate packs most significant bit first.
  void put_code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put_bit((code >> i) & 1);
  }
  std::string finish() {
    if (used_ != 0) bytes_.push_back(static_cast<char>(current_));
    return bytes_;
  }

 private:
  void put_bit(uint32_t bit) {
    current_ |= static_cast<uint8_t>(bit << used_);
    if (++used_ == 8) {
      bytes_.push_back(static_cast<char>(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  std::string bytes_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of symbol 0..287.
void put_symbol(BitWriter& out, int symbol) {
  // The four ranges follow deflate's fixed code lengths of 8, 9, 7 and 8 bits. Symbol 256, the end
  // of the block, thus comes out as seven zero bits, and literal 144 as the nine bits of 0x190.
  if (symbol < 144) {
    out.put_code(static_cast<uint32_t>(0x30 + symbol), 8);
  } else if (symbol < 256) {
    out.put_code(static_cast<uint32_t>(0x190 + symbol - 144), 9);
  } else if (symbol < 280) {
    out.put_code(static_cast<uint32_t>(symbol - 256), 7);
  } else {
    out.put_code(static_cast<uint32_t>(0xc0 + symbol - 280), 8);
  }
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Expects a length of 3 to 258 and a distance of 1 to 32768, the spans the tables cover. Length 20
// has base 19 at index 12, so it is sent as symbol 269 with two extra bits holding 1. Distance 641
// has base 513 at index 18, sent as code 18 with eight extra bits holding 128.
void put_match(BitWriter& out, int length, int distance) {
  // Searching down from the top gives length 258 its own symbol, 285, without extra bits, while
  // 257 falls to base 227 with 30 in its five extra bits.
  int l = 28;
  while (kLengthBase[static_cast<size_t>(l)] > length) --l;
  put_symbol(out, 257 + l);
  out.put(static_cast<uint32_t>(length - kLengthBase[static_cast<size_t>(l)]),
          kLengthExtra[static_cast<size_t>(l)]);
  int d = 29;
  while (kDistanceBase[static_cast<size_t>(d)] > distance) --d;
  // Distance codes are plain five-bit numbers in a fixed block, but are still Huffman codes and so
  // go out highest bit first, unlike the extra bits after them.
  out.put_code(static_cast<uint32_t>(d), 5);
  out.put(static_cast<uint32_t>(distance - kDistanceBase[static_cast<size_t>(d)]),
          kDistanceExtra[static_cast<size_t>(d)]);
}

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kMaxChain = 64;
constexpr int kHashSize = 1 << 15;

// Reads three bytes, so i + 2 must lie inside the data. The mask drops the top bits of the first
// byte, so different triples can share a value and a hit is only a candidate until its bytes are
// compared.
uint32_t hash3(const std::vector<uint8_t>& data, size_t i) {
  return ((uint32_t{data[i]} << 10) ^ (uint32_t{data[i + 1]} << 5) ^ data[i + 2]) & (kHashSize - 1);
}

uint32_t adler32(const std::vector<uint8_t>& data) {
  // Starting at 1 makes the checksum of empty data 1, not 0.
  uint32_t a = 1;
  uint32_t b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

uint32_t crc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (const char ch : bytes) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length field counts the data alone, while the checksum covers the four type letters as well.
// The type must have at least four characters.
void put_chunk(std::string& png, const char* type, const std::string& data) {
  put_be32(png, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  png += typed;
  put_be32(png, crc32(typed));
}

}  // namespace

std::string zlib_deflate(const std::vector<uint8_t>& data) {
  BitWriter out;
  out.put(1, 1);  // the final block
  out.put(1, 2);  // fixed Huffman codes
  std::vector<int> head(kHashSize, -1);
  // Together with head this forms linked lists: head holds the latest position for a hash,
  // previous the one before it, and -1 ends a list.
  std::vector<int> previous(data.size(), -1);
  const auto insert = [&](size_t i) {
    // The last two positions have no full triple to hash and stay out of the chains.
    if (i + kMinMatch > data.size()) return;
    const uint32_t h = hash3(data, i);
    previous[i] = head[h];
    head[h] = static_cast<int>(i);
  };
  size_t i = 0;
  while (i < data.size()) {
    int best_length = 0;
    int best_distance = 0;
    if (i + kMinMatch <= data.size()) {
      const size_t limit = std::min(data.size() - i, static_cast<size_t>(kMaxMatch));
      int candidate = head[hash3(data, i)];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        const auto from = static_cast<size_t>(candidate);
        // Chains run from the newest position to older ones, so once one is out of the window, all
        // the rest are too.
        if (i - from > kWindow) break;
        size_t length = 0;
        while (length < limit && data[from + length] == data[i + length]) ++length;
        // Only a strictly longer match replaces the best, so among equal lengths the nearest wins,
        // which needs the fewest distance bits. The compared ranges may overlap: a run of one
        // value matches at distance 1.
        if (static_cast<int>(length) > best_length) {
          best_length = static_cast<int>(length);
          best_distance = static_cast<int>(i - from);
          if (length == limit) break;
        }
        candidate = previous[from];
      }
    }
    // Candidates that merely share the hash can match for fewer than three bytes, which deflate
    // cannot express.
    if (best_length >= kMinMatch) {
      put_match(out, best_length, best_distance);
      // Every position the match covers is entered, so later matches can start inside it. Entering
      // happens after the search, or a position would find itself at distance 0.
      for (int k = 0; k < best_length; ++k) insert(i + static_cast<size_t>(k));
      i += static_cast<size_t>(best_length);
    } else {
      put_symbol(out, data[i]);
      insert(i);
      ++i;
    }
  }
  put_symbol(out, 256);             // end of block
  std::string stream = "\x78\x01";  // deflate, 32 KiB window; (0x7801 % 31) == 0
  stream += out.finish();
  put_be32(stream, adler32(data));
  return stream;
}

std::string encode_grey_png(const std::vector<uint8_t>& grey, int width, int height) {
  // Each row behind its filter byte, 0 (none): the repeats and runs are what deflate finds.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    // The grey buffer must hold at least width * height bytes. Widening y first keeps the product
    // from overflowing int.
    const auto row = grey.begin() + static_cast<std::ptrdiff_t>(y) * width;
    raw.insert(raw.end(), row, row + width);
  }
  std::string header;
  put_be32(header, static_cast<uint32_t>(width));
  put_be32(header, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, which would otherwise end the string at once.
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib_deflate(raw));
  put_chunk(png, "IEND", "");
  return png;
}

}  // namespace basrt
