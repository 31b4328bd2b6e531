// The choice between characters and an image, frame by frame.
#include "common/frontend/terminal/terminal_view.h"

#include <algorithm>

namespace basrt {

void TerminalView::set_protocol(GraphicsProtocol protocol, int cell_width, int cell_height,
                                int limit_width, int limit_height) {
  cell_width_ = cell_width;
  cell_height_ = cell_height;
  limit_width_ = limit_width;
  limit_height_ = limit_height;
  if (protocol == GraphicsProtocol::kBraille) {
    image_.reset();
  } else if (!image_ || image_->protocol() != protocol) {
    image_.emplace(protocol, &writer_);
  }
}

GraphicsProtocol TerminalView::protocol() const {
  return image_ ? image_->protocol() : GraphicsProtocol::kBraille;
}

std::optional<ImageGeometry> TerminalView::geometry(TermSize size) const {
  const int cw = size.width_px > 0 && size.cols > 0 ? size.width_px / size.cols : cell_width_;
  const int ch = size.height_px > 0 && size.rows > 0 ? size.height_px / size.rows : cell_height_;
  return image_geometry(size.cols,
                        size.rows,
                        cw,
                        ch,
                        image_->protocol() == GraphicsProtocol::kSixel,
                        limit_width_,
                        limit_height_);
}

std::string TerminalView::image_frame(const Machine& m, const ImageGeometry& g) {
  image_->draw(m.bitmap, g);
  // The cursor on the cell that shows the machine's cursor, while the machine shows it.
  const int x = (m.cursor.col - 1) * 8 * g.width / kWidth;
  const int y = (m.cursor.row - 1) * 8 * g.height / kHeight;
  return writer_.finish(m.cursor_shown, y / g.cell_height + 1, x / g.cell_width + 1);
}

std::optional<std::pair<double, double>> TerminalView::cell_shape(TermSize size) const {
  if (size.width_px > 0 && size.height_px > 0 && size.cols > 0 && size.rows > 0) {
    return std::pair{static_cast<double>(size.width_px) / size.cols,
                     static_cast<double>(size.height_px) / size.rows};
  }
  if (cell_width_ > 0 && cell_height_ > 0)
    return std::pair<double, double>{cell_width_, cell_height_};
  return std::nullopt;
}

void TerminalView::switch_to(Shown next) {
  if (next == shown_) return;
  if (shown_ == Shown::kImage) {
    writer_.raw(image_->remove());
    writer_.lose_pen();
  }
  text_.invalidate();
  braille_.invalidate();
  fitted_.invalidate();
  shown_ = next;
}

namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // machine colour -> ANSI colour

// The colours of a cell of the last screen, as SGR codes (0: the terminal's own): the machine's
// white or bright white on black in the terminal's own colours, so that a light terminal keeps
// its background; other colours as they are, a coloured background with its foreground.
struct LastPen {
  int fg = 0;
  int bg = 0;
  bool blink = false;
  bool operator==(const LastPen&) const = default;
};

LastPen last_screen_pen(const ShownCell& c, bool colour) {
  const auto ansi = [](int colour_index) {
    return kAnsi[colour_index & 7] + (colour_index >= 8 ? 60 : 0);
  };
  LastPen pen;
  if (colour && c.bg != 0 && c.bg != kTerminalBackground) {
    pen.fg = 30 + ansi(c.fg);
    pen.bg = 40 + ansi(c.bg);
  } else if (colour && c.glyph != U' ' && c.fg != 7 && c.fg != 15) {
    pen.fg = 30 + ansi(c.fg);
  }
  pen.blink = c.blink && c.glyph != U' ';
  return pen;
}

void append_pen(std::string& out, const LastPen& pen) {
  out += "\x1b[0";
  for (const int code : {pen.fg, pen.bg, pen.blink ? 5 : 0}) {
    if (code != 0) out += ";" + std::to_string(code);
  }
  out += 'm';
}

}  // namespace

std::string TerminalView::enter(TermSize size) {
  if (writer_.entered()) return "";
  invalidate();
  return writer_.enter(size.rows);
}

