// Strips of the scaled bitmap, sent as PNG in kitty graphics commands or as sixel images.
#include "common/frontend/terminal/image_screen.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/devices/png_dump.h"
#include "common/devices/sixel_image.h"

namespace basrt {

namespace {

constexpr size_t kKittyChunk = 4096;  // base64 bytes per graphics command, as the protocol asks
// Kitty's images: the whole image (under everything), the bands of one strip each over it, and
// the patches over those, numbered from kPatchIds on.
constexpr int kWholeId = 1;
constexpr int kWholeZ = -1;
constexpr int kBandZ = 0;
constexpr int kPatchZ = 1;
constexpr int kPatchIds = 1000;

int band_id(int strip) {
  return strip + 2;
}

void append_base64(std::string& out, const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned>(static_cast<uint8_t>(bytes[i])) << 16 |
                       static_cast<unsigned>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned>(static_cast<uint8_t>(bytes[i])) << 16 |
                       (two ? static_cast<unsigned>(static_cast<uint8_t>(bytes[i + 1])) << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

bool rows_differ(const Bitmap& a, const Bitmap& b, int first, int last) {
  const size_t count = static_cast<size_t>(last - first + 1) * kRowBytes;
  return std::memcmp(a.row(first), b.row(first), count) != 0;
}

// The leftmost and rightmost machine column that differs in machine rows first..last.
std::pair<int, int> changed_columns(const Bitmap& a, const Bitmap& b, int first, int last) {
  int left = kWidth;
  int right = -1;
  for (int y = first; y <= last; ++y) {
    const uint8_t* pa = a.row(y);
    const uint8_t* pb = b.row(y);
    for (int i = 0; i < kRowBytes; ++i) {
      // The pixels that differ in a byte: the top bit set is the leftmost.
      if (const unsigned d = pa[i] ^ pb[i]; d != 0) {
        left = std::min(left, 8 * i + std::countl_zero(static_cast<uint8_t>(d)));
        right = std::max(right, 8 * i + 7 - std::countr_zero(static_cast<uint8_t>(d)));
      }
    }
  }
  return {left, right};
}

}  // namespace

// Enlarged, a device pixel shows the one machine pixel it falls on; reduced, every machine pixel
// it covers.
int ImageGeometry::last_x(int device_x) const {
  if (width >= kWidth) return first_x(device_x);
  return std::max(first_x(device_x), ((device_x + 1) * kWidth + width - 1) / width - 1);
}

int ImageGeometry::last_y(int device_y) const {
  if (height >= kHeight) return first_y(device_y);
  return std::max(first_y(device_y), ((device_y + 1) * kHeight + height - 1) / height - 1);
}

std::optional<ImageGeometry> image_geometry(int cols, int rows, int cell_width, int cell_height,
                                            bool spare_last_row, int limit_width,
                                            int limit_height) {
  if (cell_width <= 0 || cell_height <= 0 || cols <= 0 || rows <= 1) return std::nullopt;
  // In 64 bits: the sizes come from the terminal, which may tell anything.
  const int64_t area_width = int64_t{cols} * cell_width;
  const int64_t area_height = int64_t{spare_last_row ? rows - 1 : rows} * cell_height;
  int64_t fit = std::min<int64_t>(area_width, area_height * 4 / 3);
  if (limit_width > 0) fit = std::min<int64_t>(fit, limit_width);
  if (limit_height > 0) fit = std::min<int64_t>(fit, int64_t{limit_height} * 4 / 3);
  const int64_t scale = std::min<int64_t>(fit / kWidth, kLargestImageScale);
  if (scale < 1) return std::nullopt;
  ImageGeometry g;
  g.cell_width = cell_width;
  g.cell_height = cell_height;
  g.width = static_cast<int>(scale) * kWidth;
  g.height = g.width * 3 / 4;
  return g;
}

std::vector<uint8_t> image_pixels(const Bitmap& bitmap, const ImageGeometry& g, int x0, int y0,
                                  int x1, int y1) {
  const int w = x1 - x0;
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(y1 - y0), 0);
  std::vector<std::pair<int, int>> columns(static_cast<size_t>(w));
  for (int x = x0; x < x1; ++x) columns[static_cast<size_t>(x - x0)] = {g.first_x(x), g.last_x(x)};
  for (int y = y0; y < y1; ++y) {
    const int top = g.first_y(y);
    const int bottom = g.last_y(y);
    uint8_t* row = out.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(w);
    for (int i = 0; i < w; ++i) {
      const auto [left, right] = columns[static_cast<size_t>(i)];
      uint8_t lit = 0;
      for (int sy = top; sy <= bottom && !lit; ++sy) {
        for (int sx = left; sx <= right && !lit; ++sx) lit = bitmap.at(sx, sy);
      }
      row[i] = lit;
    }
  }
  return out;
}

std::optional<ImageScreen::Cells> ImageScreen::changed_cells(const Bitmap& bitmap, int s) const {
  const ImageGeometry& g = geometry_;
  const int cols = (g.width + g.cell_width - 1) / g.cell_width;
  const int top = g.first_y(s * g.cell_height);
  const int bottom = g.last_y(std::min((s + 1) * g.cell_height, g.height) - 1);
  if (!rows_differ(bitmap, shown_, top, bottom)) return std::nullopt;
  const auto [left, right] = changed_columns(bitmap, shown_, top, bottom);
  // A device column may show the machine column before its own when the image is smaller.
  const int col0 = std::max(0, left * g.width / kWidth - 1) / g.cell_width;
  const int col1 = std::min(cols, ((right + 1) * g.width / kWidth + g.cell_width) / g.cell_width);
  return Cells{s, s + 1, col0, col1};
}

void ImageScreen::draw(const Bitmap& bitmap, const ImageGeometry& g) {
  const int cols = (g.width + g.cell_width - 1) / g.cell_width;
  if (!shown_valid_ || !showing_ || g != geometry_) {
    if (showing_) {
      writer().raw(removal_bytes());
      writer().lose_pen();
    }
    bands_.clear();
    // The window's background in the machine's black, so that the image is no black box in a
    // window of another colour.
    writer().raw_at("\x1b[0;40m\x1b[H\x1b[2J", 1, 1);
    geometry_ = g;
    patches_.clear();
    next_patch_ = kPatchIds;
    send(bitmap, Cells{0, g.strips(), 0, cols});
  } else {
    if (bitmap == shown_) return;
    // Consecutive changed strips go out together, over the columns that changed in any of them:
    // painted over in sixel, a patch over the strips in kitty.
    std::optional<Cells> run;
    for (int s = 0; s < g.strips(); ++s) {
      const std::optional<Cells> changed = changed_cells(bitmap, s);
      if (changed) {
        if (run) {
          run->row1 = s + 1;
          run->col0 = std::min(run->col0, changed->col0);
          run->col1 = std::max(run->col1, changed->col1);
        } else {
          run = changed;
        }
      }
      if (run && (!changed || s + 1 == g.strips())) {
        send(bitmap, *run);
        run.reset();
      }
    }
  }
  shown_ = bitmap;
  shown_valid_ = true;
  showing_ = true;
}

void ImageScreen::send(const Bitmap& bitmap, const Cells& cells) {
  if (protocol_ == GraphicsProtocol::kSixel) {
    send_sixel(bitmap, cells);
  } else if (patches_.empty() && cells.col0 == 0 && cells.row1 - cells.row0 == geometry_.strips()) {
    send_kitty_whole(bitmap);
  } else {
    send_kitty_patch(bitmap, cells);
  }
}

namespace {

// One kitty image of the device pixels x0..x1-1, y0..y1-1, placed at the cursor (C=1 keeps the
// cursor where it is, q=2 silences the terminal's answers), its earlier image of that id first.
void send_kitty_image(TerminalWriter& w, const Bitmap& bitmap, const ImageGeometry& g, int id,
                      int z, int x0, int y0, int x1, int y1) {
  std::string payload;
  append_base64(payload, bilevel_png(image_pixels(bitmap, g, x0, y0, x1, y1), x1 - x0, y1 - y0));
  const std::string key = "i=" + std::to_string(id);
  std::string out = "\x1b_Ga=d,d=I," + key + ",q=2\x1b\\";
  for (size_t at = 0; at < payload.size(); at += kKittyChunk) {
    const bool more = at + kKittyChunk < payload.size();
    out += at == 0 ? "\x1b_Ga=T,f=100," + key + ",p=1,q=2,C=1,z=" + std::to_string(z) + ",m="
                   : std::string("\x1b_Gm=");
    out += more ? '1' : '0';
    out += ';';
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
  }
  w.raw(out);
}

bool overlap(int a0, int a1, int b0, int b1) {
  return a0 < b1 && b0 < a1;
}

}  // namespace

// One image of the whole chart, under the bands and patches: sent as a PNG for each of its 24
// strips, the chart paid 24 files' headers and was deflated in 24 pieces (10,715 bytes for the
// chart with its question, against 2,680 as one). The bands that were over it go.
void ImageScreen::send_kitty_whole(const Bitmap& bitmap) {
  for (const int strip : bands_)
    writer().raw("\x1b_Ga=d,d=I,i=" + std::to_string(band_id(strip)) + ",q=2\x1b\\");
  bands_.clear();
  writer().move(1, 1);
  send_kitty_image(
      writer(), bitmap, geometry_, kWholeId, kWholeZ, 0, 0, geometry_.width, geometry_.height);
}

// A strip of the image over the whole one, for a change across more than half its width.
void ImageScreen::send_kitty_band(const Bitmap& bitmap, int strip) {
  const ImageGeometry& g = geometry_;
  const int y0 = strip * g.cell_height;
  const int y1 = std::min(y0 + g.cell_height, g.height);
  writer().move(strip + 1, 1);
  send_kitty_image(writer(), bitmap, g, band_id(strip), kBandZ, 0, y0, g.width, y1);
  bands_.insert(strip);
}

void ImageScreen::send_kitty_patch(const Bitmap& bitmap, Cells cells) {
  // The patch takes in every patch it meets, which go: one image over the place instead of a
  // stack of them. Whatever it covers shows the bitmap as it is now.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto p = patches_.begin(); p != patches_.end(); ++p) {
      if (!overlap(cells.row0, cells.row1, p->cells.row0, p->cells.row1) ||
          !overlap(cells.col0, cells.col1, p->cells.col0, p->cells.col1)) {
        continue;
      }
      cells = Cells{std::min(cells.row0, p->cells.row0),
                    std::max(cells.row1, p->cells.row1),
                    std::min(cells.col0, p->cells.col0),
                    std::max(cells.col1, p->cells.col1)};
      writer().raw("\x1b_Ga=d,d=I,i=" + std::to_string(p->id) + ",q=2\x1b\\");
      patches_.erase(p);
      merged = true;
      break;
    }
  }
  const ImageGeometry& g = geometry_;
  const int cols = (g.width + g.cell_width - 1) / g.cell_width;
  if ((cells.col1 - cells.col0) * 2 > cols) {
    // Past half the width the strips themselves are cheaper; a patch left over them elsewhere
    // still shows what it did, which has not changed since.
    for (int s = cells.row0; s < cells.row1; ++s) send_kitty_band(bitmap, s);
    return;
  }
  const int id = next_patch_++;
  patches_.push_back(Patch{cells, id});
  const int x0 = cells.col0 * g.cell_width;
  const int x1 = std::min(cells.col1 * g.cell_width, g.width);
  const int y0 = cells.row0 * g.cell_height;
  const int y1 = std::min(cells.row1 * g.cell_height, g.height);
  writer().move(cells.row0 + 1, cells.col0 + 1);
  send_kitty_image(writer(), bitmap, g, id, kPatchZ, x0, y0, x1, y1);
}

