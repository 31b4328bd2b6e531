// The C++ half of the page: at every wait the screen is handed to the page's script, which draws
// what changed; a key wait then sleeps (asyncify unwinds the program's stack back to the page)
// until the page has keys, so an idle page runs no code at all.
#include "common/frontend/web/page_frontend.h"

#include <emscripten.h>

#include "common/model/font.h"

// clang-format off
EM_JS(int, radiocalc_in_page, (), {
  return typeof window !== "undefined" && typeof document !== "undefined" ? 1 : 0;
});

// Hands the screen to the page: the cells (code, fg, bg per cell), the bitmap (a byte a pixel),
// the mode and the cursor. The page copies what it draws.
EM_JS(void, radiocalc_show, (const void* cells, const void* bitmap, int graphics, int row, int col),
      { Module.radiocalc.show(cells, bitmap, graphics, row, col); });

// Sleeps until the page has keys or `ms` milliseconds have passed (ms < 0: no limit); returns
// the number of keys waiting.
EM_JS(int, radiocalc_wait, (int ms), {
  return Asyncify.handleSleep(function(wake) { Module.radiocalc.wait(ms, wake); });
});

// The next key the page holds, or -1 when it holds none; -2 once the page has ended the input.
EM_JS(int, radiocalc_take_key, (), { return Module.radiocalc.takeKey(); });

EM_JS(void, radiocalc_finish, (int status), { Module.radiocalc.finish(status); });

EM_JS(void, radiocalc_font, (const void* glyphs, int count), {
  Module.radiocalc.font(glyphs, count);
});
// clang-format on

namespace basrt::web {

namespace {

class PageFrontend : public Frontend {
 public:
  PageFrontend() {
    // The glyphs of codes 32..126, eight rows of eight pixels each (bit 7 the leftmost).
    static unsigned char glyphs[95 * 8];
    for (int code = 32; code <= 126; ++code) {
      const Glyph& g = glyph_for(code);
      for (int row = 0; row < 8; ++row) glyphs[(code - 32) * 8 + row] = g[static_cast<size_t>(row)];
    }
    radiocalc_font(glyphs, 95);
  }

  Input await_keys(const Machine& m) override {
    show(m);
    Input in = take();
    while (in.keys.empty() && !in.ended) {
      radiocalc_wait(-1);
      in = take();
    }
    return in;
  }

  Input poll_keys(const Machine& m) override {
    show(m);
    return take();
  }

  Input pause(const Machine& m, uint64_t us) override {
    show(m);
    const auto ms = static_cast<int>(std::min<uint64_t>(us / 1000, 1000u * 3600));
    if (ms > 0) radiocalc_wait(-ms - 1);  // a plain timed sleep: keys typed meanwhile wait
    return take();
  }

  void finish(const Machine& m, int status) override {
    show(m);
    radiocalc_finish(status);
  }

 private:
  static void show(const Machine& m) {
    radiocalc_show(
        m.cells.data(), m.bitmap.px.data(), m.graphics ? 1 : 0, m.cursor.row, m.cursor.col);
  }

  static Input take() {
    Input in;
    for (;;) {
      const int key = radiocalc_take_key();
      if (key == -1) break;
      if (key == -2) {
        in.ended = true;
        break;
      }
      in.keys.push_back(key);
    }
    return in;
  }
};

}  // namespace

bool in_page() {
  return radiocalc_in_page() != 0;
}

std::unique_ptr<Frontend> make_page_frontend() {
  return std::make_unique<PageFrontend>();
}

}  // namespace basrt::web
