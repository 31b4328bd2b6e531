// The peer's side: one ncurses SCREEN on a temporary file, every cell handed over as a wide
// character with its colour pair, and the file read back after each update.
#include "bench/curses_peer.h"

#include <ncursesw/curses.h>  // last: its macros (move, erase, clear...) would shadow our names
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

namespace {

// One colour pair for every foreground and background of the 16 colours and the default (-1).
int pair_of(int fg, int bg) {
  return 1 + (fg + 1) * 17 + (bg + 1);
}

constexpr int kWhite = 7;
constexpr int kBlack = 0;

}  // namespace

struct CursesPeer::Impl {
  int rows = 0;
  int cols = 0;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  off_t read_to = 0;             // the file's bytes counted so far
  std::vector<vt::Cell> handed;  // what ncurses was last given, blanks' foregrounds settled
  int cursor_visible = 1;

  std::string new_bytes() {
    std::fflush(out);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::pread(fileno(out), buffer, sizeof buffer, read_to)) > 0;) {
      bytes.append(buffer, static_cast<size_t>(n));
      read_to += n;
    }
    return bytes;
  }

  // A blank shows only its background, and the model keeps whatever foreground the erase or the
  // pen left there. ncurses, which compares colour pairs, is given the foreground the blank had
  // before when it was already a blank of this background, else its left neighbour's: so it is
  // never made to redraw or recolour for what nobody sees.
  vt::Cell settled(const vt::Model& state, int row, int col) {
    vt::Cell cell = state.at(row, col);
    if (cell.glyph != U' ') return cell;
    const vt::Cell& before = handed[static_cast<size_t>((row - 1) * cols + col - 1)];
    if (before.glyph == U' ' && before.bg == cell.bg) {
      cell.fg = before.fg;
      cell.blink = before.blink;
    } else if (col > 1) {
      const vt::Cell& left = handed[static_cast<size_t>((row - 1) * cols + col - 2)];
      cell.fg = left.fg;
      cell.blink = left.blink;
    } else {
      cell.fg = kWhite;
      cell.blink = false;
    }
    return cell;
  }
};

CursesPeer::CursesPeer(int rows, int cols) : impl_(std::make_unique<Impl>()) {
  Impl& p = *impl_;
  p.rows = rows;
  p.cols = cols;
  p.handed.assign(static_cast<size_t>(rows * cols), vt::Cell{U' ', kWhite, kBlack, false});
  // ncursesw writes UTF-8 only under a UTF-8 locale; the size comes from the environment, as
  // the output is no terminal.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  ::setenv("LINES", std::to_string(rows).c_str(), 1);
  ::setenv("COLUMNS", std::to_string(cols).c_str(), 1);
  p.out = std::tmpfile();
  p.in = std::fopen("/dev/null", "r");
  if (p.out == nullptr || p.in == nullptr) {
    error_ = "no temporary file for ncurses' output";
    return;
  }
  p.screen = newterm("xterm-256color", p.out, p.in);
  if (p.screen == nullptr) {
    error_ = "ncurses knows no terminal xterm-256color";
    return;
  }
  set_term(p.screen);
  nonl();  // LF may move the cursor down: the terminal's output processing is off, as for us
  start_color();
  use_default_colors();
  for (int fg = -1; fg < 16; ++fg) {
    for (int bg = -1; bg < 16; ++bg) init_extended_pair(pair_of(fg, bg), fg, bg);
  }
  // The screen's own blank is the machine's white on black, so a clear leaves black cells.
  cchar_t blank;
  const wchar_t space[2] = {L' ', 0};
  const int pair = pair_of(kWhite, kBlack);
  setcchar(&blank, space, A_NORMAL, 0, &pair);
  wbkgrndset(stdscr, &blank);
  // ncurses writes nothing before its first update, which sets the terminal up (alternate
  // screen, scroll region, modes) and clears it: that is its first frame's, as our first frame
  // holds saving the shell's lines and our clear.
  p.new_bytes();
}

CursesPeer::~CursesPeer() {
  Impl& p = *impl_;
  if (p.screen != nullptr) {
    set_term(p.screen);
    endwin();
    delscreen(p.screen);
  }
  if (p.out != nullptr) std::fclose(p.out);
  if (p.in != nullptr) std::fclose(p.in);
}

std::string CursesPeer::draw(const vt::Model& state) {
  Impl& p = *impl_;
  if (p.screen == nullptr) return {};
  set_term(p.screen);
  std::vector<cchar_t> line(static_cast<size_t>(p.cols));
  for (int row = 1; row <= p.rows; ++row) {
    for (int col = 1; col <= p.cols; ++col) {
      const vt::Cell cell = p.settled(state, row, col);
      p.handed[static_cast<size_t>((row - 1) * p.cols + col - 1)] = cell;
      const wchar_t glyph[2] = {static_cast<wchar_t>(cell.glyph), 0};
      const int pair = pair_of(cell.fg, cell.bg);
      setcchar(
          &line[static_cast<size_t>(col - 1)], glyph, cell.blink ? A_BLINK : A_NORMAL, 0, &pair);
    }
    mvwadd_wchnstr(stdscr, row - 1, 0, line.data(), p.cols);
  }
  const int visible = state.cursor_visible() ? 1 : 0;
  if (visible != p.cursor_visible) curs_set(visible);
  p.cursor_visible = visible;
  wmove(stdscr, state.cursor_row() - 1, state.cursor_col() - 1);
  wnoutrefresh(stdscr);
  doupdate();
  return p.new_bytes();
}

}  // namespace bench
