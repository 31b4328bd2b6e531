// The Smith chart: its drawing at start-up (fixed points, labels as text cells, the two saved
// copies, the notice and the plot style), the plot (point mapping, marker, smooth lines, points
// that fail to map, prompt, pause, key wait, last chart, top strip), the VSWR circle, and the
// accumulation of the last chart across plots, circles and designs in the real dialog.
//
// Expected pixels come from the chart geometry: a reflection coefficient G lies at
// (320 + 217 Re G, 100 - 90 Im G); with z0 = 50 a load of 50 + j50 has G = 0.2 + j0.4, so its
// marker stands on (363.4, 64) -> (363, 64).
#include "zdesign/chart/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/devices/screen_text.h"
#include "common/frontend/scripted.h"
#include "common/graphics.h"
#include "common/printer.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"
#include "tests/zdesign/dialog_fixture.h"
#include "zdesign/startup.h"

namespace {

using Pixel = std::pair<int, int>;  // x, y
using Pixels = std::set<Pixel>;

constexpr int kChartLeft = 80;
constexpr int kChartTop = 9;
constexpr int kChartWidth = 481;
constexpr int kChartHeight = 183;

// --- pixel helpers ----------------------------------------------------------------------------

Pixels lit(const basrt::Bitmap& b) {
  Pixels out;
  for (int y = 0; y < basrt::kHeight; ++y)
    for (int x = 0; x < basrt::kWidth; ++x)
      if (b.at(x, y)) out.insert({x, y});
  return out;
}

Pixels minus(const Pixels& a, const Pixels& b) {
  Pixels out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
  return out;
}

Pixels joined(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The marker "U2D4U2R4L8R4E1G2E1H1F2H1" drawn from (cx, cy): a vertical bar of 5, a horizontal
// bar of 9 and the two short diagonals, 17 pixels, clipped to the screen.
Pixels marker(int cx, int cy) {
  Pixels out;
  for (int k = -2; k <= 2; ++k) out.insert({cx, cy + k});
  for (int k = -4; k <= 4; ++k) out.insert({cx + k, cy});
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) out.insert({cx + sx, cy + sy});
  Pixels on_screen;
  for (const Pixel& p : out)
    if (p.first >= 0 && p.first < basrt::kWidth && p.second >= 0 && p.second < basrt::kHeight)
      on_screen.insert(p);
  return on_screen;
}

Pixels vertical(int x, int y1, int y2) {
  Pixels out;
  for (int y = y1; y <= y2; ++y) out.insert({x, y});
  return out;
}

basrt::Image blank_chart() {
  return basrt::Image::blank(kChartWidth, kChartHeight);
}

// A screen showing only `chart` in the chart area.
basrt::Bitmap screen_with(const basrt::Image& chart) {
  basrt::Bitmap b;
  for (int y = 0; y < chart.height; ++y)
    for (int x = 0; x < chart.width; ++x) b.set(kChartLeft + x, kChartTop + y, chart.at(x, y));
  return b;
}

bool chart_pixel(const basrt::Image& chart, int x, int y) {
  return chart.at(x - kChartLeft, y - kChartTop) != 0;
}

struct Box {
  int left, top, right, bottom;
};

Box bounds(const Pixels& p) {
  Box b{basrt::kWidth, basrt::kHeight, -1, -1};
  for (const auto& [x, y] : p) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

std::vector<const session::Wait*> key_waits(const session::Result& r) {
  std::vector<const session::Wait*> out;
  for (const session::Wait& w : r.waits)
    if (w.kind == basrt::WaitKind::kKey) out.push_back(&w);
  return out;
}

// --- the chart at start-up ---------------------------------------------------------------------

struct ChartRun {
  session::Result result;
  basrt::Image clean_chart;
  basrt::Image last_chart;
  std::string plot_mode;
};

// Draws the chart on a fresh design and answers the plot-style question with `keys`.
ChartRun run_chart(const std::string& keys) {
  ChartRun run;
  run.result = session::run(
      [&run](basrt::Console& con) {
        zdesign::Design d(con);
        zdesign::set_constants(d);
        d.hardware_config = 2;
        zdesign::draw_chart_and_ask_plot_style(d);
        run.clean_chart = d.clean_chart;
        run.last_chart = d.last_chart;
        run.plot_mode = d.plot_mode;
      },
      keys);
  return run;
}

const ChartRun& chart_once() {
  static const ChartRun run = run_chart("D\n");
  return run;
}

TEST(ChartConstruction, SavesTheChartAreaAsCleanAndLastChartAlike) {
  const ChartRun& run = chart_once();
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  EXPECT_EQ(run.clean_chart.width, 481);
  EXPECT_EQ(run.clean_chart.height, 183);
  EXPECT_EQ(run.clean_chart, run.last_chart);
  EXPECT_EQ(run.plot_mode, "D");
}

TEST(ChartConstruction, OuterCircleAxisAndResistanceOneCircleMeetTheirFixedPoints) {
  const basrt::Image& c = chart_once().clean_chart;
  // Outer circle: short-circuit end, open-circuit end, +j z0 and -j z0.
  for (Pixel p : {Pixel{103, 100}, Pixel{537, 100}, Pixel{320, 10}, Pixel{320, 190}})
    EXPECT_TRUE(chart_pixel(c, p.first, p.second)) << p.first << "," << p.second;
  EXPECT_FALSE(chart_pixel(c, 320, 9));
  EXPECT_FALSE(chart_pixel(c, 320, 191));
  // The real axis runs from one end of the outer circle to the other, and no further left.
  for (int x = 103; x <= 537; ++x) EXPECT_TRUE(chart_pixel(c, x, 100)) << "axis at x " << x;
  EXPECT_FALSE(chart_pixel(c, 102, 100));
  // Resistance 1: centre (429,100), radii 109 across and 45 up and down.
  for (Pixel p : {Pixel{320, 100}, Pixel{538, 100}, Pixel{429, 55}, Pixel{429, 145}})
    EXPECT_TRUE(chart_pixel(c, p.first, p.second)) << p.first << "," << p.second;
  EXPECT_FALSE(chart_pixel(c, 429, 54));
  EXPECT_FALSE(chart_pixel(c, 429, 146));
  EXPECT_FALSE(chart_pixel(c, 539, 100));
}

TEST(ChartConstruction, ReactanceArcsEndAtTheirAngles) {
  const basrt::Image& c = chart_once().clean_chart;
  // +-1: centres (537,10) and (537,190), radii 217 / 90, angles pi..1.45 pi and 0.55 pi..pi.
  // +-0.4: centres (537,-125) and (537,325), radii 544 / 227.
  for (Pixel p : {Pixel{503, 99},
                  Pixel{503, 101},
                  Pixel{162, 39},
                  Pixel{327, 84},
                  Pixel{327, 116},
                  Pixel{162, 161}})
    EXPECT_TRUE(chart_pixel(c, p.first, p.second)) << p.first << "," << p.second;
  // The +1 arc stops short of the axis: nothing of it between its end and the open circuit,
  // just above the axis, where the resistance-1 circle does not reach either.
  for (int x = 510; x <= 530; ++x) EXPECT_FALSE(chart_pixel(c, x, 96)) << x;
}

TEST(ChartConstruction, TicksStandFivePixelsHighOnTheAxis) {
  const basrt::Image& c = chart_once().clean_chart;
  for (int x : {175, 248, 392, 465}) {
    for (int y = 98; y <= 102; ++y) EXPECT_TRUE(chart_pixel(c, x, y)) << x << "," << y;
  }
  for (int x : {175, 248}) {
    EXPECT_FALSE(chart_pixel(c, x, 97)) << x;
    EXPECT_FALSE(chart_pixel(c, x, 103)) << x;
  }
  EXPECT_FALSE(chart_pixel(c, 176, 99));
}

TEST(ChartConstruction, LabelsAreTextCellsOfTheChart) {
  basrt::Machine m;
  basrt::enter_graphics_mode(m);
  const basrt::Image& c = chart_once().clean_chart;
  basrt::put_image(m, kChartLeft, kChartTop, c);
  struct Label {
    int row, col;
    const char* text;
  };
  for (const Label& l : {Label{13, 12, "0"},
                         Label{13, 70, "o"},
                         Label{5, 18, ".4"},
                         Label{22, 18, "-.4"},
                         Label{14, 22, ".2"},
                         Label{14, 31, ".5"},
                         Label{14, 41, "1"},
                         Label{14, 50, "2"},
                         Label{14, 59, "5"}}) {
    std::string read;
    for (size_t k = 0; l.text[k]; ++k)
      read.push_back(static_cast<char>(basrt::char_at(m, l.row, l.col + static_cast<int>(k))));
    EXPECT_EQ(read, l.text) << "row " << l.row << ", column " << l.col;
  }
  // The two points that join "oo" into an infinity sign.
  EXPECT_TRUE(chart_pixel(c, 550, 100));
  EXPECT_TRUE(chart_pixel(c, 551, 100));
}

TEST(ChartConstruction, NoticeAndPlotStyleQuestionOnAScreenWithoutTheChart) {
  const ChartRun& run = chart_once();
  ASSERT_EQ(run.result.waits.size(), 1u);
  const session::Wait& w = run.result.waits[0];
  EXPECT_TRUE(w.machine.graphics);
  const std::string& s = w.text;
  EXPECT_EQ(session::row(s, 1),
            "TO ENABLE CAPABILITY OF GRAPHICS SCREEN DUMP TO PRINTER (USING THE");
  EXPECT_EQ(session::row(s, 2),
            "<PRINT SCREEN> KEY FROM THE KEYBOARD), YOU MUST RUN THE APPROPRIATE");
  EXPECT_EQ(session::row(s, 3),
            "HI-RES SCREEN DUMP UTILITY FILE FOR YOUR HARDWARE AT THE DOS LEVEL");
  EXPECT_EQ(session::row(s, 4), "BEFORE ENTERING BASIC AND RUNNING THIS PROGRAM.");
  EXPECT_EQ(session::row(s, 5), "");
  EXPECT_EQ(session::row(s, 6), "");
  EXPECT_EQ(session::row(s, 7), "DO YOU WISH TO PLOT DISCRETE FREQUENCIES?      ( +   +     +)");
  EXPECT_EQ(session::row(s, 8), "");
  EXPECT_EQ(session::row(s, 9), "OR DO YOU DESIRE A SMOOTH GRAPHICS PLOT?       ( +---+-----+)");
  EXPECT_EQ(session::row(s, 10), "");
  EXPECT_EQ(session::row(s, 11), "INPUT D OR S?");
  // The screen was cleared after saving: below the text nothing of the chart is left.
  for (int y = 11 * 8; y < basrt::kHeight; ++y)
    for (int x = 0; x < basrt::kWidth; ++x)
      ASSERT_EQ(w.machine.bitmap.at(x, y), 0) << x << "," << y;
}

TEST(ChartConstruction, PlotStyleTakesOnlyDOrSInEitherCase) {
  const ChartRun run = run_chart("DS\nx\n\ns\n");
  EXPECT_EQ(run.plot_mode, "S");
  ASSERT_EQ(run.result.waits.size(), 4u);
  const std::string& s = run.result.waits[3].text;
  EXPECT_EQ(session::row(s, 11), "INPUT D OR S? DS");
  EXPECT_EQ(session::row(s, 12), "INPUT D OR S? x");
  EXPECT_EQ(session::row(s, 13), "INPUT D OR S?");
  EXPECT_EQ(session::row(s, 14), "INPUT D OR S?");
  EXPECT_EQ(run_chart("d\n").plot_mode, "D");
}

// --- plot on a blank chart ---------------------------------------------------------------------

struct Load {
  float r, x;
};

struct PlotRun {
  session::Result result;
  zdesign::FreqArray plot_dx{}, plot_dy{};
  float vswr_value = 0;
  float vswr_radius = 0;
  basrt::Image last_chart, top_strip;
  std::string next_key;

  const basrt::Bitmap& at_key() const { return key_waits(result).at(0)->machine.bitmap; }
};

using Setup = std::function<void(zdesign::Design&)>;
using Operation = std::function<void(zdesign::Design&)>;

// A graphics-mode design with z0 = 50 and both charts blank (unless `setup` says otherwise),
// then `operation`; `keys` feed the key wait (and the VSWR question).
PlotRun run_on_blank(const Setup& setup, const Operation& operation, const std::string& keys) {
  PlotRun run;
  run.result = session::run(
      [&](basrt::Console& con) {
        zdesign::Design d(con);
        zdesign::set_constants(d);
        d.hardware_config = 2;
        d.z0 = 50;
        d.plot_mode = "D";
        d.iteration_choice = 5;
        con.graphics().enter_mode();
        d.clean_chart = blank_chart();
        d.last_chart = blank_chart();
        setup(d);
        operation(d);
        run.plot_dx = d.plot_dx;
        run.plot_dy = d.plot_dy;
        run.vswr_value = d.vswr_value;
        run.vswr_radius = d.vswr_radius;
        run.last_chart = d.last_chart;
        run.top_strip = d.top_strip;
        run.next_key = con.key_poll();
      },
      keys);
  return run;
}

PlotRun plot_loads(const std::vector<Load>& loads, const std::string& mode = "D") {
  return run_on_blank(
      [&](zdesign::Design& d) {
        d.plot_mode = mode;
        d.freq_count = static_cast<float>(loads.size());
        for (size_t i = 0; i < loads.size(); ++i) {
          d.r_new[i + 1] = loads[i].r;
          d.x_new[i + 1] = loads[i].x;
        }
      },
      zdesign::plot_impedances,
      "k");
}

struct MarkerCase {
  Load load;
  int cx, cy;
};

TEST(Plot, MarkerStandsOnThePixelOfTheReflectionCoefficient) {
  const MarkerCase cases[] = {
      {{50, 0}, 320, 100},   // matched: the centre
      {{0, 0}, 103, 100},    // short circuit: left end of the axis
      {{0, 50}, 320, 10},    // +j z0: top of the outer circle
      {{50, 50}, 363, 64},   // G = 0.2 + j0.4: 363.4 and 64
      {{150, 0}, 428, 100},  // G = 0.5: 428.5 goes to the even 428
      {{-5, 0}, 55, 100},    // negative resistance: outside the outer circle, G = -11/9
  };
  for (const MarkerCase& c : cases) {
    const PlotRun run = plot_loads({c.load});
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    EXPECT_EQ(lit(run.at_key()), marker(c.cx, c.cy)) << c.load.r << " + j" << c.load.x;
  }
}

TEST(Plot, MappingStoresDenomThenTheOffsetsAsSingles) {
  // denom = 5 z0^2 = 12500 exactly.
  const PlotRun run = plot_loads({{50, 50}});
  EXPECT_EQ(run.plot_dx[1], 43.4f);
  EXPECT_EQ(run.plot_dy[1], -36.0f);
  // 39.12 + j54.35: denom is 10896.296875 once stored as a single, and both offsets divide by
  // that single (unrounded, they would be 39.51731491 and -44.89139938).
  const PlotRun rounded = plot_loads({{39.12f, 54.35f}});
  EXPECT_EQ(rounded.plot_dx[1], 39.517311096191406f);
  EXPECT_EQ(rounded.plot_dy[1], -44.891395568847656f);
}

TEST(Plot, PointsOffTheScreenAreClipped) {
  // G = -1.5: x = 320 - 325.5 = -5.5 -> -6; the whole marker lies left of the screen.
  const PlotRun run = plot_loads({{-10, 0}});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.plot_dx[1], -325.5f);
  EXPECT_TRUE(lit(run.at_key()).empty());
}

TEST(Plot, DiscreteModeLeavesThePointsUnconnected) {
  const PlotRun run = plot_loads({{0, 50}, {50, 0}, {50, 50}}, "D");
  EXPECT_EQ(lit(run.at_key()), joined(joined(marker(320, 10), marker(320, 100)), marker(363, 64)));
}

TEST(Plot, SmoothModeWithOneFrequencyDrawsNoLine) {
  const PlotRun run = plot_loads({{0, 50}}, "S");
  EXPECT_EQ(lit(run.at_key()), marker(320, 10));
}

TEST(Plot, SmoothModeJoinsThePointsInFrequencyOrder) {
  // (320,10) -> (320,100) -> (363,64); nothing joins the first to the last.
  const PlotRun run = plot_loads({{0, 50}, {50, 0}, {50, 50}}, "S");
  const Pixels shown = lit(run.at_key());
  const Pixels markers = joined(joined(marker(320, 10), marker(320, 100)), marker(363, 64));
  const Pixels first_line = vertical(320, 10, 100);
  for (const Pixel& p : joined(markers, first_line))
    EXPECT_TRUE(shown.count(p)) << p.first << "," << p.second;
  // Everything else lies on the second line, y = 100 - 36 (x - 320) / 43, within a pixel.
  const Pixels rest = minus(shown, joined(markers, first_line));
  for (const auto& [x, y] : rest) {
    EXPECT_GE(x, 320);
    EXPECT_LE(x, 363);
    EXPECT_LE(std::fabs(y - (100 - 36.0 * (x - 320) / 43)), 1.0) << x << "," << y;
  }
  for (int x = 325; x <= 358; ++x) {
    bool column_lit = false;
    for (const auto& [px, py] : rest) column_lit = column_lit || px == x;
    EXPECT_TRUE(column_lit) << "second line missing at x " << x;
  }
}

TEST(Plot, APointThatFailsToMapIsLeftOutWithItsLines) {
  // z0 + R = 0 and X = 0 give a zero denom; R = 3e19 overflows denom as a single.
  for (const Load bad : {Load{-50, 0}, Load{3e19f, 0}}) {
    const PlotRun middle = plot_loads({{0, 50}, bad, {50, 50}}, "S");
    EXPECT_EQ(middle.result.status, 0) << middle.result.errors;
    EXPECT_EQ(lit(middle.at_key()), joined(marker(320, 10), marker(363, 64))) << bad.r;

    const PlotRun first = plot_loads({bad, {0, 50}, {50, 0}}, "S");
    EXPECT_EQ(lit(first.at_key()),
              joined(joined(marker(320, 10), marker(320, 100)), vertical(320, 10, 100)))
        << bad.r;
  }
}

TEST(Plot, ChoiceFourStartsFromTheCleanChartAnyOtherFromTheLastChart) {
  for (float choice : {4.0f, 5.0f, 0.0f, 3.0f}) {
    const PlotRun run = run_on_blank(
        [choice](zdesign::Design& d) {
          d.iteration_choice = choice;
          d.freq_count = 1;
          d.r_new[1] = 50;
          d.x_new[1] = 0;
          d.clean_chart.set(0, 0, 1);                                            // (80,9)
          d.last_chart.set(d.last_chart.width - 1, d.last_chart.height - 1, 1);  // (560,191)
        },
        zdesign::plot_impedances,
        "k");
    const Pixels extra = minus(lit(run.at_key()), marker(320, 100));
    const Pixels expected = choice == 4 ? Pixels{{80, 9}} : Pixels{{560, 191}};
    EXPECT_EQ(extra, expected) << "choice " << choice;
    // What was shown, marker included, is now the last chart.
    const basrt::Image saved = run.last_chart;
    EXPECT_TRUE(chart_pixel(saved, 320, 100));
    EXPECT_EQ(lit(screen_with(saved)), lit(run.at_key()));
  }
}

TEST(Plot, WhatLiesOutsideTheChartAreaIsNotKept) {
  const PlotRun run = plot_loads({{-5, 0}});  // marker around (55,100), left of x 80
  EXPECT_EQ(run.last_chart, blank_chart());
}

TEST(Plot, TakesOneKeyAndPutsTheTopStripBackOnACleanScreen) {
  PlotRun run = run_on_blank(
      [](zdesign::Design& d) {
        d.con.print("ADD SERIES RESISTOR");
        d.con.locate(4, 1);
        d.con.print("ROW FOUR");
        d.con.locate(5, 1);
        d.con.print("ROW FIVE");
        d.con.locate(6, 1);
        d.con.print("ROW SIX");
        d.freq_count = 1;
        d.r_new[1] = 50;
        d.x_new[1] = 50;
      },
      zdesign::plot_impedances,
      "xy");
  // One key wait, which took the first key only.
  EXPECT_EQ(key_waits(run.result).size(), 1u);
  EXPECT_EQ(run.next_key, "y");
  EXPECT_EQ(run.top_strip.width, 640);
  EXPECT_EQ(run.top_strip.height, 36);
  const basrt::Machine& m = run.result.final_machine;
  const std::string s = basrt::screen_text(m);
  EXPECT_EQ(session::row(s, 1), "ADD SERIES RESISTOR");
  EXPECT_EQ(session::row(s, 4), "ROW FOUR");
  EXPECT_EQ(session::row(s, 6), "");
  EXPECT_EQ(m.cursor.row, 1);
  EXPECT_EQ(m.cursor.col, 1);
  // Row 5 keeps only its upper half; from pixel row 36 down the screen is clear.
  bool upper_half = false;
  for (int y = 32; y <= 35; ++y)
    for (int x = 0; x < 64; ++x) upper_half = upper_half || m.bitmap.at(x, y);
  EXPECT_TRUE(upper_half);
  for (int y = 36; y < basrt::kHeight; ++y)
    for (int x = 0; x < basrt::kWidth; ++x) ASSERT_EQ(m.bitmap.at(x, y), 0) << x << "," << y;
}

// A scripted front-end that keeps the screen as it stood at each pause.
class PauseWatcher : public basrt::ScriptedFrontend {
 public:
  using basrt::ScriptedFrontend::ScriptedFrontend;
  basrt::Input pause(const basrt::Machine& m, uint64_t us) override {
    screens.push_back(basrt::screen_text(m));
    lengths.push_back(static_cast<double>(us) / 1e6);
    return basrt::ScriptedFrontend::pause(m, us);
  }
  std::vector<std::string> screens;
  std::vector<double> lengths;
};

class KeyWaitScreen : public basrt::WaitObserver {
 public:
  void on_wait(const basrt::Machine& m, basrt::WaitKind kind) override {
    if (kind == basrt::WaitKind::kKey) screens.push_back(basrt::screen_text(m));
  }
  std::vector<std::string> screens;
};

TEST(Plot, PromptShowsForTwoSecondsAndIsBlankedBeforeTheKeyWait) {
  auto source = basrt::make_string_source("k");
  PauseWatcher frontend(*source, basrt::ScriptedOptions{});
  basrt::MemoryPrinterSink printer;
  KeyWaitScreen waits;
  basrt::Console con(frontend, printer, &waits);
  zdesign::Design d(con);
  zdesign::set_constants(d);
  con.graphics().enter_mode();
  d.clean_chart = d.last_chart = blank_chart();
  d.z0 = 50;
  d.freq_count = 1;
  d.r_new[1] = 50;
  d.plot_mode = "D";
  zdesign::plot_impedances(d);
  ASSERT_EQ(frontend.screens.size(), 1u);
  EXPECT_EQ(frontend.lengths[0], 2.0);
  EXPECT_EQ(session::row(frontend.screens[0], 1),
            "<PRT SCN> FOR SCREEN DUMP TO PRINTER OR ANY KEY TO CONTINUE");
  ASSERT_EQ(waits.screens.size(), 1u);
  EXPECT_EQ(session::row(waits.screens[0], 1), "");
  EXPECT_EQ(con.machine().clock_us, 2000000u);
}

// --- VSWR circle on a blank chart -------------------------------------------------------------

struct VswrCase {
  const char* typed;
  float radius;
  int rx, ry;
};

TEST(VswrCircle, RadiusFromTheStandingWaveRatio) {
  // 217 (S - 1) / (S + 1): 0 (drawn one pixel each way), 217 / 3 = 72.33 (72 across, 30 up and
  // down), 108.5 (108 across, the tie going to the even neighbour; 45 up and down).
  const VswrCase cases[] = {
      {"1", 0.0f, 1, 1}, {"2", 72.33333587646484f, 72, 30}, {"3", 108.5f, 108, 45}};
  for (const VswrCase& c : cases) {
    const PlotRun run = run_on_blank(
        [](zdesign::Design&) {}, zdesign::plot_vswr_circle, std::string(c.typed) + "\nk");
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    EXPECT_EQ(run.vswr_radius, c.radius) << c.typed;
    const Pixels shown = lit(run.at_key());
    const Box b = bounds(shown);
    EXPECT_EQ(b.left, 320 - c.rx) << c.typed;
    EXPECT_EQ(b.right, 320 + c.rx) << c.typed;
    EXPECT_EQ(b.top, 100 - c.ry) << c.typed;
    EXPECT_EQ(b.bottom, 100 + c.ry) << c.typed;
    for (Pixel p : {Pixel{320 - c.rx, 100},
                    Pixel{320 + c.rx, 100},
                    Pixel{320, 100 - c.ry},
                    Pixel{320, 100 + c.ry}})
      EXPECT_TRUE(shown.count(p)) << c.typed << ": " << p.first << "," << p.second;
    // The circle now belongs to the last chart.
    EXPECT_EQ(lit(screen_with(run.last_chart)), shown) << c.typed;
  }
}

TEST(VswrCircle, BlanksTheMenuAndAsksAgainBelowOne) {
  const PlotRun run = run_on_blank(
      [](zdesign::Design& d) {
        for (int r = 18; r <= 23; ++r) {
          d.con.locate(r, 1);
          d.con.print("MENU LINE");
        }
        d.con.locate(23, 30);
      },
      zdesign::plot_vswr_circle,
      "0.5\n1.5\nk");
  EXPECT_EQ(run.vswr_value, 1.5f);
  ASSERT_EQ(run.result.waits.size(), 3u);
  const std::string& first = run.result.waits[0].text;
  for (int r : {18, 19, 20, 22, 23}) EXPECT_EQ(session::row(first, r), "") << "row " << r;
  EXPECT_EQ(session::row(first, 21), "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT?");
  const std::string& second = run.result.waits[1].text;
  EXPECT_EQ(session::row(second, 21), "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT? 0.5");
  EXPECT_EQ(session::row(second, 22), "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT?");
  // The key wait: prompt blanked, only the circle on the screen.
  EXPECT_EQ(run.result.waits[2].kind, basrt::WaitKind::kKey);
  EXPECT_EQ(session::row(run.result.waits[2].text, 1), "");
}

// --- the real dialog --------------------------------------------------------------------------

basrt::Bitmap with(basrt::Bitmap b, const Pixels& extra) {
  for (const auto& [x, y] : extra) b.set(x, y, 1);
  return b;
}

TEST(ChartInTheDialog, LoadPlotLandsOnTheChartAndTheCleanChartEqualsTheLastAtFirst) {
  const dialog::Run run =
      dialog::run_program({"2", "D", "50", "1", "14", "50,50", "Y", "N", "Y", "", "14", "N"});
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  const auto keys = key_waits(run.result);
  ASSERT_EQ(keys.size(), 1u);
  const basrt::Bitmap expected = with(screen_with(chart_once().clean_chart), marker(363, 64));
  EXPECT_EQ(keys[0]->machine.bitmap, expected);
  EXPECT_EQ(session::row(keys[0]->text, 1), "");
  // Two seconds of machine time between the plot question and the key wait.
  const basrt::Machine& before = run.result.waits[8].machine;
  EXPECT_EQ(keys[0]->machine.clock_us - before.clock_us, 2000000u);
}

TEST(ChartInTheDialog, LastChartAccumulatesCirclesPlotsAndDesigns) {
  // A series resistor of 0 leaves the trial at the load 50 + j50. Then: circle 3, plot on the
  // clean chart, circle 2, plot on the last chart, keep; a second design plots its load 0 + j50.
  const dialog::Script script = {"2",    "D", "50", "1", "14", "50,50", "Y",  "N", "N",
                                 "12",   "0", "6",  "3", "",   "4",     "",   "6", "2",
                                 "",     "5", "",   "1", "14", "Y",     "50", "1", "14",
                                 "0,50", "Y", "N",  "Y", "",   "14",    "N"};
  const dialog::Run run = dialog::run_program(script);
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  const auto keys = key_waits(run.result);
  ASSERT_EQ(keys.size(), 5u);
  const basrt::Bitmap clean = screen_with(chart_once().clean_chart);
  const Pixels clean_px = lit(clean);

  // Circle 3 on the last chart, which is still the clean one.
  const Pixels circle3 = minus(lit(keys[0]->machine.bitmap), clean_px);
  EXPECT_TRUE(minus(clean_px, lit(keys[0]->machine.bitmap)).empty());
  const Box b3 = bounds(circle3);
  EXPECT_EQ(b3.left, 212);
  EXPECT_EQ(b3.right, 428);
  EXPECT_EQ(b3.top, 55);
  EXPECT_EQ(b3.bottom, 145);

  // Choice 4 after choice 6: the clean chart and the marker, no circle.
  EXPECT_EQ(keys[1]->machine.bitmap, with(clean, marker(363, 64)));

  // Circle 2 joins the marker on the last chart.
  const Pixels after_clean = lit(keys[1]->machine.bitmap);
  const Pixels circle2 = minus(lit(keys[2]->machine.bitmap), after_clean);
  EXPECT_TRUE(minus(after_clean, lit(keys[2]->machine.bitmap)).empty());
  const Box b2 = bounds(circle2);
  EXPECT_EQ(b2.left, 248);
  EXPECT_EQ(b2.right, 392);
  EXPECT_EQ(b2.top, 70);
  EXPECT_EQ(b2.bottom, 130);

  // Choice 5 keeps everything: the same picture, the marker drawn over itself.
  EXPECT_EQ(keys[3]->machine.bitmap, keys[2]->machine.bitmap);

  // The second design's load goes onto the last chart of the first.
  EXPECT_EQ(keys[4]->machine.bitmap, with(keys[3]->machine.bitmap, marker(320, 10)));
}

TEST(ChartInTheDialog, TableAndMenuComeBackUnderTheRestoredTopStrip) {
  const dialog::Run run = dialog::run_program(
      {"2", "D", "50", "1", "14", "50,50", "Y", "N", "N", "12", "0", "5", "", "3", "14", "N"});
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  // Wait 12 is the key wait of the plot; wait 13 the iteration question after it.
  ASSERT_EQ(run.result.waits[12].kind, basrt::WaitKind::kKey);
  const std::string& s = run.at(13);
  EXPECT_EQ(session::row(s, 1), "ADD SERIES RESISTOR");
  EXPECT_EQ(session::row(s, 2), "WHAT VALUE OF R? 0");
  EXPECT_EQ(session::row(s, 6), "     FREQ (MHZ)        RS (OHMS)       XS (OHMS)");
  EXPECT_EQ(session::row(s, 8), "       14.000          50.000          50.000");
  EXPECT_EQ(session::row(s, 22), "5 --> PLOT ON LAST CHART");
  EXPECT_EQ(session::cells(s, 23, 1, 32), "6 --> PLOT CONSTANT VSWR CIRCLES");
}

TEST(ChartInTheDialog, PrintedReviewIsTheSameWithGraphicsAsWithTextOnly) {
  const dialog::Run text =
      dialog::run_program({"1", "50", "2", "14", "50,-25", "21.5", "100,0", "Y", "Y", "14", "N"});
  const dialog::Run graphics = dialog::run_program(
      {"2", "S", "50", "2", "14", "50,-25", "21.5", "100,0", "Y", "Y", "N", "14", "N"});
  ASSERT_EQ(text.result.status, 0) << text.result.errors;
  ASSERT_EQ(graphics.result.status, 0) << graphics.result.errors;
  const std::vector<std::string> lines = session::printer_lines(text.result.printer);
  ASSERT_EQ(lines.size(), 1u + 9u + 2u);
  EXPECT_EQ(lines[2].substr(0, 43), "     THESE WERE YOUR LOAD IMPEDANCE INPUTS:");
  EXPECT_EQ(graphics.result.printer, text.result.printer);
}

TEST(ChartInTheDialog, PrintedIterationAfterAPlotReadsTheRestoredStripLikeTextOnly) {
  // Series C of 100 pF: 50 - j25 at 14 MHz and 10 + j5 at 28 MHz lose 1 / (2 pi f 100e-6)
  // ohms of reactance, -138.682 and -51.841 (worked with singles, 64-bit evaluation).
  const std::vector<std::string> rows = {
      "ADD SERIES CAPACITOR",
      "WHAT IS VALUE (IN PF)? 100",
      "",
      "",
      "",
      "     FREQ (MHZ)        RS (OHMS)       XS (OHMS)",
      "",
      "       14.000          50.000        -138.682",
      "       28.000          10.000         -51.841",
  };
  std::string copy = "\x1B@\r\n";
  for (std::string r : rows) {
    r.resize(79, ' ');
    copy += r + "\r\n";
  }
  copy += "\r\n\r\n";
  const dialog::Script load = {"50", "2", "14", "50,-25", "28", "10,5", "Y", "N"};
  const dialog::Run text = dialog::run_program(
      dialog::joined(dialog::joined({"1"}, load), {"1", "100", "2", "2", "3", "14", "N"}));
  // With graphics the second copy follows a plot and a VSWR circle, each of which clears the
  // screen and puts the text strip of rows 1 to 4 back as pixels.
  const dialog::Run graphics = dialog::run_program(
      dialog::joined(dialog::joined({"2", "D"}, load),
                     {"N", "1", "100", "2", "5", "", "6", "2", "", "2", "3", "14", "N"}));
  ASSERT_EQ(text.result.status, 0) << text.result.errors;
  ASSERT_EQ(graphics.result.status, 0) << graphics.result.errors;
  EXPECT_EQ(text.result.printer, copy + copy);
  EXPECT_EQ(graphics.result.printer, copy + copy);
}

TEST(ChartInTheDialog, RecordedKeyWaitCarriesTheBitmap) {
  const std::string dir = subprocess::make_temp_dir();
  const subprocess::Outcome out = subprocess::run({ZDESIGN_PROGRAM, "--record", dir + "/rec"},
                                                  "2\nD\n50\n1\n14\n50,50\nY\nN\nY\n\n14\nN\n");
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string pbm = subprocess::read_file(dir + "/rec/000010-key.pbm");
  const std::string header = "P4\n640 200\n";
  ASSERT_EQ(pbm.substr(0, header.size()), header);
  ASSERT_EQ(pbm.size(), header.size() + 640u * 200u / 8u);
  const auto bit = [&](int x, int y) {
    const auto byte =
        static_cast<unsigned char>(pbm[header.size() + static_cast<size_t>(y * 80 + x / 8)]);
    return (byte >> (7 - x % 8)) & 1;
  };
  for (const auto& [x, y] : marker(363, 64)) EXPECT_EQ(bit(x, y), 1) << x << "," << y;
  EXPECT_EQ(session::row(subprocess::read_file(dir + "/rec/000010-key.txt"), 1), "");
}

}  // namespace
