// Cursor visibility and the synchronized-update frame, for every renderer alike.
#include "common/frontend/terminal/cursor_frame.h"

namespace basrt {

// Chooses bare bytes or a full frame by the size of `body` alone, then records the cursor state
// that lets the next call skip needless escapes.
std::string CursorFrame::wrap(std::string_view body, std::string_view move, bool show,
                              bool synchronized) {
  std::string out;
  if (body.size() <= kSmallChange) {
    if (!show && !hidden_) out += "\x1b[?25l";
    out += body;
    out += move;
    if (show && !shown_) out += "\x1b[?25h";
  } else {
    if (synchronized) out += "\x1b[?2026h";
    if (!hidden_) out += "\x1b[?25l";
    out += body;
    out += move;
    // Not tested against shown_, which still describes the cursor as it was before this frame hid
    // it.
    if (show) out += "\x1b[?25h";
    if (synchronized) out += "\x1b[?2026l";
  }
  known(show);
  return out;
}

}  // namespace basrt
