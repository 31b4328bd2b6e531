// The chart and screen operations that the matching dialog calls: the screen copy to the printer
// (any hardware), then the plot and VSWR-circle operations on the Smith chart (graphics only).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/graphics.h"
#include "common/numeric.h"
#include "zdesign/chart/chart.h"

namespace zdesign {

using basrt::Ext;

// The review or iteration screen on paper: rows 1 .. freq_count + 7, and on to the last row the
// table wrote when a value in overflow form wrapped a row; 79 characters each, so that the
// 80-column printer never wraps, and the 80th too where it holds a character (a wrapped row's),
// so that every number on paper reads as on the screen. A cell that reads as code 0 (an
// unrecognised graphics cell) goes out as a blank.
void screen_copy(Design& d) {
  basrt::Console& con = d.con;
  con.lprint(std::string{'\x1B', '@'});
  con.lprint_end_line();
  auto in_copy = [&d](int row) {
    return Ext(row) <= basrt::wide(d.freq_count) + 7 || row <= d.table_end_row;
  };
  for (int row = 1; in_copy(row); ++row) {
    std::string line;
    for (int col = 1; col <= 79; ++col) {
      const int code = con.char_at(row, col);
      line.push_back(static_cast<char>(code == 0 ? ' ' : code));
    }
    if (const int last = con.char_at(row, 80); last != 0 && last != ' ') {
      line.push_back(static_cast<char>(last));
    }
    con.lprint(line);
    con.lprint_end_line();
  }
  con.lprint_end_line();
  con.lprint_end_line();
}

namespace {

// Maps impedance i through its reflection coefficient into plot_dx(i), plot_dy(i), each formula
// rounded to a single where it is stored, denom first. False when a store fails (a zero denom,
// an overflow): nothing of that point is drawn.
bool map_point(Design& d, int i) {
  const Ext z0 = basrt::wide(d.z0);
  const Ext r = basrt::wide(d.r_new[static_cast<size_t>(i)]);
  const Ext x = basrt::wide(d.x_new[static_cast<size_t>(i)]);
  try {
    const Ext denom = basrt::wide(basrt::store_single([&] { return (z0 + r) * (z0 + r) + x * x; }));
    d.plot_dx[static_cast<size_t>(i)] =
        basrt::store_single([&] { return (((z0 + r) * (r - z0) + x * x) / denom) * 217; });
    d.plot_dy[static_cast<size_t>(i)] =
        basrt::store_single([&] { return ((-2 * x * z0) / denom) * 90; });
  } catch (const basrt::ArithmeticError&) {
    return false;
  }
  return true;
}

Ext pixel_x(const Design& d, int i) {
  return 320 + basrt::wide(d.plot_dx[static_cast<size_t>(i)]);
}

Ext pixel_y(const Design& d, int i) {
  return 100 + basrt::wide(d.plot_dy[static_cast<size_t>(i)]);
}

// A marker at every point that maps; in smooth mode a line from the previous point, when both
// mapped.
void plot_points(Design& d) {
  basrt::Graphics& g = d.con.graphics();
  bool previous_mapped = false;
  for (int i = 1; i < static_cast<int>(d.r_new.size()) && in_design(d, i); ++i) {
    const bool mapped = map_point(d, i);
    if (mapped) {
      g.point(pixel_x(d, i), pixel_y(d, i));
      g.draw(d.marker_shape);
      if (d.plot_mode == "S" && i > 1 && previous_mapped) {
        g.line(pixel_x(d, i - 1), pixel_y(d, i - 1), pixel_x(d, i), pixel_y(d, i));
      }
    }
    previous_mapped = mapped;
  }
}

// Every third pixel between (x1, y1) and (x2, y2), both ends left out: the trace's dots
// between two of its frequencies.
void dotted_line(basrt::Graphics& g, Ext x1, Ext y1, Ext x2, Ext y2) {
  using basrt::round_half_even;
  using std::fabs;  // the software type's own is found by its namespace
  const Ext n = std::max(fabs(round_half_even(x2) - round_half_even(x1)),
                         fabs(round_half_even(y2) - round_half_even(y1)));
  // A piece longer than the screen is wide runs far off the chart; it is not followed.
  if (n > 640) return;
  for (long k = 3; k < static_cast<long>(n); k += 3) {
    const Ext t = static_cast<Ext>(k) / n;
    g.point(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
  }
}

// Where a point of the trace goes on the screen; `mapped` false when it has no place.
struct TracePixel {
  Ext x = 0;
  Ext y = 0;
  bool mapped = false;
};

// The pixel of impedance z as the markers are placed, with the same stored steps, in scratch
// values of its own: the plot's offsets stay those of the markers.
TracePixel chart_pixel(float z0, Impedance z) {
  const Ext z0e = z0;
  const Ext r = z.r;
  const Ext x = z.x;
  try {
    const Ext denom = basrt::store_single([&] { return (z0e + r) * (z0e + r) + x * x; });
    const Ext dx =
        basrt::store_single([&] { return (((z0e + r) * (r - z0e) + x * x) / denom) * 217; });
    const Ext dy = basrt::store_single([&] { return ((-2 * x * z0e) / denom) * 90; });
    return {320 + dx, 100 + dy, true};
  } catch (const basrt::ArithmeticError&) {
    return {};
  }
}

// A dot at every frequency that maps, and dots every third pixel between two that follow each
// other.
void draw_trace(Design& d, const std::vector<std::optional<Impedance>>& trace) {
  basrt::Graphics& g = d.con.graphics();
  TracePixel previous;
  for (const auto& z : trace) {
    const TracePixel here = z ? chart_pixel(d.z0, *z) : TracePixel{};
    if (here.mapped) {
      g.point(here.x, here.y);
      if (previous.mapped) dotted_line(g, previous.x, previous.y, here.x, here.y);
    }
    previous = here;
  }
}

// Saves the top strip (title and answers of the section, rows 1 to 4 and the upper half of row
// 5), clears the screen and puts a chart in place.
void show_chart(Design& d, const basrt::Image& chart) {
  basrt::Graphics& g = d.con.graphics();
  d.top_strip = g.save(0, 0, 639, 35);
  d.con.clear();
  g.put(80, 9, chart);
}

// The prompt, blanked after two seconds so that a screen dump shows the chart alone; then the
// key, the chart (with what was drawn on it) as the last chart, and the text strip back.
void leave_chart(Design& d) {
  basrt::Console& con = d.con;
  basrt::Graphics& g = con.graphics();
  con.print("<PRT SCN> FOR SCREEN DUMP TO PRINTER OR ANY KEY TO CONTINUE");
  con.end_line();
  con.pause(2);
  con.locate(1);
  con.print(std::string(79, ' '));
  con.end_line();
  con.wait_key();
  d.last_chart = g.save(80, 9, 560, 191);
  con.clear();
  g.put(0, 0, d.top_strip);
}

}  // namespace

void plot_impedances(Design& d) {
  plot_impedances_with_trace(d, {});
}

void plot_impedances_with_trace(Design& d, const std::vector<std::optional<Impedance>>& trace) {
  show_chart(d, d.iteration_choice == 4 ? d.clean_chart : d.last_chart);
  plot_points(d);
  draw_trace(d, trace);
  leave_chart(d);
}

void plot_vswr_circle(Design& d) {
  basrt::Console& con = d.con;
  con.locate(18);
  for (int k = 0; k < 6; ++k) {
    con.print(std::string(79, ' '));
    con.end_line();
  }
  con.locate(21, 1);
  do {
    d.vswr_value = con.input_number("WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT");
  } while (d.vswr_value < 1);
  show_chart(d, d.last_chart);
  // 217 |G| for |G| = (VSWR - 1) / (VSWR + 1); a typed VSWR is at most the largest single, so
  // the store cannot fail.
  const Ext vswr = basrt::wide(d.vswr_value);
  d.vswr_radius = basrt::store_single([&] { return ((vswr - 1) * 217) / (1 + vswr); });
  con.graphics().circle(320, 100, d.vswr_radius);
  leave_chart(d);
}

}  // namespace zdesign
