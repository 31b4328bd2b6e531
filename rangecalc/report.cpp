// The screen and printed reports: one description of the lines, written through one of two
// channels. The printer's lines start after its 7-blank margin, and the fields under another
// line's stand at the printer's own columns; the few labels the two reports spell differently
// are the channel's too. Each numbered field lines up with the one above it: the points of the
// watts and microvolt fields stand under that of the dBm fields (screen column 27, printer column
// 34), the nautical-mile digits under the statute-mile digits. A failed computation shows its
// message on the line of the first result it could not give, and nothing after it.
//
// A printing statement is known by the line of the description it stands on, which a printer
// fault names.
#include "rangecalc/report.h"

#include <source_location>
#include <string>
#include <string_view>

#include "rangecalc/range.h"

namespace rangecalc {

namespace {

using Where = std::source_location;

// What the two reports lay out differently.
struct Layout {
  bool printer;
  int watts_column;                 // the watts field under the transmitter power
  int microvolts_column;            // the microvolt field under the sensitivity
  int bound_column;                 // "<" or ">" under a range outside the curve
  int nmi_column;                   // the nautical miles under the range on the curve
  std::string_view upper_antenna;   // the upper antenna's label
  std::string_view coax_losses;     // the line losses' label
  std::string_view not_in_program;  // before "<" or ">"
  std::string_view maximum_range;   // before the range on the curve
  bool blank_after_path;            // an empty line between the path loss and free space
};

constexpr Layout kScreen{.printer = false,
                         .watts_column = 20,
                         .microvolts_column = 24,
                         .bound_column = 24,
                         .nmi_column = 25,
                         .upper_antenna = "UPPER ANTENNA : ",
                         .coax_losses = "COAXIAL LINE LOSSES : ",
                         .not_in_program = "RANGE NOT IN PROGRAM:  ",
                         .maximum_range = "MAXIMUM EXPECTED RANGE: ",
                         .blank_after_path = false};

// The printer's columns count from the paper's edge, the margin included.
constexpr Layout kPaper{.printer = true,
                        .watts_column = 27,
                        .microvolts_column = 31,
                        .bound_column = 30,
                        .nmi_column = 31,
                        .upper_antenna = "UPPER ANTENNA:  ",
                        .coax_losses = "COAXIAL LINE LOSSES: ",
                        .not_in_program = "RANGE NOT IN PROGRAM: ",
                        .maximum_range = "MAXIMUM EXPECTED RANGE:",
                        .blank_after_path = true};

// One report's way out: the console's screen verbs, or its printer verbs with the margin.
class Channel {
 public:
  Channel(Calculator& c, const Layout& layout) : c_(c), layout_(layout) {}

  const Layout& layout() const { return layout_; }

  // Starts a line at the left: the margin on paper, nothing on the screen.
  void begin(Where where = Where::current()) {
    if (layout_.printer) c_.con.lprint(c_.print_margin, where);
  }
  // Starts a line at the left with `text`.
  void start(std::string_view text, Where where = Where::current()) {
    begin(where);
    put(text, where);
  }
  void put(std::string_view text, Where where = Where::current()) {
    layout_.printer ? c_.con.lprint(text, where) : c_.con.print(text);
  }
  void field(std::string_view pattern, float value, Where where = Where::current()) {
    layout_.printer ? c_.con.lprint_using(pattern, value, where)
                    : c_.con.print_using(pattern, value);
  }
  void number(float value, Where where = Where::current()) {
    layout_.printer ? c_.con.lprint_number(value, where) : c_.con.print_number(value);
  }
  void tab(int column, Where where = Where::current()) {
    layout_.printer ? c_.con.lprint_tab(column, where) : c_.con.tab(column);
  }
  void end_line(Where where = Where::current()) {
    layout_.printer ? c_.con.lprint_end_line(where) : c_.con.end_line();
  }

