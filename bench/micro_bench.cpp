// Micro-benchmarks of what one answer costs inside the programs: the two number formats, reading
// the items of a typed line, a whole zdesign section over ten frequencies, drawing the Smith
// chart, one plot, the terminal frames for a one-character and a full-screen change (text and
// chart screens), and a line printed to a PDF early and late in a long document. Keys come from a
// front-end that types the same answers round after round and lets pauses pass at once, so only the
// computation and the screen work are timed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/devices/pdf_printer.h"
#include "common/frontend/terminal/terminal_screen.h"
#include "common/frontend/terminal/terminal_view.h"
#include "common/graphics.h"
#include "common/line_items.h"
#include "common/model/font.h"
#include "common/model/machine.h"
#include "common/number_format.h"
#include "common/printer.h"
#include "tests/support/console_seam.h"
#include "zdesign/chart/chart.h"
#include "zdesign/design.h"
#include "zdesign/sections.h"
#include "zdesign/startup.h"

namespace {

// Types `answers` (LF ends a line) over and over; pauses take no time.
class LoopKeys : public basrt::Frontend {
 public:
  explicit LoopKeys(std::string answers) : answers_(std::move(answers)) {}
  basrt::Input await_keys(const basrt::Machine&) override { return {{next()}, false}; }
  basrt::Input poll_keys(const basrt::Machine&) override { return {{next()}, false}; }
  basrt::Input pause(const basrt::Machine&, uint64_t) override { return {}; }
  void finish(const basrt::Machine&, int) override {}

 private:
  int next() {
    const auto c = static_cast<unsigned char>(answers_[pos_]);
    pos_ = (pos_ + 1) % answers_.size();
    return c == '\n' ? int{basrt::kKeyEnter} : int{c};
  }
  std::string answers_;
  size_t pos_ = 0;
};

// A console, its front-end and a design of ten frequencies from 140 to 149 MHz around 50 ohms.
struct Bench {
  explicit Bench(std::string answers) : keys(std::move(answers)), con(keys, printer), d(con) {
    zdesign::set_constants(d);
    d.z0 = 50;
    d.freq_count = 10;
    for (int i = 1; i <= 10; ++i) {
      d.freq_mhz[i] = static_cast<float>(139 + i);
      d.r_cur[i] = static_cast<float>(20 + 7 * i);
      d.x_cur[i] = static_cast<float>(-40 + 9 * i);
      d.r_new[i] = d.r_cur[i];
      d.x_new[i] = d.x_cur[i];
    }
  }
  LoopKeys keys;
  basrt::MemoryPrinterSink printer;
  basrt::Console con;
  zdesign::Design d;
};

// --- number formats and line items ---------------------------------------------------------

const float kValues[] = {14.2f, 100.0f, -0.5f, 1.5e20f, 3.14159265f, 145.0f, -35.97619f, 0.0f};

void BM_FreeFormat(benchmark::State& state) {
  for (auto _ : state) {
    for (const float v : kValues) benchmark::DoNotOptimize(basrt::format_free(v));
  }
  state.SetItemsProcessed(state.iterations() * std::size(kValues));
}
BENCHMARK(BM_FreeFormat);

void BM_PatternFormat(benchmark::State& state) {
  static const char* const kPatterns[] = {"#####.###", "###,###,###", "  ##.## DB", "###.#"};
  for (auto _ : state) {
    for (const char* p : kPatterns) {
      for (const float v : kValues) benchmark::DoNotOptimize(basrt::format_pattern(p, v));
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kPatterns) * std::size(kValues));
}
BENCHMARK(BM_PatternFormat);

void BM_LineItems(benchmark::State& state) {
  for (auto _ : state) {
    basrt::LineItems load("50,-25");
    benchmark::DoNotOptimize(load.next_number());
    benchmark::DoNotOptimize(load.next_number());
    basrt::LineItems mixed("  145.000, \"TEST LINK\", 3E2 ,D");
    benchmark::DoNotOptimize(mixed.next_number());
    benchmark::DoNotOptimize(mixed.next_text());
    benchmark::DoNotOptimize(mixed.next_number());
    benchmark::DoNotOptimize(mixed.next_text());
  }
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_LineItems);

// --- the text screen -------------------------------------------------------------------------

// A clear of the text screen, which every section and menu starts with; and a scroll.
void BM_ClearTextScreen(benchmark::State& state) {
  basrt::Machine m;
  m.bg = 1;
  for (auto _ : state) {
    basrt::clear_screen(m);
    benchmark::DoNotOptimize(m.cells);
  }
}
BENCHMARK(BM_ClearTextScreen);

void BM_ScrollTextScreen(benchmark::State& state) {
  basrt::Machine m;
  for (auto _ : state) {
    basrt::scroll_up(m);
    benchmark::DoNotOptimize(m.cells);
  }
}
BENCHMARK(BM_ScrollTextScreen);

// --- zdesign: a section, the chart, a plot ---------------------------------------------------

// Section choice -> the answers to its questions.
std::string section_answers(int choice) {
  switch (choice) {
    case 1:
      return "100\n";  // series C
    case 4:
      return "47\n0.25\n";  // series tuned, parallel L-C
    case 5:
      return "75\n0.66\n12.5\n";  // series transmission line
    case 10:
      return "O\n50\n0.8\n9\n";  // shunt stub, open
    default:
      return "1\n";
  }
}

void BM_SectionTenFrequencies(benchmark::State& state) {
  const int choice = static_cast<int>(state.range(0));
  Bench b(section_answers(choice));
  for (auto _ : state) {
    zdesign::run_section(b.d, choice);
    benchmark::DoNotOptimize(b.d.r_new);
  }
}
BENCHMARK(BM_SectionTenFrequencies)->Arg(1)->Arg(4)->Arg(5)->Arg(10);

void BM_DrawChart(benchmark::State& state) {
  Bench b("S\n");
  b.d.hardware_config = 2;
  for (auto _ : state) {
    zdesign::draw_chart_and_ask_plot_style(b.d);
    benchmark::DoNotOptimize(b.d.clean_chart);
  }
}
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMicrosecond);