std::string TerminalView::last_screen(const Machine& m) {
  // The rows as the terminal showed them: a braille layout of its own, else the 80 x 25 cells.
  std::vector<std::vector<ShownCell>> rows;
  const auto glyphs = [&rows](const std::vector<std::u32string>& lines) {
    for (const std::u32string& line : lines) {
      std::vector<ShownCell>& row = rows.emplace_back();
      for (const char32_t g : line) row.push_back(ShownCell{g, 7, 0, false});
    }
  };
  if (shown_ == Shown::kFitted) {
    glyphs(fitted_.rows());
  } else if (shown_ == Shown::kBraille) {
    glyphs(braille_.rows());
  } else {
    // A graphics cell's character or braille costs a search through the font: taken from the
    // cells the text screen keeps, worked out again only where the pixels changed.
    const std::vector<ShownCell>* graphics = m.graphics ? &text_.graphics_shown(m) : nullptr;
    for (int row = 1; row <= kRows; ++row) {
      std::vector<ShownCell>& cells = rows.emplace_back();
      for (int col = 1; col <= kCols; ++col) {
        ShownCell c = graphics ? (*graphics)[static_cast<size_t>((row - 1) * kCols + col - 1)]
                               : shown_cell(m, row, col, options_.unicode);
        if (m.graphics) c.fg = 7;
        cells.push_back(c);
      }
    }
  }
  const auto shows = [this](const ShownCell& c) {
    return c.glyph != U' ' || (options_.colour && c.bg != 0 && c.bg != kTerminalBackground);
  };
  size_t used = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (std::any_of(rows[r].begin(), rows[r].end(), shows)) used = r + 1;
  }
  // From the start of the row the shell left the cursor on; each row ended by CR LF, so that
  // the prompt comes on the row below the last.
  std::string out = "\r";
  for (size_t r = 0; r < used; ++r) {
    const std::vector<ShownCell>& row = rows[r];
    size_t end = row.size();
    while (end > 0 && !shows(row[end - 1])) --end;
    LastPen pen;
    for (size_t c = 0; c < end; ++c) {
      const LastPen want = last_screen_pen(row[c], options_.colour);
      if (!(want == pen)) append_pen(out, want);
      pen = want;
      append_utf8(out, row[c].glyph);
    }
    if (!(pen == LastPen{})) out += "\x1b[0m";
    out += options_.alternate_screen ? "\r\n" : "\x1b[K\r\n";  // over the screen: its rest erased
  }
  return out;
}

std::string TerminalView::frame(const Machine& m, TermSize size) {
  // A frame that failed half-way was never written: nothing of what it drew is on the terminal.
  if (writer_.unsent()) {
    writer_.drop_unsent();
    invalidate();
  }
  // A resized window may have moved or dropped the image's pixels: it is sent again whole. Its
  // cursor may have moved with the lines.
  if (size != size_) {
    if (image_) image_->invalidate();
    writer_.forget();
  }
  size_ = size;
  writer_.set_size(size.rows, size.cols);
  std::string entering = enter(size);
  const bool fits = size.cols >= kCols && size.rows >= rows_needed(m);
  // A window smaller than the grid: the chart fitted to it, else the part around the cursor.
  if (!fits && m.graphics && size.cols >= kSmallestCols && size.rows >= kSmallestRows &&
      text_.shows_drawing(m)) {
    const auto shape = cell_shape(size);
    switch_to(Shown::kFitted);
    return entering +
           fitted_.frame(m, size, shape ? shape->first : 0.0, shape ? shape->second : 0.0);
  }
  const int k = braille_scale(size);
  const auto shape = cell_shape(size);
  const BrailleLayout layout{k,
                             shape ? braille_columns(k, shape->first, shape->second) : 0,
                             std::min(size.rows, kRows * k)};
  // With images, or with braille to the cells' shape, a graphics screen that holds only
  // characters is drawn like a text screen, at the same place and size.
  const bool drawing =
      m.graphics && fits && (image_ || layout.columns > 0) && text_.shows_drawing(m);
  if (drawing && image_) {
    if (const auto g = geometry(size)) {
      switch_to(Shown::kImage);
      return entering + image_frame(m, *g);
    }
  }
  // Braille of its own layout: to the cells' shape for a drawing; else enlarged on a window of
  // 160 x 50 or more (at 80 x 25 the text screen draws the same braille).
  const bool braille = layout.columns > 0 ? drawing : k >= 2 && (!image_ || drawing);
  if (m.graphics && braille) {
    switch_to(Shown::kBraille);
    return entering + braille_.frame(m, layout);
  }
  switch_to(Shown::kText);
  return entering + text_.frame(m, size);
}

void TerminalView::invalidate() {
  text_.invalidate();
  braille_.invalidate();
  fitted_.invalidate();
  if (image_) image_->invalidate();
}

std::string TerminalView::leave(const Machine& m) {
  const std::string out = leave_bytes(m);
  if (image_ && image_->showing()) image_->remove();
  text_.invalidate();
  braille_.invalidate();
  fitted_.invalidate();
  writer_.left();
  shown_ = Shown::kText;
  return out;
}

std::string TerminalView::leave_bytes(const Machine& m) {
  // Nothing drawn yet: the shell's screen is as it was.
  if (!writer_.entered()) return writer_.leave_bytes();
  std::string out;
  if (shown_ == Shown::kImage) out += image_->removal_bytes();
  out += writer_.leave_bytes();
  // Without the alternate screen the last screen is drawn over the one shown, from its top, and
  // what lies below it erased.
  if (!options_.alternate_screen) return out + "\x1b[H" + last_screen(m) + "\x1b[J";
  return out + last_screen(m);
}

}  // namespace basrt