 private:
  Calculator& c_;
  const Layout& layout_;
};

bool failed_at_or_before(const RangeResult& r, RangeStep step) {
  return r.failure && r.failure->step <= step;
}

void band_line(Channel& out, const Calculator& c) {
  if (c.band == "L") {
    out.start("L-BAND PROPAGATION:  FREQ =");
    out.field("##,###.###", c.op_freq_mhz);
  } else {
    out.start(c.band);
    out.put("HF PROPAGATION:  FREQ =");
    out.field("####.###", c.op_freq_mhz);
  }
  out.put(" MHZ");
  out.end_line();
}

void antenna_line(Channel& out, std::string_view label, float gain_dbi, float height_ft) {
  out.start(label);
  out.field("###.##", gain_dbi);
  out.put(" DBI @");
  out.number(height_ft);
  out.put("FT");
  out.end_line();
}

// From the band line to the line losses and the empty line under them.
void parameters(Channel& out, const Calculator& c) {
  const Layout& l = out.layout();
  band_line(out, c);
  out.end_line();
  out.start("TRANSMITTER POWER OUT:  ");
  out.field("##.#", c.tx_power_dbm);
  out.put(" DBM");
  out.end_line();
  out.tab(l.watts_column);
  out.field("###,###.##", c.tx_power_w);
  out.put(" WATTS");
  out.end_line();
  out.end_line();
  out.start("RECEIVER SENSITIVITY: ");
  out.field("####.##", c.rx_sens_dbm);
  out.put(" DBM");
  out.end_line();
  out.tab(l.microvolts_column);
  out.field("###.##", c.rx_sens_uv);
  out.put(" UV");
  out.end_line();
  out.end_line();
  antenna_line(out, "LOWER ANTENNA : ", c.gain_lower_dbi, c.height_lower_ft);
  antenna_line(out, l.upper_antenna, c.gain_upper_dbi, c.height_upper_ft);
  out.end_line();
  out.start(l.coax_losses);
  out.field("###.##", c.coax_loss_db);
  out.put(" DB");
  out.end_line();
  out.end_line();
}

void failure_line(Channel& out, const RangeResult& r) {
  out.start(basrt::fault_message(r.failure->fault));
  out.end_line();
}

// A range outside the curve: beyond its first or last point, in statute and nautical miles.
void bound_lines(Channel& out, std::string_view sign, float miles, float nmi) {
  out.start(out.layout().not_in_program);
  out.put(sign);
  out.field("####", miles);
  out.put(" MILES");
  out.end_line();
  out.tab(out.layout().bound_column);
  out.put(sign);
  out.field("####", nmi);
}

void outcome_lines(Channel& out, const Calculator& c, const RangeResult& r) {
  switch (r.outcome) {
    case RangeOutcome::kBelowCurve:
      bound_lines(out, "<", c.range_1_miles, c.curve.range[0]);
      break;
    case RangeOutcome::kBeyondCurve:
      bound_lines(out, ">", c.range_5_miles, c.curve.range[4]);
      break;
    case RangeOutcome::kOnCurve:
      out.start(out.layout().maximum_range);
      out.field("#####", r.range_miles);
      out.put(" MILES");
      out.end_line();
      out.tab(out.layout().nmi_column);
      out.field("#####", r.range_nmi);
      break;
  }
  out.put(" (NAUT MI)");
  out.end_line();
}

void computed(Channel& out, const Calculator& c, const RangeResult& r) {
  if (failed_at_or_before(r, RangeStep::kPathBudget)) return failure_line(out, r);
  out.begin();
  out.field("####.##", r.path_budget_db);
  out.put(" DB PATH");
  out.end_line();
  if (out.layout().blank_after_path) out.end_line();
  if (failed_at_or_before(r, RangeStep::kFreeSpace)) return failure_line(out, r);
  out.start("FREE SPACE PATH = ");
  out.field("#,###,###", r.free_space_miles);
  out.put(" MILES");
  out.end_line();
  out.end_line();
  if (r.failure) return failure_line(out, r);
  outcome_lines(out, c, r);
}

void rule(Channel& out, const Calculator& c) {
  out.start(c.rule_line);
  out.end_line();
}

}  // namespace

void show_results(Calculator& c) {
  Channel screen(c, kScreen);
  parameters(screen, c);
  c.result = compute_range(range_inputs(c));
  computed(screen, c, c.result);
}

void print_report(Calculator& c) {
  Channel paper(c, kPaper);
  rule(paper, c);
  paper.end_line();
  paper.end_line();
  paper.start("TITLE:  ");
  paper.put(c.hardcopy_title);
  paper.end_line();
  paper.end_line();
  parameters(paper, c);
  computed(paper, c, c.result);
  paper.end_line();
  rule(paper, c);
  paper.end_line();
  paper.end_line();
}

}  // namespace rangecalc
