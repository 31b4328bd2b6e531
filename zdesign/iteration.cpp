// The iteration table on rows 6 to freq_count + 7; the menu below it belongs to the flow.
#include "zdesign/iteration.h"

#include "zdesign/loads.h"

namespace zdesign {

void show_iteration_table(Design& d) {
  basrt::Console& con = d.con;
  con.locate(6);
  con.print(kTableHeading);
  con.print(d.cursor_down_text);
  con.end_line();
  start_table(d, 8);
  for (int i = 1; in_design(d, i); ++i) print_table_row(d, d.freq_mhz[i], d.r_new[i], d.x_new[i]);
}

}  // namespace zdesign
