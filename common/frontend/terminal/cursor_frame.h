// The one way the terminal renderers (the text screen, the braille views) hand their changes to
// the terminal: what the terminal is known to do with its cursor, and the frame around a change.
// A few bytes (a typed key, a rubbed-out character) go as they are, the terminal taking them in
// one read: the cursor is hidden first only when it is to be hidden. More go in one synchronized
// update with the cursor hidden while they are drawn, so that neither a half-drawn screen nor a
// cursor running over it ever shows. Pure: the caller writes the bytes.
#pragma once

#include <string>
#include <string_view>

namespace basrt {

class CursorFrame {
 public:
  // The bytes for `body` (the changed cells) followed by `move` (the cursor to where typing
  // goes), the cursor shown after them when `show`. `synchronized`: larger frames are wrapped
  // in CSI ? 2026 h / l.
  std::string wrap(std::string_view body, std::string_view move, bool show, bool synchronized);

  // The terminal's cursor is not known to be shown or hidden (the screen was taken over anew).
  void forget() { shown_ = hidden_ = false; }
  // The terminal is known to show it (handed back to the shell) or hide it (a notice).
  void known(bool shown) {
    shown_ = shown;
    hidden_ = !shown;
  }
  bool shown() const { return shown_; }

 private:
  // The largest change sent without a frame: a few keys' echo and their cursor moves.
  static constexpr size_t kSmallChange = 64;

  bool shown_ = false;   // the terminal is known to show the cursor
  bool hidden_ = false;  // the terminal is known to hide it (neither: not known)
};

}  // namespace basrt
