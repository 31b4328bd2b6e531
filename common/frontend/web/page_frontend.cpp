// The C++ half of the page: at every wait the screen is handed to the page's script, which draws
// what changed; a key wait then sleeps (asyncify unwinds the program's stack back to the page)
// until the page has keys, so an idle page runs no code at all.
#include "common/frontend/web/page_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "common/devices/screen_text.h"
#include "common/model/font.h"

// clang-format off
// True when the page has given the module its handlers: on the page's thread or in the worker
// of a session with a large load.
EM_JS(int, radiocalc_in_page, (), {
  return typeof Module.radiocalc === "object" && Module.radiocalc.show ? 1 : 0;
});

// Hands the screen to the page: the cells (code, fg, bg per cell), the bitmap (eight pixels a
// byte, the leftmost in the top bit), the mode, the cursor (where, and whether a line is being
// typed there) and the screen as text (the rows --record writes). The page copies what it draws.
EM_JS(void, radiocalc_show, (const void* cells, const void* bitmap, int graphics, int row, int col,
                             int cursor_shown, const char* text, int text_length), {
  Module.radiocalc.show(cells, bitmap, graphics, row, col, cursor_shown !== 0,
                        UTF8ToString(text, text_length));
});

// Sleeps until the page has keys (ms == -1) or for a pause of -ms - 1 milliseconds, in which keys
// typed meanwhile wait; returns the number of keys waiting.
EM_JS(int, radiocalc_wait, (int ms), {
  return Asyncify.handleSleep(function(wake) { Module.radiocalc.wait(ms, wake); });
});

// The next key the page holds, or -1 when it holds none; -2 once the page has ended the input.
EM_JS(int, radiocalc_take_key, (), { return Module.radiocalc.takeKey(); });

EM_JS(void, radiocalc_finish, (int status), { Module.radiocalc.finish(status); });

// The glyphs of codes 32..126 (eight bytes each, bit 7 the leftmost pixel), the key code of the
// print-screen key and the machine's measures: text rows and columns, bitmap width and height,
// and the most characters a typed line takes.
EM_JS(void, radiocalc_start, (const void* glyphs, int count, int print_key, int rows, int cols,
                              int width, int height, int line_length), {
  Module.radiocalc.start(glyphs, count, print_key,
                         {rows, cols, width, height, lineLength: line_length});
});

// Words the program says before its first screen (the notes on the load file).
EM_JS(void, radiocalc_said, (const char* text, int length), {
  Module.radiocalc.said(UTF8ToString(text, length));
});

// Bytes the printer printed (a whole line, or the rest at the end).
EM_JS(void, radiocalc_printed, (const char* bytes, int length), {
  Module.radiocalc.printed(HEAPU8.slice(bytes, bytes + length));
});
// A document the program published (the design report, a drawing), as JSON, for its panel.
EM_JS(void, radiocalc_published, (const char* name, const char* text, int length), {
  if (Module.radiocalc.published) Module.radiocalc.published(UTF8ToString(name),
                                                             UTF8ToString(text, length));
});
// clang-format on

namespace basrt::web {

namespace {

class PageFrontend : public Frontend {
 public:
  PageFrontend() {
    static unsigned char glyphs[95 * 8];
    for (int code = 32; code <= 126; ++code) {
      const Glyph& g = glyph_for(code);
      for (int row = 0; row < 8; ++row) glyphs[(code - 32) * 8 + row] = g[static_cast<size_t>(row)];
    }
    radiocalc_start(glyphs, 95, kKeyF12, kRows, kCols, kWidth, kHeight, kLineLength);
  }

  Input await_keys(const Machine& m) override {
    pass_documents(m);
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
    if (ms > 0) radiocalc_wait(-ms - 1);
    return take();
  }

  void finish(const Machine& m, int status) override {
    show(m);
    radiocalc_finish(status);
  }

  bool shows_documents() const override { return true; }

 private:
  // The documents published since the last wait for a key, made and handed to the page's panels:
  // at a wait for the user, not at the pauses of a replay, which passes over them unseen.
  void pass_documents(const Machine& m) {
    if (m.documents_published != documents_published_) {
      for (const auto& [name, document] : m.documents) {
        if (document.serial <= documents_published_) continue;
        const std::string text = document.make();
        radiocalc_published(name.c_str(), text.data(), static_cast<int>(text.size()));
      }
      documents_published_ = m.documents_published;
    }
  }

  // The screen's text is made again only when the screen changed: reading characters back from
  // the graphics screen compares every cell with every glyph.
  void show(const Machine& m) {
    if (m.cells != shown_cells_ || m.graphics != shown_graphics_ ||
        (m.graphics && m.bitmap != shown_bitmap_)) {
      shown_cells_ = m.cells;
      shown_graphics_ = m.graphics;
      if (m.graphics) shown_bitmap_ = m.bitmap;
      text_ = screen_text(m);
    }
    radiocalc_show(m.cells.data(),
                   m.bitmap.bits.data(),
                   m.graphics ? 1 : 0,
                   m.cursor.row,
                   m.cursor.col,
                   m.cursor_shown ? 1 : 0,
                   text_.data(),
                   static_cast<int>(text_.size()));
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

  uint64_t documents_published_ = 0;
  decltype(Machine::cells) shown_cells_{};
  bool shown_graphics_ = false;
  Bitmap shown_bitmap_;
  std::string text_ = screen_text(Machine{});
};

class PagePrinterPanel : public PrinterSink {
 public:
  int write(std::string_view bytes) override {
    radiocalc_printed(bytes.data(), static_cast<int>(bytes.size()));
    return 0;
  }
};

}  // namespace

void say(const std::string& text) {
  if (!text.empty()) radiocalc_said(text.data(), static_cast<int>(text.size()));
}

bool in_page() {
  return radiocalc_in_page() != 0;
}

std::unique_ptr<Frontend> make_page_frontend() {
  return std::make_unique<PageFrontend>();
}

std::unique_ptr<PrinterSink> make_page_printer_panel() {
  return std::make_unique<PagePrinterPanel>();
}

}  // namespace basrt::web
