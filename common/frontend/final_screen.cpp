// The last screen as text, for every front-end without a display.
#include "common/frontend/final_screen.h"

#include <ostream>

#include "common/devices/screen_text.h"

namespace basrt {

void write_final_screen(std::ostream& out, const Machine& m) {
  out << screen_text(m);
  out.flush();
}

}  // namespace basrt