void BM_Plot(benchmark::State& state) {
  Bench b("S\n ");
  b.d.hardware_config = 2;
  zdesign::draw_chart_and_ask_plot_style(b.d);
  b.d.iteration_choice = static_cast<float>(state.range(0));  // 4 clean chart, 5 last chart
  b.d.plot_mode = std::string(1, state.range(1) != 0 ? 'S' : 'D');
  for (auto _ : state) {
    zdesign::plot_impedances(b.d);
    benchmark::DoNotOptimize(b.d.last_chart);
  }
}
BENCHMARK(BM_Plot)->Args({4, 0})->Args({4, 1})->Args({5, 1})->Unit(benchmark::kMicrosecond);

// --- terminal frames -------------------------------------------------------------------------

void fill_text(basrt::Machine& m, char first) {
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 79; ++col) {
      m.cell(row, col).code = static_cast<uint8_t>(' ' + 1 + (first + row * 3 + col) % 94);
    }
  }
}

// A key echoed: the character under the cursor changes and the cursor moves on by one.
void BM_FrameOneCharacter(benchmark::State& state) {
  basrt::Machine m;
  fill_text(m, 'A');
  basrt::TerminalScreen screen;
  const basrt::TermSize size{25, 80};
  m.cursor = basrt::Cursor{24, 1, false};
  benchmark::DoNotOptimize(screen.frame(m, size));
  size_t bytes = 0;
  for (auto _ : state) {
    const int col = m.cursor.col;
    m.cell(24, col).code = m.cell(24, col).code == 'x' ? 'y' : 'x';
    m.cursor.col = col % 79 + 1;
    bytes += screen.frame(m, size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameOneCharacter);

// Every cell of rows 1 to 24 changes; and the same screen drawn anew after a resize (the
// terminal's screen cleared first). On a terminal that erases in the pen's colour (0) and on one
// that does not (1: tmux, where every blank is written).
basrt::RenderOptions bench_render(int64_t arg) {
  basrt::RenderOptions options;
  options.erase_in_pen = arg == 0;
  return options;
}

void BM_FrameFullScreen(benchmark::State& state) {
  basrt::Machine a;
  basrt::Machine b;
  fill_text(a, 'A');
  fill_text(b, 'Q');
  basrt::TerminalScreen screen(bench_render(state.range(0)));
  const basrt::TermSize size{25, 80};
  size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    bytes += screen.frame(flip ? a : b, size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameFullScreen)->Arg(0)->Arg(1);

void BM_FrameRedraw(benchmark::State& state) {
  basrt::Machine m;
  fill_text(m, 'A');
  for (int row = 12; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) m.cell(row, col).code = ' ';
  }
  basrt::TerminalScreen screen(bench_render(state.range(0)));
  const basrt::TermSize size{25, 80};
  size_t bytes = 0;
  for (auto _ : state) {
    screen.invalidate();
    bytes += screen.frame(m, size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameRedraw)->Arg(0)->Arg(1);

// The chart on the graphics screen: a frame where nothing changed (what every wait costs), and
// one where one text cell changed (a key echoed under the chart).
void BM_FrameChart(benchmark::State& state) {
  Bench b("S\n");
  b.d.hardware_config = 2;
  zdesign::draw_chart_and_ask_plot_style(b.d);
  basrt::Machine& m = basrt::ConsoleSeam::machine(b.con);
  basrt::TerminalScreen screen;
  const basrt::TermSize size{25, 80};
  benchmark::DoNotOptimize(screen.frame(m, size));
  const bool change = state.range(0) != 0;
  size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    if (change) {
      flip = !flip;
      basrt::write_cell(m, 24, 40, flip ? 'x' : 'y');
    }
    bytes += screen.frame(m, size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameChart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The chart as an image (0 braille at 80 x 25, 1 kitty, 2 sixel, 3 braille at 160 x 50) in a
// window of 10 x 20-pixel cells: the whole chart drawn afresh, and a key echoed on the VSWR
// prompt under it. The bytes are the README's bytes per full chart and per echoed key.
basrt::GraphicsProtocol bench_protocol(int64_t arg) {
  return arg == 1   ? basrt::GraphicsProtocol::kKitty
         : arg == 2 ? basrt::GraphicsProtocol::kSixel
                    : basrt::GraphicsProtocol::kBraille;
}

basrt::GraphicsProtocol bench_image_protocol(int64_t arg) {
  return arg == 4   ? basrt::GraphicsProtocol::kSixel
         : arg == 5 ? basrt::GraphicsProtocol::kKitty
                    : bench_protocol(arg);
}

// 4 and 5: sixel and kitty in a window of 160 x 50 cells of 10 x 20 pixels (a 1280 x 960 image).
basrt::TermSize bench_window(int64_t arg) {
  return arg >= 3 ? basrt::TermSize{50, 160, 1600, 1000} : basrt::TermSize{25, 80, 800, 500};
}

// The chart screen as a plot leaves it, with the VSWR question on row 21.
void show_chart(Bench& b) {
  b.d.hardware_config = 2;
  zdesign::draw_chart_and_ask_plot_style(b.d);
  basrt::Machine& m = basrt::ConsoleSeam::machine(b.con);
  basrt::clear_graphics(m);
  basrt::put_image(m, 80, 9, b.d.clean_chart);
  const std::string prompt = "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT? ";
  for (size_t i = 0; i < prompt.size(); ++i) {
    basrt::write_cell(m, 21, static_cast<int>(i) + 1, static_cast<uint8_t>(prompt[i]));
  }
  m.cursor = basrt::Cursor{21, static_cast<int>(prompt.size()) + 1, false};
  m.cursor_shown = true;  // the question waits for its line
}

void BM_ImageChart(benchmark::State& state) {
  Bench b("S\n");
  show_chart(b);
  basrt::TerminalView view;
  view.set_protocol(bench_image_protocol(state.range(0)));
  const basrt::TermSize size = bench_window(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    view.invalidate();
    bytes += view.frame(b.con.machine(), size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ImageChart)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ImageKey(benchmark::State& state) {
  Bench b("S\n");
  show_chart(b);
  basrt::Machine& m = basrt::ConsoleSeam::machine(b.con);
  basrt::TerminalView view;
  view.set_protocol(bench_image_protocol(state.range(0)));
  const basrt::TermSize size = bench_window(state.range(0));
  benchmark::DoNotOptimize(view.frame(m, size));
  size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    basrt::write_cell(m, 21, 48, flip ? '2' : '3');
    m.cursor = basrt::Cursor{21, 49, false};
    bytes += view.frame(m, size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ImageKey)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A text screen in graphics mode, as zdesign's menus are: its lines written on the bitmap.
void show_menu(basrt::Machine& m) {
  basrt::clear_graphics(m);
  for (int row = 2; row <= 22; row += 2) {
    const std::string line =
        "  " + std::to_string(row / 2) + "  MATCHING SECTION, SERIES L SHUNT C";
    for (size_t i = 0; i < line.size(); ++i) {
      basrt::write_cell(m, row, static_cast<int>(i) + 1, static_cast<uint8_t>(line[i]));
    }
  }
  m.cursor = basrt::Cursor{24, 1, false};
}

// From the chart to a text screen in graphics mode (0 braille, 1 kitty, 2 sixel): the frame
// that takes the chart off and shows the text screen; and (arg 9) that text screen drawn as
// text on a terminal that shows nothing yet, the bound this change is to keep within.
void BM_ImageToText(benchmark::State& state) {
  Bench b("S\n");
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    show_chart(b);
    basrt::Machine& m = basrt::ConsoleSeam::machine(b.con);
    basrt::TerminalView view;
    view.set_protocol(bench_image_protocol(state.range(0)));
    const basrt::TermSize size = bench_window(0);
    if (state.range(0) != 9) benchmark::DoNotOptimize(view.frame(m, size));
    show_menu(m);
    state.ResumeTiming();
    bytes += view.frame(m, size).size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ImageToText)->Arg(0)->Arg(1)->Arg(2)->Arg(9)->Unit(benchmark::kMicrosecond);

// Where a chart frame's time goes: what the terminal shows for each of the 2000 cells, and the
// character recognition alone.
void BM_ChartCells(benchmark::State& state) {
  Bench b("S\n");
  b.d.hardware_config = 2;
  zdesign::draw_chart_and_ask_plot_style(b.d);
  const basrt::Machine& m = basrt::ConsoleSeam::machine(b.con);
  const bool recognise_only = state.range(0) != 0;
  for (auto _ : state) {
    for (int row = 1; row <= basrt::kRows; ++row) {
      for (int col = 1; col <= basrt::kCols; ++col) {
        if (recognise_only) {
          benchmark::DoNotOptimize(basrt::recognise_cell(m.bitmap, row, col));
        } else {
          benchmark::DoNotOptimize(basrt::shown_cell(m, row, col, true));
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * basrt::kRows * basrt::kCols);
}
BENCHMARK(BM_ChartCells)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The least a graphics frame must do to find the cells whose pixels changed: compare the bitmap
// with a copy of the one last shown, 64 packed pixels (eight cells of a pixel row) at a time.
void BM_ChartChangedCellScan(benchmark::State& state) {
  Bench b("S\n");
  b.d.hardware_config = 2;
  zdesign::draw_chart_and_ask_plot_style(b.d);
  const std::vector<uint8_t>& bits = b.con.machine().bitmap.bits;
  const std::vector<uint8_t> shown = bits;
  for (auto _ : state) {
    int changed = 0;
    for (size_t at = 0; at < bits.size(); at += 8) {
      changed += std::memcmp(&bits[at], &shown[at], 8) != 0;
    }
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(BM_ChartChangedCellScan)->Unit(benchmark::kMicrosecond);

// One 79-column line added to a PDF that already holds `state.range(0)` pages: the incremental
// update keeps the cost of a line the same however long the document is.
void BM_PdfPrintLine(benchmark::State& state) {
  std::string dir = "/tmp/radiocalc-bench-XXXXXX";
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string path = dir + "/long.pdf";
  {
    auto printer = basrt::make_pdf_printer(path, basrt::Paper::a4);
    const std::string line =
        "      100.000          25.000          -5.915" + std::string(34, '.') + "\r\n";
    for (int64_t i = 0; i < state.range(0) * 66; ++i) printer->write(line);
    for (auto _ : state) benchmark::DoNotOptimize(printer->write(line));
  }
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}
BENCHMARK(BM_PdfPrintLine)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
