// Start-up of zdesign up to the hardware question: constants, title screen, hardware menu.
// The title lines stand on rows 2, 4, 6, 8 and 10, each with a blank row above it.
#include "zdesign/startup.h"

namespace zdesign {

namespace {

// Moves one row down (leaving a blank row), goes `zones` print zones across and prints `text`.
void print_title_line(Design& d, int zones, const char* text) {
  d.con.print(d.cursor_down_text);
  for (int z = 0; z < zones; ++z) d.con.next_zone();
  d.con.print(text);
  d.con.end_line();
}

}  // namespace

void set_constants(Design& d) {
  d.pi = kPi;
  d.clear_screen_text = "\x0C";
  d.cursor_down_text = "\x1F";
  d.marker_shape = "U2D4U2R4L8R4E1G2E1H1F2H1";
}

void show_title_screen(Design& d) {
  d.con.print(d.clear_screen_text);
  print_title_line(d, 1, "ZDESIGN -- IMPEDANCE MATCHING NETWORK DESIGNER");
  print_title_line(d, 1, "          FOR THE IBM-PC OR COMPATIBLES");
  print_title_line(d, 1, "VERSION 1.0");
  print_title_line(d, 2, "WRITTEN FOR THE RADIOCALC PROJECT");
  print_title_line(d, 2, "FREE FOR AMATEUR RADIO USE");
}

void ask_hardware_config(Design& d) {
  basrt::Console& con = d.con;
  con.locate(17);
  con.print("SELECT YOUR HARDWARE CONFIGURATION FROM THE FOLLOWING MENU:");
  con.end_line();
  con.end_line();
  con.print("     1 --> TEXT ONLY (SUCH AS MONOCHROME TEXT CARD)");
  con.end_line();
  con.end_line();
  con.print("     2 --> IBM COLOR/GRAPHICS EMULATION--CGA");
  con.end_line();
  con.print("           (YOU CAN PLOT GRAPHICS FROM BASIC)");
  con.end_line();
  do {
    d.hardware_config = con.input_number("");
  } while (d.hardware_config != 1 && d.hardware_config != 2);
}

}  // namespace zdesign
