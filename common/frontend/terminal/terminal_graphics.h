// Which way the terminal shows the graphics screen: as an image (the kitty graphics protocol or
// sixel) or as braille characters. Chosen by the user (--graphics, RADIOCALC_GRAPHICS) or found
// out at start-up from the terminal's answers to one short query. Pure: the caller writes the
// query, feeds whatever the terminal sends back and decides when the time limit has passed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace basrt {

// What the user asked for.
enum class GraphicsChoice { kAuto, kKitty, kSixel, kBraille };

// How the graphics screen is shown.
enum class GraphicsProtocol { kBraille, kKitty, kSixel };

// "auto", "kitty", "sixel" or "braille"; nullopt for anything else.
std::optional<GraphicsChoice> parse_graphics_choice(std::string_view text);

// The environment variable that chooses like --graphics (the option wins).
inline constexpr const char* kGraphicsVariable = "RADIOCALC_GRAPHICS";

// How long the first graphics frame waits at most for the answers, counted from the query. A
// terminal answers within milliseconds, over a slow link within a few hundred; a user reaches
// the first graphics screen later than this, so only a terminal that never answers DA1 and a
// replayed session ever wait, and only once.
inline constexpr int kGraphicsAnswerLimitMs = 1000;

// The query: a kitty graphics query action (a one-pixel image that is never stored; left out
// inside a multiplexer, which would take it for something else: tmux makes it the pane's title),
// the cell size in pixels (CSI 16 t), the largest image the terminal takes (xterm's
// CSI ? 2 ; 4 ; 0 S: it drops a sixel image larger than its maxGraphicSize), and the primary
// device attributes (DA1). Every terminal answers DA1, and a terminal that knows the others
// answers them first, so DA1 ends the wait. None of it shows on the screen.
std::string graphics_query(bool inside_multiplexer);

// The cell size taken for an image when neither the window nor the terminal tells it (the
// user chose a protocol): xterm's and most terminals' 10 x 20 font.
inline constexpr int kDefaultCellWidth = 10;
inline constexpr int kDefaultCellHeight = 20;
// A cell size answer past these is no real font and is not taken.
inline constexpr int kLargestCell = 256;

// The terminal's answers to the query. It parses nothing itself: the key decoder, the one reader
// of the bytes the terminal sends, offers it every whole CSI sequence and control string before
// it makes a key of one, and what is taken here is no key.
class TerminalAnswers {
 public:
  // A CSI sequence: its parameter and intermediate bytes and its final byte. True when it is an
  // answer to the query (it is then no key).
  bool take_csi(std::string_view params, char final_byte);
  // A control string (`kind` is the byte after ESC: '_' for APC) without its terminator.
  void take_string(char kind, std::string_view body);

  bool complete() const { return da1_seen_; }     // the DA1 answer came: nothing more will
  bool kitty() const { return kitty_ok_; }        // the kitty query was answered OK
  bool sixel() const { return sixel_; }           // DA1 lists attribute 4
  int cell_width() const { return cell_width_; }  // from CSI 16 t; 0 when not answered
  int cell_height() const { return cell_height_; }
  // The largest image the terminal takes, in pixels (CSI ? 2 ; 0 ; width ; height S); 0 when
  // not answered.
  int image_width_limit() const { return limit_width_; }
  int image_height_limit() const { return limit_height_; }

 private:
  bool da1_seen_ = false;
  bool kitty_ok_ = false;
  bool sixel_ = false;
  int cell_width_ = 0;
  int cell_height_ = 0;
  int limit_width_ = 0;
  int limit_height_ = 0;
};

// The protocol for `choice`. With kAuto: kitty when its query was answered OK (not inside tmux,
// which does not pass kitty images on), else sixel when DA1 lists it (inside tmux DA1 is tmux's
// own answer, so sixel only when tmux passes it through), else braille. An explicit choice is
// taken unless the terminal has said it lacks the protocol (kitty inside tmux or unanswered once
// DA1 came; sixel missing from DA1): then braille, and `why_not` (when given) says why.
GraphicsProtocol choose_protocol(GraphicsChoice choice, const TerminalAnswers& answers,
                                 bool inside_tmux, std::string* why_not = nullptr);

// True when the environment says the program runs inside tmux.
bool inside_tmux();

}  // namespace basrt
