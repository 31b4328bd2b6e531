// The result drawn on its curve (--plot): the graph that the result screen hands on, against the
// record of the chosen heights and the numbers on the screen; its file, the same for the same
// answers; and the ending when the file cannot be written.
#include "rangecalc/range_plot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rangecalc/path_tables.h"
#include "rangecalc/program.h"
#include "tests/rangecalc/script.h"
#include "tests/support/session.h"

namespace {

using rangecalc_test::Calculation;

struct PlotRun {
  session::Result result;
  std::vector<basrt::Graph> graphs;  // one per result screen
};

// The calculation typed, then `more` at the option menu; every graph kept.
PlotRun run_with_plot(const Calculation& k, const std::string& more = "Q\n") {
  PlotRun run;
  rangecalc::ProgramSettings settings;
  settings.plot_path = "link.svg";
  settings.write_plot = [&run](const basrt::Graph& g) {
    run.graphs.push_back(g);
    return std::string();
  };
  run.result =
      session::run([&settings](basrt::Console& con) { rangecalc::run_program_with(con, settings); },
                   rangecalc_test::start_keys(k) + more);
  return run;
}

const basrt::GraphLine* line_with_legend(const basrt::Graph& g, const std::string& start) {
  for (const auto& line : g.lines) {
    if (line.legend.rfind(start, 0) == 0) return &line;
  }
  return nullptr;
}

// The record's ten fields read here from its digits: (range, loss) of each of its five points.
std::vector<basrt::GraphPoint> record_points(char band, int upper, int lower) {
  const std::string record = rangecalc::path_record(band, upper, lower);
  std::vector<basrt::GraphPoint> points;
  for (size_t k = 0; k < 5; ++k) {
    points.push_back({std::stod(record.substr(6 * k + 3, 3)), std::stod(record.substr(6 * k, 3))});
  }
  return points;
}

// The whole numbers of a screen row, in order.
std::vector<double> numbers_in(const std::string& row) {
  std::vector<double> numbers;
  std::string text = row;
  for (char& c : text) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) c = ' ';
  }
  std::istringstream in(text);
  for (double v = 0; in >> v;) numbers.push_back(v);
  return numbers;
}

// The worked range at 150 MHz (budget 154 dB, 152.42 dB at 125 MHz, 19.31 nautical miles read
// off the curve of 25 ft over 25 ft): the curve is the record's, the level is the adjusted
// budget, and the mark stands where they meet, labelled with the screen's range.
TEST(RangePlot, TheWorkedRangeIsMarkedWhereTheBudgetMeetsTheRecordsCurve) {
  Calculation k;
  k.freq = "150";
  k.sens = "-110";
  k.gain_lower = "3";
  k.gain_upper = "3";
  k.coax = "2";
  const PlotRun run = run_with_plot(k);
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  ASSERT_EQ(run.graphs.size(), 1u);
  const basrt::Graph& g = run.graphs[0];

  const auto* curve = line_with_legend(g, "PATH-LOSS CURVE, 25 FT AND 25 FT");
  ASSERT_NE(curve, nullptr);
  const auto record = record_points('V', 1, 1);
  ASSERT_EQ(curve->points.size(), record.size());
  for (size_t i = 0; i < record.size(); ++i) {
    EXPECT_EQ(curve->points[i].x, record[i].x) << i;
    EXPECT_EQ(curve->points[i].y, record[i].y) << i;
  }
  EXPECT_TRUE(curve->dots);

  const auto* level = line_with_legend(g, "ALLOWABLE PATH LOSS AT 125 MHZ: 152.42 DB");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->points.size(), 2u);
  EXPECT_NEAR(level->points[0].y, 154 - 20 * std::log10(150.0 / 125.0), 1e-4);
  EXPECT_EQ(level->points[0].x, g.x.min);
  EXPECT_EQ(level->points[1].x, g.x.max);

  ASSERT_EQ(g.marks.size(), 1u);
  const basrt::GraphMark& mark = g.marks[0];
  EXPECT_EQ(mark.kind, basrt::MarkKind::kPoint);
  // On the segment from (10 nmi, 140 dB) to (25 nmi, 160 dB) of the record.
  const double b = 154 - 20 * std::log10(150.0 / 125.0);
  EXPECT_NEAR(mark.at.x, 10 + (b - 140) * (25 - 10) / (160 - 140), 1e-4);
  EXPECT_NEAR(mark.at.x, 19.31, 0.005);
  EXPECT_NEAR(mark.at.y, b, 1e-4);

  // The label's numbers are the screen's: 22 statute and 19 nautical miles.
  const std::string screen = rangecalc_test::result_screens(run.result).at(0);
  EXPECT_EQ(session::row(screen, 17), "MAXIMUM EXPECTED RANGE:    22 MILES");
  const double miles = numbers_in(session::row(screen, 17)).at(0);
  const double nmi = numbers_in(session::row(screen, 18)).at(0);
  EXPECT_EQ(mark.label,
            (std::vector<std::string>{"MAXIMUM EXPECTED RANGE:", "22 MILES (19 NAUT MI)"}));
  EXPECT_EQ(numbers_in(mark.label[1]), (std::vector<double>{miles, nmi}));

  // The axes hold the whole curve and the level; statute miles along the top.
  EXPECT_EQ(g.x.min, 0);
  EXPECT_GE(g.x.max, 340);
  EXPECT_LE(g.y.min, 140);
  EXPECT_GE(g.y.max, 225);
  ASSERT_TRUE(g.x_top.has_value());
  EXPECT_EQ(g.x_top->factor, 1.151);
  EXPECT_EQ(g.title.at(0), "VHF PATH LOSS AT 150.000 MHZ, ANTENNAS AT 25 FT AND 25 FT");
  EXPECT_EQ(g.title.at(1), "TEST LINK");
  EXPECT_EQ(g.notes.at(0), "154.00 DB PATH AT 150.000 MHZ, FREE SPACE PATH = 4,720 MILES");
}

