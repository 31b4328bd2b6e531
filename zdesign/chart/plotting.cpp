// The chart and screen operations that the matching dialog calls: the screen copy to the printer
// (any hardware), then the plot and VSWR-circle operations on the Smith chart (graphics only).
#include "chart/chart.h"

#include <string>

namespace zdesign {

// The review or iteration screen on paper: rows 1 .. freq_count + 7 at 79 characters, so that the
// 80-column printer never wraps; a cell that reads as code 0 (an unrecognised graphics cell) goes
// out as a blank.
void screen_copy(Design& d) {
  basrt::Console& con = d.con;
  con.lprint(std::string{'\x1B', '@'});
  con.lprint_end_line();
  for (int row = 1; static_cast<long double>(row) <= d.freq_count + 7.0L; ++row) {
    std::string line;
    for (int col = 1; col <= 79; ++col) {
      const int code = con.char_at(row, col);
      line.push_back(static_cast<char>(code == 0 ? ' ' : code));
    }
    con.lprint(line);
    con.lprint_end_line();
  }
  con.lprint_end_line();
  con.lprint_end_line();
}

// Placeholders until plotting lands.
void plot_impedances(Design&) {}
void plot_vswr_circle(Design&) {}

}  // namespace zdesign