void ImageScreen::send_sixel(const Bitmap& bitmap, const Cells& cells) {
  const ImageGeometry& g = geometry_;
  const int x0 = cells.col0 * g.cell_width;
  const int x1 = std::min(cells.col1 * g.cell_width, g.width);
  const int y0 = cells.row0 * g.cell_height;
  const int y1 = std::min(cells.row1 * g.cell_height, g.height);
  if (x1 <= x0 || y1 <= y0) return;
  writer().move(cells.row0 + 1, cells.col0 + 1);
  // The image leaves the cursor below or after it, as the terminal's sixel modes have it.
  writer().raw_moved(sixel_image(image_pixels(bitmap, g, x0, y0, x1, y1), x1 - x0, y1 - y0));
}

std::string ImageScreen::removal_bytes() const {
  if (!showing_) return "";
  // Kitty images live apart from the text and must be deleted; sixel pixels are the cells'
  // own and go with the erase.
  if (protocol_ == GraphicsProtocol::kKitty) return "\x1b_Ga=d,d=A,q=2\x1b\\";
  return "\x1b[0m\x1b[2J";
}

std::string ImageScreen::remove() {
  std::string out = removal_bytes();
  patches_.clear();
  bands_.clear();
  showing_ = false;
  shown_valid_ = false;
  return out;
}

}  // namespace basrt
