// The choice between characters and an image, frame by frame.
#include "common/frontend/terminal/terminal_view.h"

namespace basrt {

void TerminalView::set_protocol(GraphicsProtocol protocol, int cell_width, int cell_height) {
  cell_width_ = cell_width;
  cell_height_ = cell_height;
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
  return image_geometry(
      size.cols, size.rows, cw, ch, image_->protocol() == GraphicsProtocol::kSixel);
}

std::string TerminalView::switch_to(Shown next) {
  if (next == shown_) return "";
  std::string out;
  if (shown_ == Shown::kImage) {
    out += image_->remove();
    out += "\x1b[?25h";
  }
  text_.invalidate();
  braille_.invalidate();
  shown_ = next;
  return out;
}

std::string TerminalView::frame(const Machine& m, TermSize size) {
  cursor_ = m.cursor;
  // A resized window may have moved or dropped the image's pixels: it is sent again whole.
  if (size != size_ && image_) image_->invalidate();
  size_ = size;
  const bool fits = size.cols >= kCols && size.rows >= rows_needed(m);
  if (image_ && m.graphics && fits) {
    if (const auto g = geometry(size)) {
      switch_to(Shown::kImage);
      const std::string body = image_->frame(m.bitmap, *g);
      if (body.empty()) return body;
      return "\x1b[?2026h\x1b[?25l" + body + "\x1b[?2026l";
    }
  }
  if (const int k = braille_scale(size); m.graphics && k >= 2) {
    const std::string out = switch_to(Shown::kBraille);
    return out + braille_.frame(m, k);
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
