// A small graphics-mode dialog for the terminal's end-to-end tests: a chart-like drawing with
// text over it, then a key wait. Drawn cells the character set does not know show as braille.
#include "common/app/app.h"
#include "common/graphics.h"

int main(int argc, char** argv) {
  const basrt::ProgramInfo info{"graphics-demo", "1.0", "Draws on the graphics screen.", true};
  return basrt::run_main(argc, argv, info, [](basrt::Console& con) {
    con.key_line_off();
    basrt::Graphics& g = con.graphics();
    g.enter_mode();
    g.circle(320, 100, 217);
    g.circle(400, 100, 120);
    g.line(103, 100, 537, 100);
    g.line(0, 0, 639, 199);
    con.locate(1, 1);
    con.print("SMITH CHART");
    con.locate(24, 1);
    con.print("PRESS ANY KEY");
    con.wait_key();
  });
}
