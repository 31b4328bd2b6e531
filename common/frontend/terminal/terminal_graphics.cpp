// The start-up query and the reading of its answers.
//
// Answers as terminals send them:
//   kitty graphics:  ESC _ G i=31 ; OK ESC \      (or an error text instead of OK)
//   cell size:       ESC [ 6 ; height ; width t
//   DA1:             ESC [ ? 63 ; 1 ; 2 ; 4 ; ... c   (4: sixel graphics)
#include "common/frontend/terminal/terminal_graphics.h"

#include <cstdlib>
#include <vector>

namespace basrt {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kKittyId = "i=31";  // the id of our query image
constexpr size_t kLongestAnswer = 512;         // past this, a held prefix is no answer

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

std::string graphics_query() {
  // a=q: query only; t=d, f=24, s=v=1: one RGB pixel sent directly (three zero bytes).
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c";
}

void TerminalAnswers::feed(std::string_view bytes) {
  std::string data = partial_;
  data.append(bytes);
  partial_.clear();
  size_t i = 0;
  while (i < data.size()) {
    const size_t esc = data.find(kEsc, i);
    if (esc == std::string::npos || esc + 1 >= data.size()) {
      if (esc != std::string::npos) partial_ = data.substr(esc);
      return;
    }
    const char kind = data[esc + 1];
    if (kind == '_') {
      const size_t end = data.find("\x1b\\", esc + 2);
      if (end == std::string::npos) {
        if (data.size() - esc < kLongestAnswer) partial_ = data.substr(esc);
        return;
      }
      take_control_string(std::string_view(data).substr(esc + 2, end - esc - 2));
      i = end + 2;
    } else if (kind == '[') {
      size_t j = esc + 2;
      while (j < data.size() && static_cast<unsigned char>(data[j]) >= 0x20 &&
             static_cast<unsigned char>(data[j]) <= 0x3f) {
        ++j;
      }
      if (j >= data.size()) {
        if (data.size() - esc < kLongestAnswer) partial_ = data.substr(esc);
        return;
      }
      take_csi(std::string_view(data).substr(esc + 2, j - esc - 2), data[j]);
      i = j + 1;
    } else {
      i = esc + 1;
    }
  }
}

void TerminalAnswers::take_control_string(std::string_view body) {
  if (body.empty() || body[0] != 'G') return;
  const size_t semi = body.find(';');
  const std::string_view keys =
      body.substr(1, semi == std::string_view::npos ? body.npos : semi - 1);
  if (keys.find(kKittyId) == std::string_view::npos || semi == std::string_view::npos) return;
  if (body.substr(semi + 1) == "OK") kitty_ok_ = true;
}

void TerminalAnswers::take_csi(std::string_view params, char final_byte) {
  if (final_byte == 'c' && !params.empty() && params[0] == '?') {
    da1_seen_ = true;
    const std::vector<int> attributes = numbers(params.substr(1));
    // The first number is the terminal's class, the rest its features.
    for (size_t k = 1; k < attributes.size(); ++k) sixel_ = sixel_ || attributes[k] == 4;
  } else if (final_byte == 't') {
    const std::vector<int> n = numbers(params);
    if (n.size() == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0) {
      cell_height_ = n[1];
      cell_width_ = n[2];
    }
  }
}

GraphicsProtocol choose_protocol(GraphicsChoice choice, const TerminalAnswers& answers, bool tmux) {
  switch (choice) {
    case GraphicsChoice::kKitty:
      return GraphicsProtocol::kKitty;
    case GraphicsChoice::kSixel:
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
