// The dialog's states and their order. Each state is one function that does its screen work and
// names the state that follows; the loop in run_dialog only walks from one to the next.
//
// Screen rows during a section: 1 to 5 title and answers, 6 heading, 8 to freq_count + 7 the
// table, 18 to 23 the iteration menu (18 to 20 with text-only hardware).
#include "zdesign/flow.h"

#include <span>
#include <string>

#include "common/numeric.h"
#include "zdesign/calculate.h"
#include "zdesign/iteration.h"
#include "zdesign/loads.h"
#include "zdesign/startup.h"

namespace zdesign {

namespace {

enum class State {
  kAskZ0,
  kAskCount,
  kEnterLoads,
  kReview,
  kOfferPrint,
  kOfferPlot,
  kSectionMenu,
  kIterationTable,
  kIterationMenu,
  kIterationReask,
  kKeep,
  kRunAgain,
  kCalculate,
  kGoodbye,
};

// The yes of the "(Y=YES)" questions: exactly "Y" or "y", nothing else.
bool is_yes(const std::string& text) {
  return text == "Y" || text == "y";
}

bool has_graphics(const Design& d) {
  return d.hardware_config == 2;
}

void start(Design& d, const FlowOperations& ops) {
  d.con.key_line_off();
  set_constants(d);
  show_title_screen(d);
  ask_hardware_config(d);
  if (has_graphics(d)) ops.draw_chart_and_ask_plot_style(d);
  d.con.clear();
  d.con.end_line();
}

State review_loads(Design& d) {
  show_load_review(d);
  d.con.locate(18);
  d.answer = d.con.input_text("ARE YOU SATISFIED (Y=YES)");
  // Entry is all or nothing: not satisfied means the count and every load again, z0 kept.
  return is_yes(d.answer) ? State::kOfferPrint : State::kAskCount;
}

State offer_print(Design& d, const FlowOperations& ops) {
  d.answer = d.con.input_text("PRINT LOAD VALUES ON PRINTER (Y=YES)");
  if (is_yes(d.answer)) ops.screen_copy(d);
  return State::kOfferPlot;
}

// The load is in r_new/x_new, so the plot shows it on the last chart.
State offer_plot(Design& d, const FlowOperations& ops) {
  if (has_graphics(d)) d.plot_load_answer = d.con.input_text("PLOT LOAD IMPEDANCE (Y=YES)");
  if (is_yes(d.plot_load_answer)) ops.plot_impedances(d);
  return State::kSectionMenu;
}

// The thirteen sections of the table, then the two choices beyond them.
constexpr int kStopChoice = 14;
constexpr int kCalculateChoice = 15;

void print_section_menu(Design& d) {
  basrt::Console& con = d.con;
  con.print(d.clear_screen_text);
  con.print("   CHOOSE TYPE OF MATCHING SECTION");
  con.print(d.cursor_down_text);
  con.print(d.cursor_down_text);
  con.end_line();
  const std::span<const Section> table = sections();
  for (const Section& section : table) {
    con.print(section.kind->menu_words);
    // A blank row between the sections and the choices beyond them.
    if (&section == &table.back()) con.print(d.cursor_down_text);
    con.end_line();
  }
  con.print("14 STOP ADDING SECTIONS");
  con.print(d.cursor_down_text);
  con.end_line();
  con.print("15 CALCULATE MODE (L-C-LINE VALUES)");
  con.print(d.cursor_down_text);
  con.end_line();
}

// The section, abandoned on an arithmetic failure: its name and a key request under the
// questions, no table, and back to the menu with r_cur/x_cur as they were.
State run_chosen_section(Design& d, const FlowOperations& ops, int choice) {
  try {
    ops.run_section(d, choice);
  } catch (const basrt::ArithmeticError& e) {
    d.con.print(basrt::fault_message(e.fault()));
    d.con.end_line();
    d.con.print("PRESS ANY KEY TO RETURN TO MATCHING NETWORK MENU");
    d.con.end_line();
    d.con.wait_key();
    return State::kSectionMenu;
  }
  return State::kIterationTable;
}

// Choices are taken to the nearest whole number, halves to the even neighbour (1.5 and 2.5 are 2).
State section_menu(Design& d, const FlowOperations& ops) {
  print_section_menu(d);
  do {
    d.section_choice = d.con.input_number("WHAT IS YOUR CHOICE (1-15)");
  } while (d.section_choice < 1 || d.section_choice > kCalculateChoice);
  const int choice = basrt::menu_number(d.section_choice);
  if (choice == kStopChoice) return State::kRunAgain;
  if (choice == kCalculateChoice) return State::kCalculate;
  return run_chosen_section(d, ops, choice);
}

State iteration_menu(Design& d) {
  basrt::Console& con = d.con;
  con.locate(18);
  con.print("1 --> GOOD VALUE:  KEEP & PROCEED");
  con.end_line();
  con.print("2 --> PRINT LATEST ITERATION & VALUES ON PRINTER");
  con.end_line();
  con.print("3 --> BAD VALUE:  DISCARD & TRY A NEW CIRCUIT");
  con.end_line();
  if (has_graphics(d)) {
    con.print("4 --> PLOT ON CLEAN CHART");
    con.end_line();
    con.print("5 --> PLOT ON LAST CHART");
    con.end_line();
    // The blanks overwrite an earlier answer on this row.
    con.print("6 --> PLOT CONSTANT VSWR CIRCLES                  ");
  }
  return State::kIterationReask;
}

// Only the exact choices count; a fraction, or a chart choice without graphics, is asked again.
State iteration_reask(Design& d, const FlowOperations& ops) {
  d.iteration_choice = d.con.input_number("");
  const float choice = d.iteration_choice;
  if (choice == 1) return State::kKeep;
  if (choice == 2) {
    ops.screen_copy(d);
    return State::kIterationMenu;
  }
  if (choice == 3) {
    ops.trial_discarded(d);
    return State::kSectionMenu;
  }
  if (has_graphics(d) && (choice == 4 || choice == 5)) {
    ops.plot_impedances(d);
    return State::kIterationTable;
  }
  if (has_graphics(d) && choice == 6) {
    ops.plot_vswr_circle(d);
    return State::kIterationTable;
  }
  return State::kIterationReask;
}

State keep_trial(Design& d, const FlowOperations& ops) {
  for (int i = 1; in_design(d, i); ++i) {
    d.r_cur[i] = d.r_new[i];
    d.x_cur[i] = d.x_new[i];
  }
  ops.section_kept(d);
  basrt::Console& con = d.con;
  con.locate(18);
  for (int r = 0; r < 6; ++r) {
    con.print(std::string(79, ' '));
    con.end_line();
  }
  con.locate(18);
  con.print("YOU MUST NOW MATCH THE IMPEDANCES LISTED ABOVE.");
  con.pause(2);
  return State::kSectionMenu;
}

// Only the first character counts, so "YES" starts a new design too.
State run_again(Design& d) {
  d.con.print(d.clear_screen_text);
  d.answer = d.con.input_text("WANT TO RUN ANOTHER ONE");
  if (!d.answer.empty() && (d.answer[0] == 'Y' || d.answer[0] == 'y')) {
    d.con.print(d.clear_screen_text);
    return State::kAskZ0;
  }
  return State::kGoodbye;
}

void say_goodbye(Design& d) {
  d.con.locate(12, 34);
  d.con.print("GOOD-BY");
  for (int r = 0; r < 5; ++r) d.con.print(d.cursor_down_text);
  d.con.end_line();
}

State step(Design& d, const FlowOperations& ops, State state) {
  switch (state) {
    case State::kAskZ0:
      ask_characteristic_impedance(d);
      return State::kAskCount;
    case State::kAskCount:
      ops.before_load_entry(d);
      ask_frequency_count(d);
      return State::kEnterLoads;
    case State::kEnterLoads:
      enter_loads(d);
      ops.loads_entered(d);
      return State::kReview;
    case State::kReview:
      return review_loads(d);
    case State::kOfferPrint:
      return offer_print(d, ops);
    case State::kOfferPlot:
      return offer_plot(d, ops);
    case State::kSectionMenu:
      return section_menu(d, ops);
    case State::kIterationTable:
      show_iteration_table(d);
      return State::kIterationMenu;
    case State::kIterationMenu:
      return iteration_menu(d);
    case State::kIterationReask:
      return iteration_reask(d, ops);
    case State::kKeep:
      return keep_trial(d, ops);
    case State::kRunAgain:
      return run_again(d);
    case State::kCalculate:
      run_calculate_mode(d);
      return State::kSectionMenu;
    case State::kGoodbye:
      break;
  }
  return State::kGoodbye;
}

}  // namespace

void run_dialog(Design& d, const FlowOperations& ops) {
  start(d, ops);
  for (State state = State::kAskZ0; state != State::kGoodbye;) state = step(d, ops, state);
  say_goodbye(d);
}

}  // namespace zdesign