// The free-space loss is drawn at the reference frequency, where it meets the adjusted budget at
// the screen's free-space distance (4720 statute miles, 154 dB at 150 MHz).
TEST(RangePlot, FreeSpaceMeetsTheLevelAtTheFreeSpaceDistance) {
  const double adjusted = 154 - 20 * std::log10(150.0 / 125.0);
  EXPECT_NEAR(rangecalc::free_space_loss_db(4720 / 1.151, 125), adjusted, 0.001);
  // 1130 miles for 140 dB at 125 MHz.
  EXPECT_NEAR(rangecalc::free_space_loss_db(1130 / 1.151, 125), 140, 0.001);
}

struct OutsideCase {
  const char* name;
  const char* sens;
  const char* coax;
  basrt::MarkKind kind;
  double at_x;
  const char* label;
};

// A budget below the curve (135 dB) or beyond it (230 dB) is shown at the curve's end it lies
// past, in the screen's words; exactly at loss 5 (225 dB) it is on the curve at range 5.
TEST(RangePlot, ARangeOutsideTheCurveIsShownAtTheEndItLiesPast) {
  const OutsideCase cases[] = {
      {"below", "-100", "5", basrt::MarkKind::kArrowLeft, 10, "< 12 MILES (< 10 NAUT MI)"},
      {"beyond", "-190", "0", basrt::MarkKind::kArrowRight, 340, "> 391 MILES (> 340 NAUT MI)"},
      {"at loss 5", "-175", "0", basrt::MarkKind::kPoint, 340, "391 MILES (340 NAUT MI)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calculation k;
    k.sens = c.sens;
    k.coax = c.coax;
    if (std::string(c.name) != "below") k.power = std::string(c.name) == "beyond" ? "40" : "50";
    const PlotRun run = run_with_plot(k);
    ASSERT_EQ(run.graphs.size(), 1u);
    const auto& marks = run.graphs[0].marks;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, c.kind);
    EXPECT_EQ(marks[0].at.x, c.at_x);
    EXPECT_EQ(marks[0].label.at(1), c.label);
    EXPECT_EQ(marks[0].at.y, run.graphs[0].lines.at(2).points.at(0).y);
  }
}

// A value too wide for its field reads as on the screen, in the overflow form, one blank before
// its unit: 265 dB gives a free-space distance of ten digits.
TEST(RangePlot, AValueInOverflowFormReadsAsOnTheScreen) {
  Calculation k;
  k.power = "50";
  k.sens = "-215";
  const PlotRun run = run_with_plot(k);
  ASSERT_EQ(run.graphs.size(), 1u);
  const std::string screen = rangecalc_test::result_screens(run.result).at(0);
  const std::string row = session::row(screen, 15);
  ASSERT_EQ(row.rfind("FREE SPACE PATH = %", 0), 0u) << row;
  const std::string number = row.substr(18, row.find(' ', 18) - 18);
  EXPECT_EQ(run.graphs[0].notes.at(0),
            "265.00 DB PATH AT 125.000 MHZ, FREE SPACE PATH = " + number + " MILES");
}

