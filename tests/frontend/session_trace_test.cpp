// Whole sessions through the terminal model, a frame at a time: whatever bytes the front-end
// chooses (relative or absolute moves, cells written again, frames), after every frame the
// terminal shows what the machine does: on the text screen the machine's cells in their colours,
// and in every mode what a terminal shows that is drawn anew at that step, with the machine's
// cursor where typing goes, shown only while a line is typed. Images are compared pixel for pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/frontend/terminal/terminal_view.h"
#include "common/model/machine.h"
#include "tests/frontend/image_canvas.h"
#include "tests/support/session_traces.h"
#include "tests/support/vt_model.h"

namespace {

using basrt::Machine;

// The glyph a machine code shows, worked out apart from the renderer.
char32_t expected_glyph(int code, bool unicode) {
  if (code == 0) return U' ';
  if (code >= 32 && code <= 126) return static_cast<char32_t>(code);
  if (!unicode) return U'.';
  if (code < 32) return static_cast<char32_t>(0x2400 + code);
  if (code == 127) return U'\u2421';
  return U'\u00b7';
}

// The model shows the machine's text screen, cell for cell.
void expect_machine_cells(const vt::Model& t, const Machine& m, const basrt::RenderOptions& o) {
  for (int r = 1; r <= std::min(t.rows(), basrt::kRows - 1); ++r) {
    for (int c = 1; c <= basrt::kCols; ++c) {
      const basrt::Cell& cell = m.cell(r, c);
      const vt::Cell& shown = t.at(r, c);
      const char32_t glyph = expected_glyph(cell.code, o.unicode);
      ASSERT_EQ(static_cast<uint32_t>(shown.glyph), static_cast<uint32_t>(glyph))
          << "row " << r << " col " << c;
      if (!o.colour) continue;
      ASSERT_EQ(shown.bg, vt::ansi_colour(cell.bg)) << "row " << r << " col " << c;
      if (glyph != U' ') {
        ASSERT_EQ(shown.fg, vt::ansi_colour(cell.fg & 15)) << "row " << r << " col " << c;
        ASSERT_EQ(shown.blink, cell.fg >= 16) << "row " << r << " col " << c;
      }
    }
  }
}

// Two terminals show the same: every cell's glyph and background, a glyph's foreground and blink,
// and the cursor (its place only where it shows).
void expect_same_screen(const vt::Model& got, const vt::Model& want) {
  ASSERT_EQ(got.rows(), want.rows());
  ASSERT_EQ(got.cols(), want.cols());
  for (int r = 1; r <= want.rows(); ++r) {
    for (int c = 1; c <= want.cols(); ++c) {
      const vt::Cell& g = got.at(r, c);
      const vt::Cell& w = want.at(r, c);
      ASSERT_EQ(static_cast<uint32_t>(g.glyph), static_cast<uint32_t>(w.glyph))
          << "row " << r << " col " << c << ": " << got.row_text(r) << " | " << want.row_text(r);
      ASSERT_EQ(g.bg, w.bg) << "row " << r << " col " << c;
      if (w.glyph != U' ') {
        ASSERT_EQ(g.fg, w.fg) << "row " << r << " col " << c;
        ASSERT_EQ(g.blink, w.blink) << "row " << r << " col " << c;
      }
    }
  }
  ASSERT_EQ(got.cursor_visible(), want.cursor_visible());
  if (want.cursor_visible()) {
    EXPECT_EQ(got.cursor_row(), want.cursor_row());
    EXPECT_EQ(got.cursor_col(), want.cursor_col());
  }
}

// What the model found outside the front-end's vocabulary, less the images' control strings
// (which the canvas paints).
std::vector<std::string> errors(const vt::Model& t) {
  std::vector<std::string> out;
  for (const std::string& e : t.errors()) {
    if (e.rfind("control string ESC _", 0) != 0 && e.rfind("control string ESC P", 0) != 0)
      out.push_back(e);
  }
  return out;
}

bool is_image(const std::string& bytes) {
  return bytes.find("\x1b_Ga=T") != std::string::npos || bytes.find("\x1bP") != std::string::npos;
}

TEST(SessionTraces, AfterEveryFrameTheTerminalShowsTheMachine) {
  for (const session_traces::Trace& trace : session_traces::all()) {
    SCOPED_TRACE(trace.name);
    Machine m;
    basrt::TerminalView view(trace.options);
    const bool images = trace.protocol != basrt::GraphicsProtocol::kBraille;
    if (images) view.set_protocol(trace.protocol);
    const basrt::TermSize first = trace.steps.front().size;
    vt::Model term(first.rows, first.cols);
    term.set_bce(trace.options.erase_in_pen);
    canvas::Canvas pixels(first.cols, first.rows, 10, 20);
    basrt::TermSize size = first;
    size_t bytes = 0;
    for (size_t i = 0; i < trace.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const session_traces::Step& step = trace.steps[i];
      if (!(step.size == size)) {
        term.resize(step.size.rows, step.size.cols);
        size = step.size;
      }
      step.change(m);
      const std::string frame = view.frame(m, size);
      bytes += frame.size();
      term.feed(frame);
      ASSERT_EQ(errors(term), std::vector<std::string>{});
      ASSERT_FALSE(term.in_synchronized_update());
      // The same machine drawn on a terminal of its own at once.
      basrt::TerminalView fresh_view(trace.options);
      if (images) fresh_view.set_protocol(trace.protocol);
      vt::Model fresh(size.rows, size.cols);
      fresh.set_bce(trace.options.erase_in_pen);
      const std::string whole = fresh_view.frame(m, size);
      fresh.feed(whole);
      expect_same_screen(term, fresh);
      // A tiny window shows the notice to enlarge it, and no cursor.
      const bool tiny = size.cols < basrt::kSmallestCols || size.rows < basrt::kSmallestRows;
      ASSERT_EQ(term.cursor_visible(), m.cursor_shown && !tiny);
      const bool full = size.cols >= basrt::kCols && size.rows >= basrt::kRows - 1;
      if (!m.graphics && full) expect_machine_cells(term, m, trace.options);
      if (images) {
        pixels.feed(frame);
        if (is_image(whole)) {
          canvas::Canvas want(size.cols, size.rows, 10, 20);
          want.feed(whole);
          for (int y = 0; y < size.rows * 20; ++y) {
            for (int x = 0; x < size.cols * 10; ++x) {
              ASSERT_EQ(pixels.at(x, y), want.at(x, y)) << "device pixel " << x << "," << y;
            }
          }
        }
      }
    }
    term.feed(view.leave(m));
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_FALSE(term.on_alternate_screen() && trace.options.alternate_screen);
    EXPECT_EQ(errors(term), std::vector<std::string>{});
    RecordProperty(trace.name, static_cast<int>(bytes));
  }
}

}  // namespace
