// Sessions as the terminal front-end sees them, step by step: what each step changes on the machine
// and the window it is drawn in. Text screens with colours, typing through column 80, scrolling
// and rubbing out; a chart drawn a piece at a time and a question typed under it; the same on a
// window without bce, without colours, smaller than the screen, four times as large and as kitty
// or sixel images, and windows resized between steps. Only the machine and the front-end's view
// are used, so that the renderer of any version can be driven through them alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/frontend/terminal/terminal_graphics.h"
#include "common/frontend/terminal/terminal_view.h"
#include "common/graphics.h"
#include "common/model/machine.h"
#include "tests/support/screen_fixtures.h"

namespace session_traces {

struct Step {
  basrt::TermSize size;
  std::function<void(basrt::Machine&)> change;
};

struct Trace {
  std::string name;
  basrt::RenderOptions options;
  basrt::GraphicsProtocol protocol = basrt::GraphicsProtocol::kBraille;
  std::vector<Step> steps;
};

namespace detail {

using basrt::Machine;
using screen_fixtures::write_text;

inline void colours(Machine& m, int fg, int bg) {
  m.fg = fg;
  m.bg = bg;
}

// A line input: the question, then what is typed a key at a time, the cursor after it; past
// column 80 the typing goes on in the row below, the cursor waiting to wrap after column 80.
inline std::vector<std::function<void(Machine&)>> question(int row, const std::string& asked,
                                                           const std::string& typed) {
  const auto cursor_after = [row](size_t typed_up_to) {
    const int at = static_cast<int>(typed_up_to);
    if (at > 0 && at % basrt::kCols == 0)
      return basrt::Cursor{row + at / basrt::kCols - 1, 80, true};
    return basrt::Cursor{row + at / basrt::kCols, at % basrt::kCols + 1, false};
  };
  std::vector<std::function<void(Machine&)>> out;
  out.push_back([=](Machine& m) {
    write_text(m, row, 1, asked);
    m.cursor = cursor_after(asked.size());
    m.cursor_shown = true;
  });
  for (size_t i = 0; i < typed.size(); ++i) {
    out.push_back([=](Machine& m) {
      const int at = static_cast<int>(asked.size() + i);
      write_text(m, row + at / basrt::kCols, at % basrt::kCols + 1, typed.substr(i, 1));
      m.cursor = cursor_after(asked.size() + i + 1);
    });
  }
  return out;
}

inline std::vector<std::function<void(Machine&)>> text_session() {
  std::vector<std::function<void(Machine&)>> s;
  s.push_back([](Machine& m) {
    basrt::clear_screen(m);
    colours(m, 15, 1);
    write_text(m, 1, 1, std::string(80, ' '));
    write_text(m, 1, 30, "IMPEDANCE MATCHING");
    colours(m, 7, 0);
    write_text(m, 3, 1, " 1 SERIES L");
    write_text(m, 4, 1, " 2 SERIES C");
    write_text(m, 5, 1, " 3 SHUNT L");
    colours(m, 14 + 16, 0);  // blinking yellow
    write_text(m, 7, 1, "CHOOSE 1-3");
    colours(m, 7, 0);
    m.cursor_shown = false;
  });
  for (auto& f : question(9, "LOAD RESISTANCE (OHMS)? ", "50.5")) s.push_back(f);
  s.push_back([](Machine& m) {  // rubbed out
    write_text(m, 9, 28, " ");
    m.cursor = basrt::Cursor{9, 28, false};
  });
  for (auto& f : question(10, std::string(76, '.') + "? ", "12345")) s.push_back(f);
  s.push_back([](Machine& m) {  // the answer's table, a row in other colours
    colours(m, 0, 7);
    write_text(m, 12, 5, " F (MHZ)   X (OHMS)  ");
    colours(m, 2, 0);
    write_text(m, 13, 5, "  14.2      -23.1");
    write_text(m, 14, 5, "  21.0       17.9");
    colours(m, 7, 0);
    write_text(m, 20, 60, "\x01\x7f\xb0 CONTROL");
    m.cursor_shown = false;
  });
  s.push_back([](Machine& m) {
    for (int i = 0; i < 5; ++i) basrt::scroll_up(m);
  });
  for (auto& f : question(24, "ANOTHER (Y/N)? ", "Y")) s.push_back(f);
  s.push_back([](Machine& m) {
    basrt::clear_screen(m);
    write_text(m, 1, 1, "DONE");
    m.cursor_shown = false;
  });
  return s;
}

inline void chart_axes(Machine& m) {
  basrt::enter_graphics_mode(m);
  basrt::draw_circle(m, 320, 100, 217);
  basrt::draw_line(m, 103, 100, 537, 100);
}

inline std::vector<std::function<void(Machine&)>> chart_session() {
  std::vector<std::function<void(Machine&)>> s;
  s.push_back([](Machine& m) {
    basrt::enter_graphics_mode(m);
    write_text(m, 1, 1, "SMITH CHART");
    m.cursor_shown = false;
  });
  s.push_back(chart_axes);
  s.push_back([](Machine& m) {
    basrt::draw_circle(m, 429, 100, 109);
    basrt::draw_arc(m, 537, 10, 217, 3.141593L, 3.141593L * 1.45L);
    write_text(m, 14, 31, ".5");
    write_text(m, 14, 41, "1");
  });
  s.push_back([](Machine& m) {
    basrt::draw_point(m, 363, 64);
    basrt::draw_commands(m, "U2D4U2R4L8R4E1G2E1H1F2H1");
  });
  for (auto& f : question(21, "VSWR CIRCLE? ", "2.5")) s.push_back(f);
  s.push_back([](Machine& m) {
    basrt::draw_circle(m, 320, 100, 72.33L);
    m.cursor_shown = false;
  });
  for (auto& f : question(25, "AGAIN? ", "N")) s.push_back(f);
  s.push_back([](Machine& m) {
    basrt::leave_graphics_mode(m);
    write_text(m, 1, 1, "BACK TO TEXT");
    m.cursor_shown = false;
  });
  s.push_back([](Machine& m) {
    chart_axes(m);
    write_text(m, 1, 1, "AGAIN");
  });
  return s;
}

inline std::vector<Step> in_window(const std::vector<std::function<void(Machine&)>>& changes,
                                   basrt::TermSize size) {
  std::vector<Step> steps;
  for (const auto& c : changes) steps.push_back(Step{size, c});
  return steps;
}

}  // namespace detail

inline std::vector<Trace> all() {
  using basrt::GraphicsProtocol;
  using basrt::TermSize;
  using detail::chart_session;
  using detail::in_window;
  using detail::text_session;
  basrt::RenderOptions colour;
  basrt::RenderOptions no_bce;
  no_bce.erase_in_pen = false;
  basrt::RenderOptions plain;
  plain.colour = false;
  plain.unicode = false;
  std::vector<Trace> out;
  out.push_back({"text screen", colour, GraphicsProtocol::kBraille, in_window(text_session(), {})});
  out.push_back({"text screen without bce",
                 no_bce,
                 GraphicsProtocol::kBraille,
                 in_window(text_session(), {30, 100})});
  out.push_back({"text screen without colours",
                 plain,
                 GraphicsProtocol::kBraille,
                 in_window(text_session(), {})});
  out.push_back({"text screen in a small window",
                 colour,
                 GraphicsProtocol::kBraille,
                 in_window(text_session(), {20, 60})});
  out.push_back(
      {"braille chart", colour, GraphicsProtocol::kBraille, in_window(chart_session(), {})});
  out.push_back({"braille chart without bce",
                 no_bce,
                 GraphicsProtocol::kBraille,
                 in_window(chart_session(), {24, 80})});
  out.push_back({"braille chart to the cells' shape",
                 colour,
                 GraphicsProtocol::kBraille,
                 in_window(chart_session(), {25, 80, 800, 500})});
  out.push_back({"braille chart at 160 x 50",
                 colour,
                 GraphicsProtocol::kBraille,
                 in_window(chart_session(), {50, 170})});
  out.push_back({"braille chart in a small window",
                 colour,
                 GraphicsProtocol::kBraille,
                 in_window(chart_session(), {20, 71, 710, 400})});
  out.push_back({"kitty chart",
                 colour,
                 GraphicsProtocol::kKitty,
                 in_window(chart_session(), {25, 80, 800, 500})});
  out.push_back({"sixel chart",
                 colour,
                 GraphicsProtocol::kSixel,
                 in_window(chart_session(), {25, 80, 800, 500})});
  // Resized between steps: larger, smaller than the screen, tiny, and back.
  Trace resized{"resized windows", colour, GraphicsProtocol::kBraille, {}};
  const TermSize sizes[] = {{25, 80}, {30, 120}, {20, 60}, {3, 15}, {25, 80}, {50, 160}};
  const auto text = text_session();
  const auto chart = chart_session();
  for (size_t i = 0; i < text.size(); ++i) {
    resized.steps.push_back({sizes[i / 3 % std::size(sizes)], text[i]});
  }
  for (size_t i = 0; i < chart.size(); ++i) {
    resized.steps.push_back({sizes[(i + 2) / 2 % std::size(sizes)], chart[i]});
  }
  out.push_back(resized);
  return out;
}

}  // namespace session_traces
