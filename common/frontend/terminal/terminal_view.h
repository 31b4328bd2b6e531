// What the terminal front-end draws, as a pure function of the machine: the text screen and the
// braille view of the graphics screen through TerminalScreen, the braille view enlarged on a
// window of at least 160 x 50 (BrailleView), or, once the terminal is known to show images, the
// graphics screen as an image (ImageScreen). A graphics screen that holds only characters (a
// menu, a table) is drawn in characters even then: legible at any size and a fraction of the
// bytes. Switching between them removes what the other left on the terminal.
#pragma once

#include <optional>
#include <string>

#include "common/frontend/terminal/braille_view.h"
#include "common/frontend/terminal/image_screen.h"
#include "common/frontend/terminal/terminal_graphics.h"
#include "common/frontend/terminal/terminal_screen.h"

namespace basrt {

class TerminalView {
 public:
  explicit TerminalView(RenderOptions options = {}) : text_(options), braille_(options) {}

  // How the graphics screen is shown from now on (braille until this is called). The cell size
  // serves when the window does not tell its size in pixels (0: not known); the image stays
  // within limit_width x limit_height (0: no limit told).
  void set_protocol(GraphicsProtocol protocol, int cell_width = 0, int cell_height = 0,
                    int limit_width = 0, int limit_height = 0);
  GraphicsProtocol protocol() const;

  // The bytes that bring a terminal of `size` up to date with the machine; empty when nothing
  // changed. In image mode the terminal's cursor stands on the cell over the machine's cursor,
  // where typing goes.
  std::string frame(const Machine& m, TermSize size);

  // Forgets what the terminal shows: the next frame draws everything.
  void invalidate();

  // The bytes that hand the terminal back: an image is taken off and the last screen drawn in
  // characters, so that it stays above the shell's prompt.
  std::string leave(TermSize size);
  // What to send should the program be cut short before the next frame (no image, no redraw).
  std::string leave_bytes(TermSize size) const;

 private:
  enum class Shown { kText, kBraille, kImage };  // which renderer drew the terminal last

  std::optional<ImageGeometry> geometry(TermSize size) const;
  std::string switch_to(Shown next);
  std::string image_frame(const Machine& m, const ImageGeometry& g);

  TerminalScreen text_;  // the text screen, and the graphics screen in braille at 80 x 25
  BrailleView braille_;  // the graphics screen in braille on a larger window
  Shown shown_ = Shown::kText;
  std::optional<ImageScreen> image_;
  int cell_width_ = 0;
  int cell_height_ = 0;
  int limit_width_ = 0;
  int limit_height_ = 0;
  std::string image_cursor_;  // the cursor move last sent after an image frame
  Cursor cursor_;             // the machine's cursor at the last frame
  TermSize size_;             // the window at the last frame
};

}  // namespace basrt
