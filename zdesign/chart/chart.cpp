// The Smith chart as drawn once at start-up with graphics hardware: the outer circle, the real
// axis, the reactance +-1 and +-0.4 arcs, the resistance-1 circle, the axis ticks and the labels;
// then the two saved copies (clean and last chart), the screen-dump notice and the plot style.
//
// A reflection coefficient G lies at pixel (320 + 217 Re G, 100 - 90 Im G); the circles and arcs
// are given by their horizontal radius, the screen's aspect makes the vertical one. The chart
// area is (80,9)-(560,191), so the waiting notice on row 1 stays out of the saved images.
#include "zdesign/chart/chart.h"

#include "common/graphics.h"
#include "common/numeric.h"

namespace zdesign {

using basrt::Ext;

namespace {

// A label: text cells replace the chart pixels beneath them.
void label(Design& d, int row, int col, const char* text) {
  d.con.locate(row, col);
  d.con.print(text);
  d.con.end_line();
}

// The outer circle (resistance 0), the real axis, the reactance +1 and -1 arcs and the
// resistance-1 circle.
void draw_unit_circles(Design& d, Ext pi) {
  basrt::Graphics& g = d.con.graphics();
  g.circle(320, 100, 217);
  g.line(103, 100, 537, 100);
  g.arc(537, 10, 217, pi, pi * Ext(1.45));
  g.arc(537, 190, 217, pi * Ext(0.55), pi);
  g.circle(429, 100, 109);
}

// The short- and open-circuit ends, the +-0.4 labels, the resistance ticks and their scale.
void draw_scale(Design& d) {
  basrt::Graphics& g = d.con.graphics();
  label(d, 13, 12, "0");
  label(d, 13, 69, "oo");
  // Two points join the letters "oo" into one infinity sign.
  g.point(550, 100);
  g.point(551, 100);
  label(d, 5, 18, ".4");
  label(d, 22, 18, "-.4");
  // Ticks at resistance 0.2, 0.5, 2 and 5 times z0.
  for (int y = 98; y <= 102; ++y) {
    g.point(175, y);
    g.point(248, y);
    g.point(392, y);
    g.point(465, y);
  }
  label(d, 14, 22, ".2");
  label(d, 14, 31, ".5");
  label(d, 14, 41, "1");
  label(d, 14, 50, "2");
  label(d, 14, 59, "5");
}

// The reactance -0.4 and +0.4 arcs, between the resistance-1 circle and the outer circle.
void draw_reactance_04_arcs(Design& d, Ext pi) {
  basrt::Graphics& g = d.con.graphics();
  g.arc(537, 325, 544, pi * Ext(0.626), pi * Ext(0.742));
  g.arc(537, -125, 544, pi * Ext(1.258), pi * Ext(1.374));
}

void draw_chart(Design& d) {
  const Ext pi = basrt::wide(d.pi);
  draw_unit_circles(d, pi);
  draw_scale(d);
  draw_reactance_04_arcs(d, pi);
}

void show_screen_dump_notice(Design& d) {
  basrt::Console& con = d.con;
  con.clear();
  con.print("TO ENABLE CAPABILITY OF GRAPHICS SCREEN DUMP TO PRINTER (USING THE");
  con.end_line();
  con.print("<PRINT SCREEN> KEY FROM THE KEYBOARD), YOU MUST RUN THE APPROPRIATE");
  con.end_line();
  con.print("HI-RES SCREEN DUMP UTILITY FILE FOR YOUR HARDWARE AT THE DOS LEVEL");
  con.end_line();
  con.print("BEFORE ENTERING BASIC AND RUNNING THIS PROGRAM.");
  con.print(d.cursor_down_text);
  con.print(d.cursor_down_text);
  con.end_line();
}

// Discrete points or a smooth curve; the lower-case letters count as their capitals.
void ask_plot_style(Design& d) {
  basrt::Console& con = d.con;
  con.print("DO YOU WISH TO PLOT DISCRETE FREQUENCIES?      ( +   +     +)");
  con.print(d.cursor_down_text);
  con.end_line();
  con.print("OR DO YOU DESIRE A SMOOTH GRAPHICS PLOT?       ( +---+-----+)");
  con.print(d.cursor_down_text);
  con.end_line();
  do {
    d.plot_mode = con.input_text("INPUT D OR S");
    if (d.plot_mode == "d") d.plot_mode = "D";
    if (d.plot_mode == "s") d.plot_mode = "S";
  } while (d.plot_mode != "D" && d.plot_mode != "S");
}

}  // namespace

void draw_chart_and_ask_plot_style(Design& d) {
  basrt::Graphics& g = d.con.graphics();
  g.enter_mode();
  d.con.print("THANKS FOR WAITING WHILE I DRAW THE CHART.");
  d.con.end_line();
  draw_chart(d);
  d.clean_chart = g.save(80, 9, 560, 191);
  d.last_chart = g.save(80, 9, 560, 191);
  show_screen_dump_notice(d);
  ask_plot_style(d);
}

}  // namespace zdesign
