// The one writer of the terminal: every renderer (the text screen, the braille views, the image)
// hands its changes to the terminal through it, and it alone knows what the terminal is in: where
// its cursor stands (or that this is not known), whether the cursor shows, the pen (colours and
// blink) the next glyph takes, and whether the program has the terminal at all (the alternate
// screen taken, then handed back). The renderers only work out what changed; they ask the writer
// to move, set the pen, put glyphs and erase, and it sends the least bytes for each: the cheapest
// cursor move among CUP, CHA, VPA, CUU, CUD, CUF, CUB, CR, LF, BS and the unchanged cells before
// the target written again, and no SGR that changes nothing.
//
// A frame: the changes go into the writer's body, then finish() frames them. A few bytes (a typed
// key, a rubbed-out character) go as they are, the terminal taking them in one read: the cursor is
// hidden first only when it is to be hidden. More go in one synchronized update with the cursor
// hidden while they are drawn, so that neither a half-drawn screen nor a cursor running over it
// ever shows. Pure: the caller writes the bytes.
//
// Like the machine, the terminal holds a pending wrap after writing its last column; the writer
// keeps track of it, so that an echo at column 80 and the character after it cost one byte each.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace basrt {

struct RenderOptions {
  bool colour = true;        // colours as SGR codes; false: the terminal's own colours throughout
  bool unicode = true;       // control pictures and braille; false: ASCII stand-ins only
  bool synchronized = true;  // wrap frames that move the cursor in CSI ? 2026 h / l
  // The terminal erases in the pen's background colour (terminfo's bce). Without it (tmux's own
  // terminal type) an erase leaves the terminal's default background, which may be white: the
  // machine's black blanks are then written as blanks instead.
  bool erase_in_pen = true;
  // The program runs on the terminal's alternate screen, the shell's lines kept on the main one.
  // False for GNU screen, whose alternate screen is off unless its user turns it on: the shell's
  // lines are scrolled up into its history instead, and the last screen is drawn from the top.
  bool alternate_screen = true;
};

// The background of a cell that the terminal erased without bce: its own default, no colour of
// the machine's.
inline constexpr uint8_t kTerminalBackground = 16;

// What one terminal cell shows: a glyph and its colours (0..15) and blink.
struct ShownCell {
  char32_t glyph = U' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  bool operator==(const ShownCell&) const = default;
};

// The UTF-8 bytes of one glyph.
void append_utf8(std::string& out, char32_t glyph);

// A glyph that every terminal draws one column wide; after any other the cursor's column is
// taken as unknown (a terminal may draw an ambiguous-width glyph two columns wide).
bool surely_narrow(char32_t glyph);

class TerminalWriter {
 public:
  explicit TerminalWriter(RenderOptions options = {}) : options_(options) {}

  const RenderOptions& options() const { return options_; }

  // What terminal cell (row, col) shows, for the moves that write unchanged cells again; false
  // where it is not known.
  using Behind = std::function<bool(int row, int col, ShownCell& shown)>;

  // The window's size in cells: a glyph in its last column leaves the cursor waiting to wrap.
  void set_size(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
  }

  // Taking the terminal over and handing it back. enter(): the bytes that take it over (the
  // alternate screen, or the shell's lines scrolled away above `rows` new ones, and a cursor
  // that shows on the machine's black); empty once sent, until it is handed back.
  std::string enter(int rows);
  bool entered() const { return entered_; }
  // The bytes that hand the terminal back, ending any frame a cut-short write left open: the
  // attributes and the main screen as they were, the cursor shown. Nothing is forgotten (for the
  // last resort, should the program be cut short before the next frame).
  std::string leave_bytes() const;
  // The terminal was handed back: its cursor shows, where and with what pen is not known.
  void left();

  // Forgets where the cursor stands and the pen (the window was resized, the program resumed).
  void forget() {
    cursor_ = Spot{};
    pen_ = Pen{};
  }
  // Forgets whether the cursor shows too.
  void forget_all() {
    forget();
    shown_ = hidden_ = false;
  }

  // The changes of a frame, appended to its body.

  // To terminal cell (row, col) the cheapest way; `behind` tells the cells that may be written
  // again on the way.
  void move(int row, int col, const Behind& behind = {});
  // The pen for `cell`: a blank shows only its background, so keeps whatever foreground and
  // blink the pen has. Nothing without colours but blink.
  void pen(const ShownCell& cell);
  // `cell` at terminal cell (row, col), its pen set after the move: after a pending wrap at the
  // row above's end the glyph goes there as it is.
  void put(int row, int col, const ShownCell& cell, const Behind& behind = {});
  // The screen erased in the machine's black with foreground `fg` (SGR 0, CUP, ED), the cursor
  // at the top left.
  void clear(uint8_t fg);
  // SGR 0: the terminal's own colours (which, with colours, no pen of the machine's is).
  void reset_pen();
  // Bytes that neither move the cursor nor change the pen (ED, EL, ECH; a kitty image placed
  // with C=1).
  void raw(std::string_view bytes) { body_ += bytes; }
  // Bytes that leave the cursor where it is not followed (text of unknown width, a sixel image),
  // or the pen so.
  void raw_moved(std::string_view bytes) {
    body_ += bytes;
    cursor_.known = false;
  }
  void lose_pen() { pen_ = Pen{}; }
  // Bytes that leave the cursor at (row, col) and the pen not known (an erase in colours of the
  // terminal's own).
  void raw_at(std::string_view bytes, int row, int col) {
    body_ += bytes;
    cursor_ = Spot{row, col, true, false};
    pen_ = Pen{};
  }
  // Hides the cursor at once, when it may show.
  void hide();
  // The bytes sent so far, unframed (a notice that is no frame of the screen).
  std::string take();
  // True when a frame was begun and never ended (a renderer failed half-way): what the writer
  // holds was never sent, so what it knows of the terminal is not so.
  bool unsent() const { return !body_.empty(); }
  void drop_unsent() {
    body_.clear();
    forget_all();
  }

  // Ends the frame: its body, then with `show` the cursor to (row, col), where typing goes, and
  // shown; else the cursor hidden and not moved. Empty when nothing changed.
  std::string finish(bool show, int row = 1, int col = 1, const Behind& behind = {});

 private:
  struct Pen {
    uint8_t fg = 7;
    uint8_t bg = 0;
    bool blink = false;
    bool known = false;  // false: the terminal's attributes are not known
  };
  struct Spot {
    int row = 1;
    int col = 1;
    bool known = false;    // false: the terminal's cursor position is not known
    bool pending = false;  // the last column was written: the next glyph wraps first
  };

  // The largest change sent without a frame: a few keys' echo and their cursor moves.
  static constexpr size_t kSmallChange = 64;

  std::string route(int row, int col) const;
  void move_into(std::string& out, int row, int col, const Behind& behind);

  RenderOptions options_;
  int rows_ = 25;
  int cols_ = 80;
  std::string body_;
  Spot cursor_;
  Pen pen_;
  bool shown_ = false;   // the terminal is known to show the cursor
  bool hidden_ = false;  // the terminal is known to hide it (neither: not known)
  bool entered_ = false;
};

}  // namespace basrt
