// A small graphics dialog for testing screen dumps, the PDF printer and saved sessions from
// outside: draws a known chart, waits for a key, asks a title, prints a short report under it
// (printer reset, double blanks, a page of lines on request) and ends.
#include <string>

#include "common/app/app.h"
#include "common/graphics.h"

namespace {

void draw_known_chart(basrt::Console& con) {
  basrt::Graphics& g = con.graphics();
  g.enter_mode();
  con.print("KNOWN CHART");
  con.end_line();
  g.circle(320, 100, 217);
  g.line(103, 100, 537, 100);
  g.circle(429, 100, 109);
  g.point(320, 60);
  g.draw("U2D4U2R4L8R4E1G2E1H1F2H1");
}

void print_report(basrt::Console& con, const std::string& title, int lines) {
  con.lprint("\x1b@");
  con.lprint_end_line();
  con.lprint("       TITLE:  ");
  con.lprint(title);
  con.lprint_end_line();
  con.lprint_end_line();
  con.lprint("       VHF PROPAGATION:  FREQ =");
  con.lprint_using("####.###", 145.0f);
  con.lprint(" MHZ");
  con.lprint_end_line();
  for (int i = 1; i <= lines; ++i) {
    con.lprint("LINE");
    con.lprint_number(static_cast<float>(i));
    con.lprint_end_line();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{"chartdemo", "1.0", "A known chart and a known report.", true};
  return basrt::run_main(argc, argv, info, [](basrt::Console& con) {
    con.key_line_off();
    con.clear();
    draw_known_chart(con);
    con.wait_key();
    con.locate(24, 1);
    const std::string title = con.input_text("TITLE");
    const float lines = con.input_number("EXTRA LINES");
    print_report(con, title, static_cast<int>(lines));
    con.print("PRESS ANY KEY");
    con.wait_key();
    con.end_line();
    con.print("GOOD-BY");
  });
}
