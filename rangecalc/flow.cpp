// The dialog of rangecalc, one strictly sequential run: title screen and colours, introduction,
// then calculations, each followed by the result screen and its option menu. Letter answers must
// be the whole answer, in either case.
#include "rangecalc/flow.h"

#include <string>

#include "rangecalc/params.h"
#include "rangecalc/report.h"
#include "rangecalc/tables.h"

namespace rangecalc {

namespace {

void print_line(Calculator& c, std::string_view text) {
  c.con.print(text);
  c.con.end_line();
}

void empty_lines(Calculator& c, int count) {
  for (int i = 0; i < count; ++i) c.con.end_line();
}

bool is_either(const std::string& answer, const char* upper, const char* lower) {
  return answer == upper || answer == lower;
}

// The next colour number, wrapping from 7 to 0.
int next_colour(int colour) {
  // 6 gives 7 and 7 gives 0, so a colour that starts within 0 to 7 stays there.
  return colour + 1 == 8 ? 0 : colour + 1;
}

void show_title_screen(Calculator& c) {
  c.con.colour(c.letter_colour, c.background_colour);
  c.con.clear();
  empty_lines(c, 3);
  static constexpr const char* kTitle[] = {
      "  RADIO LINK RANGE CALCULATOR",
      "            FOR THE IBM PC",
      "      VERSION 1.0",
      "             RADIOCALC PROJECT",
  };
  for (int i = 0; i < 4; ++i) {
    c.con.tab(20);
    print_line(c, kTitle[i]);
    if (i < 3) c.con.end_line();
  }
  empty_lines(c, 9);
  print_line(c, "TO CHANGE LETTER COLORS, INPUT L.");
  print_line(c, "TO CHANGE BACKGROUND COLOR, INPUT B.");
  print_line(c, "ANY OTHER INPUT WILL JUMP TO PROGRAM WITH THESE COLORS.");
  c.con.end_line();
}

void ask_band(Calculator& c) {
  // Lower case is folded to the capital, and anything but the three letters, an empty answer
  // included, is asked again. The band is therefore exactly one capital letter when its first
  // character goes to load_band.
  for (;;) {
    c.con.end_line();
    c.band = c.con.input_text("PRESS <V> FOR VHF, <U> FOR UHF, OR <L> FOR L-BAND");
    if (c.band == "v") c.band = "V";
    if (c.band == "u") c.band = "U";
    if (c.band == "l") c.band = "L";
    if (c.band == "L" || c.band == "V" || c.band == "U") break;
  }
  load_band(c, c.band[0]);
}

void show_option_menu(Calculator& c, const FlowHooks& hooks) {
  c.con.clear();
  show_results(c);
  // Runs on every pass of the menu loop, so a plot is written again even after an answer that
  // changed nothing. A hook that throws, as the plot hook does on a failed write, ends the dialog
  // here, before the menu appears.
  hooks.results_shown(c);
  c.con.end_line();
  print_line(c, c.rule_line);
  print_line(c, "G=MODIFY ANT GAINS            H=MODIFY ANT HEIGHTS");
  print_line(c, "X=MODIFY R/T SENS/PWR         F=NEW FREQ (SAME BAND)");
  print_line(c, "P=PRINTER DUMP                R=RUN AGAIN                Q=QUIT");
  c.choice = c.con.input_text("YOUR CHOICE");
  empty_lines(c, 2);
}

}  // namespace

void start_up(Calculator& c) {
  c.letter_colour = 7;
  c.background_colour = 0;
  c.con.key_line_off();
  initialise_tables(c);
  c.units_choice = "N";
  c.rule_line = std::string(39, '-');
  c.print_margin = std::string(7, ' ');
}

void choose_colours(Calculator& c) {
  // Each pass redraws the whole screen, which is what makes a colour just changed visible. An
  // empty answer leaves the loop as well.
  for (;;) {
    show_title_screen(c);
    c.choice = c.con.input_text("WHAT IS YOUR CHOICE");
    if (is_either(c.choice, "L", "l")) {
      c.letter_colour = next_colour(c.letter_colour);
    } else if (is_either(c.choice, "B", "b")) {
      c.background_colour = next_colour(c.background_colour);
    } else {
      return;
    }
  }
}

void introduce(Calculator& c) {
  c.con.clear();
  c.con.end_line();
  print_line(c, "THIS PROGRAM CALCULATES EXPECTED RANGES FOR VHF (100-175 MHZ),");
  print_line(c, "UHF (225-400 MHZ), AND L-BAND (1-3.5 GHZ) FREQUENCIES.  APPROXIMATE");
  print_line(c, "DYNAMIC RANGE IS FOR PATH LOSSES OF 125 TO 200 DB, COVERING MOST");
  print_line(c, "APPLICATIONS FOR RECEIVER SENSITIVITY .5 TO 10 MICRO-VOLTS AND");
  print_line(c, "TRANSMITTER POWER OF 1 TO 1000 WATTS.  THE PROGRAM COVERS ANTENNA");
  print_line(c, "HEIGHTS FROM 25 FT TO 100,000 FT.");
  c.con.end_line();
  print_line(c, "PROGRAM DEFAULTS TO RCVR SENS AND XMTR PWR IN DBM.");
  c.con.print("WOULD YOU RATHER WORK WITH MICROVOLTS AND WATTS (Y=YES)");
  c.units_choice = c.con.input_text("");
  // The parameter dialogs compare with capital "Y" only, so "y" is folded here; any other answer,
  // even "YES", means dBm.
  if (c.units_choice == "y") c.units_choice = "Y";
}

void new_calculation(Calculator& c) {
  c.con.end_line();
  c.hardcopy_title = c.con.input_text("WHAT IS DESIRED TITLE FOR HARDCOPY");
  // The band comes before the frequency because enter_frequency repeats its question until the
  // answer lies within the limits of the loaded band.
  ask_band(c);
  c.con.end_line();
  enter_frequency(c);
  c.con.end_line();
  enter_power_and_sensitivity(c);
  c.con.end_line();
  enter_gains_and_losses(c);
  c.con.end_line();
  choose_antenna_heights(c);
}

bool offer_options(Calculator& c, const FlowHooks& hooks) {
  // Only R and Q leave the loop. After any other answer, known or not, the result screen is drawn
  // again, so a changed parameter is followed by its results.
  for (;;) {
    show_option_menu(c, hooks);
    // This is a reference to the shared answer, not a copy. The parameter dialogs called below
    // leave c.choice alone, so the later tests still see the same letter.
    const std::string& a = c.choice;
    if (is_either(a, "R", "r")) {
      // Called before returning, so a published plot is withdrawn before the new calculation asks
      // for its title.
      hooks.run_again(c);
      return true;
    }
    if (is_either(a, "Q", "q")) return false;
    if (is_either(a, "G", "g")) enter_gains_and_losses(c);
    if (is_either(a, "H", "h")) choose_antenna_heights(c);
    if (is_either(a, "X", "x")) enter_power_and_sensitivity(c);
    if (is_either(a, "F", "f")) enter_frequency(c);
    if (is_either(a, "P", "p")) print_report(c);
  }
}

void run_dialog(Calculator& c, const FlowHooks& hooks) {
  start_up(c);
  choose_colours(c);
  introduce(c);
  // R repeats only the calculation: colours and units were settled once above and carry over.
  do {
    new_calculation(c);
  } while (offer_options(c, hooks));
}

}  // namespace rangecalc