// Each result screen hands on its graph: after "G" with other gains the level moves, the curve
// stays; the same answers draw the same file, byte for byte, in both formats.
TEST(RangePlot, EveryResultScreenDrawsTheSameFileForTheSameAnswers) {
  Calculation k;
  const PlotRun run = run_with_plot(k, "G\n3\n3\n0\nG\n0\n0\n0\nQ\n");
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  ASSERT_EQ(run.graphs.size(), 3u);
  EXPECT_NE(run.graphs[1].marks.at(0).at.y, run.graphs[0].marks.at(0).at.y);
  for (const auto format : {basrt::GraphFormat::kSvg, basrt::GraphFormat::kPng}) {
    std::string why;
    const std::string first =
        basrt::render_drawing(basrt::graph_drawing(run.graphs[0]), format, why);
    ASSERT_EQ(why, "");
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(basrt::render_drawing(basrt::graph_drawing(run.graphs[2]), format, why), first);
    EXPECT_NE(basrt::render_drawing(basrt::graph_drawing(run.graphs[1]), format, why), first);
  }
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The graph of the last result screen of the session typed from `keys`.
basrt::Graph last_graph(const std::string& keys) {
  std::vector<basrt::Graph> graphs;
  rangecalc::ProgramSettings settings;
  settings.plot_path = "range.svg";
  settings.write_plot = [&graphs](const basrt::Graph& g) {
    graphs.push_back(g);
    return std::string();
  };
  const auto r = session::run(
      [&settings](basrt::Console& con) { rangecalc::run_program_with(con, settings); }, keys);
  EXPECT_EQ(r.status, 0) << r.errors;
  return graphs.empty() ? basrt::Graph{} : graphs.back();
}

// The RGB pixels of a PNG file, read by libpng; "" when it does not decode.
std::string png_pixels(const std::string& png, unsigned& width, unsigned& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return "";
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return "";
  width = image.width;
  height = image.height;
  return pixels;
}

// The files of the build before the drawing came apart from cairo (tests/rangecalc/plots/: a
// title on two lines and the range on the curve, a range beyond the curve and one short of it,
// each a label placed by the widths of its words): the same SVG bytes, the same PNG pixels.
TEST(RangePlot, EachKindOfResultDrawsTheFileOfThePreviousBuild) {
  for (const std::string name : {"titled-on-curve", "beyond-curve", "below-curve"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(PLOTS_DIR) + "/" + name;
    const basrt::Drawing d = basrt::graph_drawing(last_graph(file_bytes(base + ".keys")));
    std::string why;
    const std::string expected = file_bytes(base + ".svg");
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_TRUE(basrt::render_drawing(d, basrt::GraphFormat::kSvg, why) == expected);
    EXPECT_EQ(why, "");
  }
  const std::string base = std::string(PLOTS_DIR) + "/beyond-curve";
  std::string why;
  const std::string png = basrt::render_drawing(
      basrt::graph_drawing(last_graph(file_bytes(base + ".keys"))), basrt::GraphFormat::kPng, why);
  unsigned width = 0, height = 0, expected_width = 0, expected_height = 0;
  const std::string expected =
      png_pixels(file_bytes(base + ".png"), expected_width, expected_height);
  ASSERT_EQ(expected_width, 800u);
  ASSERT_EQ(expected_height, 600u);
  EXPECT_TRUE(png_pixels(png, width, height) == expected);
  EXPECT_EQ(width, expected_width);
  EXPECT_EQ(height, expected_height);
}

// A plot that cannot be written ends the run at once, as the network file does: status 4, the
// file and the fault named, the result screen kept.
TEST(RangePlot, AFailedWriteEndsTheProgramWithStatus4) {
  rangecalc::ProgramSettings settings;
  settings.plot_path = "link.png";
  settings.write_plot = [](const basrt::Graph&) { return std::string("No space left on device"); };
  const auto r =
      session::run([&settings](basrt::Console& con) { rangecalc::run_program_with(con, settings); },
                   rangecalc_test::start_keys(Calculation{}) + "Q\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.errors,
            "program: cannot write plot file 'link.png': No space left on device; its previous "
            "version is kept\n");
  EXPECT_EQ(session::row(r.final_text, 17), "MAXIMUM EXPECTED RANGE:    12 MILES");
}

}  // namespace
