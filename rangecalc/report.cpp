// The screen and printed reports. Each numbered field lines up with the one above it: the points
// of the watts and microvolt fields stand under that of the dBm fields (screen column 27, printer
// column 34), the nautical-mile digits under the statute-mile digits. A failed computation shows
// its message on the line of the first result it could not give, and nothing after it.
#include "rangecalc/report.h"

#include <string>

#include "rangecalc/range.h"

namespace rangecalc {

namespace {

bool failed_at_or_before(const RangeResult& r, RangeStep step) {
  return r.failure && r.failure->step <= step;
}

std::string failure_text(const RangeResult& r) {
  return std::string(basrt::fault_message(r.failure->fault));
}

// --- screen -------------------------------------------------------------------------------------

void show_band_line(Calculator& c) {
  if (c.band == "L") {
    c.con.print("L-BAND PROPAGATION:  FREQ =");
    c.con.print_using("##,###.###", c.op_freq_mhz);
  } else {
    c.con.print(c.band);
    c.con.print("HF PROPAGATION:  FREQ =");
    c.con.print_using("####.###", c.op_freq_mhz);
  }
  c.con.print(" MHZ");
  c.con.end_line();
}

void show_antenna_line(Calculator& c, const char* label, float gain_dbi, float height_ft) {
  c.con.print(label);
  c.con.print_using("###.##", gain_dbi);
  c.con.print(" DBI @");
  c.con.print_number(height_ft);
  c.con.print("FT");
  c.con.end_line();
}

void show_parameters(Calculator& c) {
  show_band_line(c);
  c.con.end_line();
  c.con.print("TRANSMITTER POWER OUT:  ");
  c.con.print_using("##.#", c.tx_power_dbm);
  c.con.print(" DBM");
  c.con.end_line();
  c.con.tab(20);
  c.con.print_using("###,###.##", c.tx_power_w);
  c.con.print(" WATTS");
  c.con.end_line();
  c.con.end_line();
  c.con.print("RECEIVER SENSITIVITY: ");
  c.con.print_using("####.##", c.rx_sens_dbm);
  c.con.print(" DBM");
  c.con.end_line();
  c.con.tab(24);
  c.con.print_using("###.##", c.rx_sens_uv);
  c.con.print(" UV");
  c.con.end_line();
  c.con.end_line();
  show_antenna_line(c, "LOWER ANTENNA : ", c.gain_lower_dbi, c.height_lower_ft);
  show_antenna_line(c, "UPPER ANTENNA : ", c.gain_upper_dbi, c.height_upper_ft);
  c.con.end_line();
  c.con.print("COAXIAL LINE LOSSES : ");
  c.con.print_using("###.##", c.coax_loss_db);
  c.con.print(" DB");
  c.con.end_line();
}

void show_failure(Calculator& c, const RangeResult& r) {
  c.con.print(failure_text(r));
  c.con.end_line();
}

void show_outcome(Calculator& c, const RangeResult& r) {
  switch (r.outcome) {
    case RangeOutcome::kBelowCurve:
      c.con.print("RANGE NOT IN PROGRAM:  <");
      c.con.print_using("####", c.range_1_miles);
      c.con.print(" MILES");
      c.con.end_line();
      c.con.tab(24);
      c.con.print("<");
      c.con.print_using("####", c.curve.range[0]);
      break;
    case RangeOutcome::kBeyondCurve:
      c.con.print("RANGE NOT IN PROGRAM:  >");
      c.con.print_using("####", c.range_5_miles);
      c.con.print(" MILES");
      c.con.end_line();
      c.con.tab(24);
      c.con.print(">");
      c.con.print_using("####", c.curve.range[4]);
      break;
    case RangeOutcome::kOnCurve:
      c.con.print("MAXIMUM EXPECTED RANGE: ");
      c.con.print_using("#####", r.range_miles);
      c.con.print(" MILES");
      c.con.end_line();
      c.con.tab(25);
      c.con.print_using("#####", r.range_nmi);
      break;
  }
  c.con.print(" (NAUT MI)");
  c.con.end_line();
}

void show_computed(Calculator& c, const RangeResult& r) {
  c.con.end_line();
  if (failed_at_or_before(r, RangeStep::kPathBudget)) return show_failure(c, r);
  c.con.print_using("####.##", r.path_budget_db);
  c.con.print(" DB PATH");
  c.con.end_line();
  if (failed_at_or_before(r, RangeStep::kFreeSpace)) return show_failure(c, r);
  c.con.print("FREE SPACE PATH = ");
  c.con.print_using("#,###,###", r.free_space_miles);
  c.con.print(" MILES");
  c.con.end_line();
  c.con.end_line();
  if (r.failure) return show_failure(c, r);
  show_outcome(c, r);
}

// --- printer ------------------------------------------------------------------------------------

void print_band_line(Calculator& c) {
  c.con.lprint(c.print_margin);
  if (c.band == "L") {
    c.con.lprint("L-BAND PROPAGATION:  FREQ =");
    c.con.lprint_using("##,###.###", c.op_freq_mhz);
  } else {
    c.con.lprint(c.band);
    c.con.lprint("HF PROPAGATION:  FREQ =");
    c.con.lprint_using("####.###", c.op_freq_mhz);
  }
  c.con.lprint(" MHZ");
  c.con.lprint_end_line();
}

void print_rule(Calculator& c) {
  c.con.lprint(c.print_margin);
  c.con.lprint(c.rule_line);
  c.con.lprint_end_line();
}

void print_antenna_line(Calculator& c, const char* label, float gain_dbi, float height_ft) {
  c.con.lprint(c.print_margin);
  c.con.lprint(label);
  c.con.lprint_using("###.##", gain_dbi);
  c.con.lprint(" DBI @");
  c.con.lprint_number(height_ft);
  c.con.lprint("FT");
  c.con.lprint_end_line();
}

void print_parameters(Calculator& c) {
  c.con.lprint(c.print_margin);
  c.con.lprint("TITLE:  ");
  c.con.lprint(c.hardcopy_title);
  c.con.lprint_end_line();
  c.con.lprint_end_line();
  print_band_line(c);
  c.con.lprint_end_line();
  c.con.lprint(c.print_margin);
  c.con.lprint("TRANSMITTER POWER OUT:  ");
  c.con.lprint_using("##.#", c.tx_power_dbm);
  c.con.lprint(" DBM");
  c.con.lprint_end_line();
  c.con.lprint_tab(27);
  c.con.lprint_using("###,###.##", c.tx_power_w);
  c.con.lprint(" WATTS");
  c.con.lprint_end_line();
  c.con.lprint_end_line();
  c.con.lprint(c.print_margin);
  c.con.lprint("RECEIVER SENSITIVITY: ");
  c.con.lprint_using("####.##", c.rx_sens_dbm);
  c.con.lprint(" DBM");
  c.con.lprint_end_line();
  c.con.lprint_tab(31);
  c.con.lprint_using("###.##", c.rx_sens_uv);
  c.con.lprint(" UV");
  c.con.lprint_end_line();
  c.con.lprint_end_line();
  print_antenna_line(c, "LOWER ANTENNA : ", c.gain_lower_dbi, c.height_lower_ft);
  print_antenna_line(c, "UPPER ANTENNA:  ", c.gain_upper_dbi, c.height_upper_ft);
  c.con.lprint_end_line();
  c.con.lprint(c.print_margin);
  c.con.lprint("COAXIAL LINE LOSSES: ");
  c.con.lprint_using("###.##", c.coax_loss_db);
  c.con.lprint(" DB");
  c.con.lprint_end_line();
  c.con.lprint_end_line();
}

void print_failure(Calculator& c, const RangeResult& r) {
  c.con.lprint(c.print_margin);
  c.con.lprint(failure_text(r));
  c.con.lprint_end_line();
}

void print_outcome(Calculator& c, const RangeResult& r) {
  c.con.lprint(c.print_margin);
  switch (r.outcome) {
    case RangeOutcome::kBelowCurve:
      c.con.lprint("RANGE NOT IN PROGRAM: <");
      c.con.lprint_using("####", c.range_1_miles);
      c.con.lprint(" MILES");
      c.con.lprint_end_line();
      c.con.lprint_tab(30);
      c.con.lprint("<");
      c.con.lprint_using("####", c.curve.range[0]);
      break;
    case RangeOutcome::kBeyondCurve:
      c.con.lprint("RANGE NOT IN PROGRAM: >");
      c.con.lprint_using("####", c.range_5_miles);
      c.con.lprint(" MILES");
      c.con.lprint_end_line();
      c.con.lprint_tab(30);
      c.con.lprint(">");
      c.con.lprint_using("####", c.curve.range[4]);
      break;
    case RangeOutcome::kOnCurve:
      c.con.lprint("MAXIMUM EXPECTED RANGE:");
      c.con.lprint_using("#####", r.range_miles);
      c.con.lprint(" MILES");
      c.con.lprint_end_line();
      c.con.lprint_tab(31);
      c.con.lprint_using("#####", r.range_nmi);
      break;
  }
  c.con.lprint(" (NAUT MI)");
  c.con.lprint_end_line();
}

void print_computed(Calculator& c, const RangeResult& r) {
  if (failed_at_or_before(r, RangeStep::kPathBudget)) return print_failure(c, r);
  c.con.lprint(c.print_margin);
  c.con.lprint_using("####.##", r.path_budget_db);
  c.con.lprint(" DB PATH");
  c.con.lprint_end_line();
  c.con.lprint_end_line();
  if (failed_at_or_before(r, RangeStep::kFreeSpace)) return print_failure(c, r);
  c.con.lprint(c.print_margin);
  c.con.lprint("FREE SPACE PATH = ");
  c.con.lprint_using("#,###,###", r.free_space_miles);
  c.con.lprint(" MILES");
  c.con.lprint_end_line();
  c.con.lprint_end_line();
  if (r.failure) return print_failure(c, r);
  print_outcome(c, r);
}

}  // namespace

void show_results(Calculator& c) {
  show_parameters(c);
  c.result = compute_range(range_inputs(c));
  show_computed(c, c.result);
}

void print_report(Calculator& c) {
  print_rule(c);
  c.con.lprint_end_line();
  c.con.lprint_end_line();
  print_parameters(c);
  print_computed(c, c.result);
  c.con.lprint_end_line();
  print_rule(c);
  c.con.lprint_end_line();
  c.con.lprint_end_line();
}

}  // namespace rangecalc
