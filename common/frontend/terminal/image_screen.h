// The graphics screen as an image on the terminal (kitty graphics protocol or sixel), as a pure
// function of the bitmap like TerminalScreen is of the cells: it keeps the bitmap it last sent
// and turns a changed bitmap into the bytes that re-send only the terminal cells whose pixels
// changed.
//
// The image stands at the terminal's top-left cell, 4:3 like the monitor the 640 x 200 screen was
// shown on (the shape of the F12 dump): 640 x 480 times the largest whole number (up to 4) that
// fits the window and the largest image the terminal takes, so that each machine pixel is a block
// of whole device pixels and every line keeps its width (rows take 2 or 3 device rows in turn
// where 12 device rows fall on 5 machine rows, as in the dump). Where not even 640 x 480 fits,
// no image is made: the machine's 8 x 8 characters would lose their lines, and the screen is
// shown in characters instead. A whole frame is one image; a change re-sends only the terminal
// cells that cover it, in strips of one terminal row: in kitty as a patch (an image of the
// changed cells, ids from 1000, above everything; patches that meet become one), or past half
// the width as bands (an image of a whole strip each, over the whole image and under the
// patches); in sixel painted over what the terminal shows.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/frontend/terminal/terminal_graphics.h"
#include "common/frontend/terminal/terminal_writer.h"
#include "common/model/machine.h"

namespace basrt {

// Where the image lies in device pixels, and how large one terminal cell is.
struct ImageGeometry {
  int cell_width = 0;
  int cell_height = 0;
  int width = 0;  // the image, device pixels
  int height = 0;
  bool operator==(const ImageGeometry&) const = default;

  int strips() const { return (height + cell_height - 1) / cell_height; }
  // The machine pixels a device column or row shows: [first, last] (more than one when the
  // image is smaller than the bitmap; a device pixel is then lit when any of them is).
  int first_x(int device_x) const { return device_x * kWidth / width; }
  int last_x(int device_x) const;
  int first_y(int device_y) const { return device_y * kHeight / height; }
  int last_y(int device_y) const;
};

// The largest image made, whatever the window: four times 640 x 480 (a 4K window's width at
// 80 columns). It bounds the pixels and the work of a frame against a terminal that tells a
// cell or window size out of all proportion.
inline constexpr int kLargestImageScale = 4;

// The image for a window of `cols` x `rows` cells of cell_width x cell_height device pixels,
// no larger than limit_width x limit_height when those are not 0 (the largest image the terminal
// takes). With `spare_last_row` the image keeps off the window's last row (a sixel image reaching
// it would scroll the screen). nullopt when the cell size is not known or not even 640 x 480
// fits.
std::optional<ImageGeometry> image_geometry(int cols, int rows, int cell_width, int cell_height,
                                            bool spare_last_row, int limit_width = 0,
                                            int limit_height = 0);

// The device pixels (0 or 1) of the rectangle x0..x1-1, y0..y1-1 of the image, row by row.
std::vector<uint8_t> image_pixels(const Bitmap& bitmap, const ImageGeometry& g, int x0, int y0,
                                  int x1, int y1);

class ImageScreen {
 public:
  // Draws through `writer`, the terminal's one writer, or without one through a writer of its
  // own.
  explicit ImageScreen(GraphicsProtocol protocol, TerminalWriter* writer = nullptr)
      : protocol_(protocol), shared_writer_(writer) {}

  // Brings the image on the terminal up to date with `bitmap`, in the writer's frame: the whole
  // image the first time, after invalidate() and when the geometry changed (the screen cleared
  // first). The writer knows where the cursor is left (a sixel image leaves it where it is not
  // known); the caller places it and ends the frame.
  void draw(const Bitmap& bitmap, const ImageGeometry& g);
  // The same bytes unframed.
  std::string frame(const Bitmap& bitmap, const ImageGeometry& g) {
    draw(bitmap, g);
    return writer().take();
  }

  // The bytes that take the image off the terminal; forgets it.
  std::string remove();
  // The same bytes without forgetting (for a last-resort exit).
  std::string removal_bytes() const;

  // The terminal no longer shows what was sent (resumed after a stop, a redraw forced).
  void invalidate() { shown_valid_ = false; }

  bool showing() const { return showing_; }
  // The bitmap last sent.
  const Bitmap& shown() const { return shown_; }
  GraphicsProtocol protocol() const { return protocol_; }

 private:
  struct Cells {
    int row0, row1, col0, col1;  // terminal cells from 0, ends excluded
  };
  // The cells of strip `s` whose pixels differ between the bitmaps; nullopt when none do.
  std::optional<Cells> changed_cells(const Bitmap& bitmap, int s) const;
  void send(const Bitmap& bitmap, const Cells& cells);
  void send_kitty_whole(const Bitmap& bitmap);
  void send_kitty_band(const Bitmap& bitmap, int strip);
  void send_kitty_patch(const Bitmap& bitmap, Cells cells);
  void send_sixel(const Bitmap& bitmap, const Cells& cells);

  GraphicsProtocol protocol_;
  TerminalWriter own_writer_;
  TerminalWriter* shared_writer_;  // the terminal's writer, or none: `own_writer_`
  TerminalWriter& writer() { return shared_writer_ ? *shared_writer_ : own_writer_; }
  ImageGeometry geometry_;
  Bitmap shown_;
  bool shown_valid_ = false;
  bool showing_ = false;
  struct Patch {
    Cells cells;
    int id;
  };
  std::set<int> bands_;         // kitty: the strips sent as bands over the whole image
  std::vector<Patch> patches_;  // kitty: the patches over the bands, none overlapping
  int next_patch_ = 1000;
};

}  // namespace basrt
