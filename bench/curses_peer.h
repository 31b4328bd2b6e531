// ncurses as the yardstick of the renderer's bytes: it is handed the same successive terminal
// states our frames produced (glyphs, colours, blink, cursor) and draws them with its own
// optimiser for xterm-256color, into a file, so that its bytes for each screen change can be
// counted. Only the benchmarks link ncurses; the programs never do.
#pragma once

#include <memory>
#include <string>

#include "tests/support/vt_model.h"

namespace bench {

class CursesPeer {
 public:
  // An 80 x 25 screen of TERM xterm-256color with the 16 colours and the terminal's default
  // colours available, its blank white on black; nothing written yet.
  CursesPeer(int rows = 25, int cols = 80);
  ~CursesPeer();
  CursesPeer(const CursesPeer&) = delete;
  CursesPeer& operator=(const CursesPeer&) = delete;

  // Why ncurses could not start (no terminfo entry for xterm-256color, say); empty when it did.
  const std::string& error() const { return error_; }

  // The bytes ncurses writes to bring its screen to `state`: one doupdate, with the cursor
  // visibility changed first when it differs. The first call's bytes hold ncurses' setting up
  // of the terminal and its clear.
  std::string draw(const vt::Model& state);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace bench
