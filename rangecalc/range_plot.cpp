// The result graph. Distances are in nautical miles along the axis, as the curve stores them, with
// statute miles (1.151 to the nautical mile) on the scale above; losses in dB at the band's
// reference frequency. Every number in a label is the screen's, in the screen's pattern.
#include "rangecalc/range_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/number_format.h"
#include "rangecalc/tables.h"

namespace rangecalc {

namespace {
// The parts of the graph, in a namespace of their own so that the page's build can name them all
// among the functions that never wait for a key (common/frontend/web/CMakeLists.txt).
namespace graph_parts {

constexpr double kMilesPerNauticalMile = 1.151;
constexpr int kFreeSpaceSteps = 240;

// A number in a pattern of the screen, without the blanks that right-align it there.
std::string field(std::string_view pattern, float value) {
  std::string text = basrt::format_pattern(pattern, value);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // The overflow form ends in the blank of the free format: "%1181100 ".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number in free format without the sign place and the blank after it: "25", "100000".
std::string free_number(float value) {
  std::string text = basrt::format_free(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The least of 1, 2, 2.5 and 5 times a power of ten that is at least `raw`.
double nice_step(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  }
  return 10 * power;
}

std::string band_name(const Calculator& c) {
  const BandDefinition* b = c.band.empty() ? nullptr : band_definition(c.band[0]);
  return b ? std::string(b->name) : c.band;
}

std::string frequency_text(const Calculator& c) {
  return field(c.band == "L" ? "##,###.###" : "####.###", c.op_freq_mhz) + " MHZ";
}

std::string heights_text(const Calculator& c) {
  return free_number(c.height_lower_ft) + " FT AND " + free_number(c.height_upper_ft) + " FT";
}

std::string reference_text(const Calculator& c) {
  return free_number(c.ref_freq_mhz) + " MHZ";
}

bool has_budget(const RangeResult& r) {
  return !r.failure || r.failure->step > RangeStep::kAdjustment;
}

// From 0 to a little past the last point of the curve.
basrt::GraphAxis distance_axis(const Calculator& c) {
  basrt::GraphAxis a;
  a.title = "RANGE (NAUT MI)";
  const double far = std::max(static_cast<double>(c.curve.range[4]), 1.0) * 1.08;
  a.step = nice_step(far / 8);
  a.min = 0;
  a.max = std::ceil(far / a.step) * a.step;
  return a;
}

// The curve's losses and the level of the budget, with room around them.
basrt::GraphAxis loss_axis(const Calculator& c) {
  double low = c.curve.loss[0];
  double high = c.curve.loss[4];
  if (has_budget(c.result)) {
    low = std::min(low, static_cast<double>(c.result.adjusted_budget_db));
    high = std::max(high, static_cast<double>(c.result.adjusted_budget_db));
  }
  basrt::GraphAxis a;
  a.title = "PATH LOSS AT " + reference_text(c) + " (DB)";
  a.step = nice_step((high - low) / 7);
  a.min = std::floor((low - a.step / 2) / a.step) * a.step;
  // A step more above, for the label over the level.
  a.max = std::ceil((high + a.step) / a.step) * a.step;
  return a;
}

basrt::GraphLine free_space_line(const Calculator& c, const basrt::GraphAxis& x) {
  basrt::GraphLine line;
  line.pen = basrt::GraphPen::kReference;
  line.legend = "FREE SPACE AT " + reference_text(c);
  // Closer together near 0, where the loss changes fastest.
  for (int k = 1; k <= kFreeSpaceSteps; ++k) {
    const double t = static_cast<double>(k) / kFreeSpaceSteps;
    const double d = x.max * t * t;
    line.points.push_back({d, free_space_loss_db(d, c.ref_freq_mhz)});
  }
  return line;
}

basrt::GraphLine curve_line(const Calculator& c) {
  basrt::GraphLine line;
  line.pen = basrt::GraphPen::kCurve;
  line.dots = true;
  line.legend = "PATH-LOSS CURVE, " + heights_text(c);
  for (size_t k = 0; k < c.curve.loss.size(); ++k) {
    line.points.push_back({c.curve.range[k], c.curve.loss[k]});
  }
  return line;
}

basrt::GraphLine budget_line(const Calculator& c, const basrt::GraphAxis& x) {
  basrt::GraphLine line;
  line.pen = basrt::GraphPen::kLevel;
  const float b = c.result.adjusted_budget_db;
  line.legend = "ALLOWABLE PATH LOSS AT " + reference_text(c) + ": " + field("####.##", b) + " DB";
  line.points = {{x.min, b}, {x.max, b}};
  return line;
}

// A range outside the curve: an arrow from the end it lies past, with the screen's bound.
basrt::GraphMark outside_mark(basrt::MarkKind kind, basrt::GraphPoint end, const std::string& sign,
                              float miles) {
  basrt::GraphMark m;
  m.kind = kind;
  m.place = kind == basrt::MarkKind::kArrowLeft ? basrt::LabelPlace::kBelowRight
                                                : basrt::LabelPlace::kAboveLeft;
  m.at = end;
  m.label = {"RANGE NOT IN PROGRAM:",
             sign + " " + field("####", miles) + " MILES (" + sign + " " +
                 field("####", static_cast<float>(end.x)) + " NAUT MI)"};
  return m;
}

// The range where the level meets the curve, or the end of the curve it lies beyond, in the
// words of the screen.
basrt::GraphMark range_mark(const Calculator& c) {
  const RangeResult& r = c.result;
  basrt::GraphMark m;
  const double b = r.adjusted_budget_db;
  switch (r.outcome) {
    case RangeOutcome::kBelowCurve:
      // The curve lies wholly above the level: the label goes under it.
      return outside_mark(basrt::MarkKind::kArrowLeft, {c.curve.range[0], b}, "<", c.range_1_miles);
    case RangeOutcome::kBeyondCurve:
      // The curve lies wholly under the level: the label goes over it.
      return outside_mark(
          basrt::MarkKind::kArrowRight, {c.curve.range[4], b}, ">", c.range_5_miles);
    case RangeOutcome::kOnCurve:
      // Short of the range the rising curve stays under the level: the label goes over it.
      m.kind = basrt::MarkKind::kPoint;
      m.place = basrt::LabelPlace::kAboveLeft;
      m.at = {r.curve_range_nmi, b};
      m.label = {
          "MAXIMUM EXPECTED RANGE:",
          field("#####", r.range_miles) + " MILES (" + field("#####", r.range_nmi) + " NAUT MI)"};
      break;
  }
  return m;
}

std::vector<std::string> notes_of(const Calculator& c) {
  const RangeResult& r = c.result;
  if (r.failure && r.failure->step <= RangeStep::kPathBudget) {
    return {std::string(basrt::fault_message(r.failure->fault))};
  }
  std::string first = field("####.##", r.path_budget_db) + " DB PATH AT " + frequency_text(c);
  if (r.failure && r.failure->step <= RangeStep::kFreeSpace) {
    return {first, std::string(basrt::fault_message(r.failure->fault))};
  }
  std::vector<std::string> notes{
      first + ", FREE SPACE PATH = " + field("#,###,###", r.free_space_miles) + " MILES"};
  if (r.failure) notes.push_back(std::string(basrt::fault_message(r.failure->fault)));
  return notes;
}

}  // namespace graph_parts

using namespace graph_parts;

}  // namespace

double free_space_loss_db(double distance_nmi, double freq_mhz) {
  return 37 + 20 * std::log10(freq_mhz) + 20 * std::log10(kMilesPerNauticalMile * distance_nmi);
}

basrt::Graph range_graph(const Calculator& c) {
  basrt::Graph g;
  g.title.push_back(band_name(c) + " PATH LOSS AT " + frequency_text(c) + ", ANTENNAS AT " +
                    heights_text(c));
  if (!c.hardcopy_title.empty()) g.title.push_back(c.hardcopy_title);
  g.x = distance_axis(c);
  g.y = loss_axis(c);
  g.x_top = basrt::GraphScale{"RANGE (STATUTE MILES)",
                              kMilesPerNauticalMile,
                              nice_step(g.x.max * kMilesPerNauticalMile / 8)};
  g.lines.push_back(free_space_line(c, g.x));
  g.lines.push_back(curve_line(c));
  if (has_budget(c.result)) {
    g.lines.push_back(budget_line(c, g.x));
    if (!c.result.failure) {
      const basrt::GraphMark mark = range_mark(c);
      if (c.result.outcome == RangeOutcome::kOnCurve) {
        basrt::GraphLine down;
        down.pen = basrt::GraphPen::kConnection;
        down.points = {{mark.at.x, g.y.min}, mark.at};
        g.lines.push_back(down);
      }
      g.marks.push_back(mark);
    }
  }
  g.notes = notes_of(c);
  return g;
}

}  // namespace rangecalc
