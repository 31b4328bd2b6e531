// What the terminal front-end draws, as a pure function of the machine: the text screen and the
// braille view of the graphics screen through TerminalScreen, the braille view 4:3 where the
// cells' shape is known or enlarged on a window of at least 160 x 50 (BrailleView), or, once the
// terminal is known to show images, the graphics screen as an image (ImageScreen). A graphics
// screen that holds only characters (a menu, a table) is drawn in characters with images or
// braille to the cells' shape: legible at any size and a fraction of the bytes. Switching
// between them removes what the other left on the terminal. All of them write through one
// TerminalWriter, which alone knows the terminal's cursor, pen and frame, and takes the terminal
// over and hands it back.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/frontend/terminal/braille_view.h"
#include "common/frontend/terminal/fitted_chart.h"
#include "common/frontend/terminal/image_screen.h"
#include "common/frontend/terminal/terminal_graphics.h"
#include "common/frontend/terminal/terminal_screen.h"
#include "common/frontend/terminal/terminal_writer.h"

namespace basrt {

class TerminalView {
 public:
  explicit TerminalView(RenderOptions options = {})
      : options_(options),
        writer_(options),
        text_(options, &writer_),
        braille_(options, &writer_),
        fitted_(options, &writer_) {}
  // The renderers write through this view's own writer: one view for one terminal.
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  // The bytes that take the terminal (of `size`) over before anything is drawn (or asked): the
  // alternate screen, so that the shell's lines stay as they are, and a cursor that shows on the
  // machine's black. Empty once sent, until the terminal is handed back.
  std::string enter(TermSize size);

  // How the graphics screen is shown from now on (braille until this is called). The cell size
  // serves when the window does not tell its size in pixels (0: not known); the image stays
  // within limit_width x limit_height (0: no limit told).
  void set_protocol(GraphicsProtocol protocol, int cell_width = 0, int cell_height = 0,
                    int limit_width = 0, int limit_height = 0);
  GraphicsProtocol protocol() const;

  // The bytes that bring a terminal of `size` up to date with the machine; empty when nothing
  // changed. While the machine shows its cursor (a line is typed) the terminal's stands where
  // typing goes: on the cell over the machine's cursor in image mode, after the typed word in
  // braille to the cells' shape; else the terminal shows none.
  std::string frame(const Machine& m, TermSize size);

  // Forgets what the terminal shows: the next frame draws everything.
  void invalidate();

  // The bytes that hand the terminal back: an image taken off, the main screen back with the
  // shell's lines, and below them the last screen in characters, in the terminal's own colours
  // where the machine's are its usual white on black, so that it stays above the shell's prompt.
  std::string leave(const Machine& m);
  // The same bytes without forgetting what the terminal shows: what to send should the program
  // be cut short before the next frame.
  std::string leave_bytes(const Machine& m);
  // The bytes that give the terminal back its modes and its main screen, without a last screen
  // (nothing drawn yet, or the start-up query asked on the alternate screen).
  std::string hand_back_bytes() const { return writer_.leave_bytes(); }

 private:
  // Which renderer drew the terminal last.
  enum class Shown { kText, kBraille, kFitted, kImage };

  // The last screen as lines of the main screen, the cursor ending below them.
  std::string last_screen(const Machine& m);

  std::optional<ImageGeometry> geometry(TermSize size) const;
  // The cells' width and height in pixels: the window's, else those told; none when not known.
  std::optional<std::pair<double, double>> cell_shape(TermSize size) const;
  // Takes off what the renderer shown until now left, into the writer's frame.
  void switch_to(Shown next);
  std::string image_frame(const Machine& m, const ImageGeometry& g);

  RenderOptions options_;
  TerminalWriter writer_;  // the one writer of the terminal, for every renderer
  TerminalScreen text_;    // the text screen, and the graphics screen in braille at 80 x 25
  BrailleView braille_;    // the graphics screen in braille on a larger window
  FittedChart fitted_;     // the graphics screen in braille on a smaller window
  Shown shown_ = Shown::kText;
  std::optional<ImageScreen> image_;
  int cell_width_ = 0;
  int cell_height_ = 0;
  int limit_width_ = 0;
  int limit_height_ = 0;
  TermSize size_;  // the window at the last frame
};

}  // namespace basrt
