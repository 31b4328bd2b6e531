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
    image_.emplace(protocol);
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
  const std::string body = image_->frame(m.bitmap, g);
  // The cursor on the cell that shows the machine's cursor, while the machine shows it.
  std::string cursor = "-";
  if (m.cursor_shown) {
    const int x = (m.cursor.col - 1) * 8 * g.width / kWidth;
    const int y = (m.cursor.row - 1) * 8 * g.height / kHeight;
    cursor = "\x1b[" + std::to_string(y / g.cell_height + 1) + ";" +
             std::to_string(x / g.cell_width + 1) + "H";
  }
  const bool was_hidden = image_cursor_ == "-";
  if (body.empty() && cursor == image_cursor_) return "";
  image_cursor_ = cursor;
  const std::string show = m.cursor_shown ? cursor + "\x1b[?25h" : "";
  if (body.empty()) {
    if (!m.cursor_shown) return "\x1b[?25l";
    return was_hidden ? show : cursor;
  }
  return "\x1b[?2026h\x1b[?25l" + body + show + "\x1b[?2026l";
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

std::string TerminalView::switch_to(Shown next) {
  if (next == shown_) return "";
  std::string out;
  if (shown_ == Shown::kImage) {
    out += image_->remove();
    out += "\x1b[?25h";
  }
  image_cursor_.clear();
  text_.invalidate();
  braille_.invalidate();
  shown_ = next;
  return out;
}

std::string TerminalView::frame(const Machine& m, TermSize size) {
  cursor_ = m.cursor;
  cursor_shown_ = m.cursor_shown;
  // A resized window may have moved or dropped the image's pixels: it is sent again whole.
  if (size != size_ && image_) image_->invalidate();
  size_ = size;
  const bool fits = size.cols >= kCols && size.rows >= rows_needed(m);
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
      std::string out = switch_to(Shown::kImage);
      return out + image_frame(m, *g);
    }
  }
  // Braille of its own layout: to the cells' shape for a drawing; else enlarged on a window of
  // 160 x 50 or more (at 80 x 25 the text screen draws the same braille).
  const bool braille = layout.columns > 0 ? drawing : k >= 2 && (!image_ || drawing);
  if (m.graphics && braille) {
    const std::string out = switch_to(Shown::kBraille);
    return out + braille_.frame(m, layout);
  }
  const std::string out = switch_to(Shown::kText);
  return out + text_.frame(m, size);
}

void TerminalView::invalidate() {
  text_.invalidate();
  braille_.invalidate();
  if (image_) image_->invalidate();
}

std::string TerminalView::leave(TermSize size) {
  std::string out;
  if (shown_ == Shown::kImage) {
    Machine last;
    last.graphics = true;
    last.bitmap = image_->shown();
    last.cursor = cursor_;
    last.cursor_shown = cursor_shown_;
    out += switch_to(Shown::kText);
    out += text_.frame(last, size);
  } else if (shown_ == Shown::kBraille) {
    text_.invalidate();
    return braille_.leave_bytes();
  }
  return out + text_.leave(size);
}

std::string TerminalView::leave_bytes(TermSize size) const {
  if (shown_ == Shown::kImage) return image_->removal_bytes() + text_.leave_bytes(size);
  if (shown_ == Shown::kBraille) return braille_.leave_bytes();
  return text_.leave_bytes(size);
}

}  // namespace basrt
