// The start-up query and the reading of its answers.
//
// Answers as terminals send them:
//   kitty graphics:  ESC _ G i=31 ; OK ESC \      (or an error text instead of OK)
//   cell size:       ESC [ 6 ; height ; width t
//   image limit:     ESC [ ? 2 ; 0 ; width ; height S   (xterm: its maxGraphicSize)
//   DA1:             ESC [ ? 63 ; 1 ; 2 ; 4 ; ... c   (4: sixel graphics)
#include "common/frontend/terminal/terminal_graphics.h"

#include <cstdlib>
#include <vector>

namespace basrt {

namespace {

constexpr std::string_view kKittyId = "i=31";  // the id of our query image

std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  int n = 0;
  bool any = false;
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      any = true;
      if (n > 100000) n = 100000;
    } else if (c == ';') {
      out.push_back(any ? n : 0);
      n = 0;
      any = false;
    }
  }
  out.push_back(any ? n : 0);
  return out;
}

}  // namespace

std::optional<GraphicsChoice> parse_graphics_choice(std::string_view text) {
  if (text == "auto") return GraphicsChoice::kAuto;
  if (text == "kitty") return GraphicsChoice::kKitty;
  if (text == "sixel") return GraphicsChoice::kSixel;
  if (text == "braille") return GraphicsChoice::kBraille;
  return std::nullopt;
}

std::string graphics_query(bool inside_multiplexer) {
  // a=q: query only; t=d, f=24, s=v=1: one RGB pixel sent directly (three zero bytes).
  std::string query = inside_multiplexer ? "" : "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  // 2 ; 4 ; 0: of the sixel graphics' geometry, read the largest the terminal allows (2 ; 1 would
  // read the current one, which xterm keeps at the window's size when it started).
  return query + "\x1b[16t\x1b[?2;4;0S\x1b[c";
}

void TerminalAnswers::take_string(char kind, std::string_view body) {
  if (kind != '_' || body.empty() || body[0] != 'G') return;
  const size_t semi = body.find(';');
  const std::string_view keys =
      body.substr(1, semi == std::string_view::npos ? body.npos : semi - 1);
  if (keys.find(kKittyId) == std::string_view::npos || semi == std::string_view::npos) return;
  if (body.substr(semi + 1) == "OK") kitty_ok_ = true;
}

bool TerminalAnswers::take_csi(std::string_view params, char final_byte) {
  if (final_byte == 'c' && !params.empty() && params[0] == '?') {
    da1_seen_ = true;
    const std::vector<int> attributes = numbers(params.substr(1));
    // The first number is the terminal's class, the rest its features.
    for (size_t k = 1; k < attributes.size(); ++k) sixel_ = sixel_ || attributes[k] == 4;
    return true;
  }
  if (final_byte == 't' && !params.empty() && params[0] == '6') {
    const std::vector<int> n = numbers(params);
    if (n.size() == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0 && n[1] <= kLargestCell &&
        n[2] <= kLargestCell) {
      cell_height_ = n[1];
      cell_width_ = n[2];
    }
    return true;
  }
  if (final_byte == 'S' && !params.empty() && params[0] == '?') {
    // Item 2 (sixel geometry), status 0 (success), then width and height.
    const std::vector<int> n = numbers(params.substr(1));
    if (n.size() == 4 && n[0] == 2 && n[1] == 0 && n[2] > 0 && n[3] > 0) {
      limit_width_ = n[2];
      limit_height_ = n[3];
    }
    return true;
  }
  return false;
}

GraphicsProtocol choose_protocol(GraphicsChoice choice, const TerminalAnswers& answers, bool tmux,
                                 std::string* why_not) {
  const auto instead = [why_not](const char* reason) {
    if (why_not) *why_not = reason;
    return GraphicsProtocol::kBraille;
  };
  switch (choice) {
    case GraphicsChoice::kKitty:
      if (tmux)
        return instead("--graphics kitty: tmux does not pass kitty images on; braille instead");
      if (answers.complete() && !answers.kitty()) {
        return instead(
            "--graphics kitty: the terminal did not answer the kitty graphics query; braille "
            "instead");
      }
      return GraphicsProtocol::kKitty;
    case GraphicsChoice::kSixel:
      if (answers.complete() && !answers.sixel()) {
        return instead(
            "--graphics sixel: the terminal does not list sixel in its attributes; braille "
            "instead");
      }
      return GraphicsProtocol::kSixel;
    case GraphicsChoice::kBraille:
      return GraphicsProtocol::kBraille;
    case GraphicsChoice::kAuto:
      break;
  }
  if (answers.kitty() && !tmux) return GraphicsProtocol::kKitty;
  if (answers.sixel()) return GraphicsProtocol::kSixel;
  return GraphicsProtocol::kBraille;
}

bool inside_tmux() {
  const char* tmux = std::getenv("TMUX");
  return tmux != nullptr && *tmux != '\0';
}

}  // namespace basrt
