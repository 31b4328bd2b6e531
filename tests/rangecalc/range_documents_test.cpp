// The range plot rangecalc publishes for a front-end that shows documents (the page's panel):
// replaced at each result screen, withdrawn when R starts a new calculation, made from the result
// on the screen even when it is made later (a replay), and the very drawing that --plot renders.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/devices/drawing.h"
#include "common/devices/graph_file.h"
#include "rangecalc/program.h"
#include "tests/rangecalc/script.h"
#include "tests/support/document_frontend.h"
#include "tests/support/subprocess.h"

namespace {

const std::string kDocument(rangecalc::kRangePlotDocument);

std::vector<std::string> plots_of(const std::string& keys, bool shows, bool all_at_once = false) {
  test_support::DocumentFrontend frontend(keys, shows, all_at_once);
  basrt::MemoryPrinterSink printer;
  basrt::Console console(frontend, printer);
  try {
    rangecalc::run_program(console);
  } catch (const basrt::InputEnded&) {
  }
  EXPECT_LE(frontend.made.size(), 1u);  // the range plot alone
  return frontend.made[kDocument];
}

// The --plot SVG of the native program for `keys` (the last result screen's).
std::string native_svg(const std::string& keys) {
  const std::string dir = subprocess::make_temp_dir();
  const subprocess::Outcome out =
      subprocess::run({RANGECALC_PROGRAM, "--plot", dir + "/plot.svg"}, keys, dir);
  EXPECT_TRUE(out.status == 0 || out.status == 3) << out.err;  // quit, or the keys ended
  return subprocess::read_file(dir + "/plot.svg");
}

// A document rendered as --plot renders its drawing.
std::string svg_of(const std::string& document) {
  const std::optional<basrt::Drawing> d = basrt::drawing_from_json(document);
  if (!d) return "not a drawing: " + document.substr(0, 40);
  std::string why;
  const std::string svg = basrt::render_drawing(*d, basrt::GraphFormat::kSvg, why);
  return why.empty() ? svg : why;
}

// The document drawn as --plot drew the file: the same bytes (an SVG file is too long to show).
testing::AssertionResult drawn_as_file(const std::string& document, const std::string& file) {
  const std::string drawn = svg_of(document);
  if (drawn == file) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < drawn.size() && at < file.size() && drawn[at] == file[at]) ++at;
  return testing::AssertionFailure()
         << "the document's SVG (" << drawn.size() << " bytes) and the file (" << file.size()
         << " bytes) differ from byte " << at << ": '" << drawn.substr(at, 60) << "' against '"
         << file.substr(at, 60) << "'";
}

// The worked VHF air-ground link, then R and a UHF link of other heights.
std::string first_keys() {
  rangecalc_test::Calculation k;
  k.title = "AIR-GROUND";
  k.sens = "-107";
  k.lower = "2";
  k.upper = "8";
  return rangecalc_test::start_keys(k);
}
std::string second_keys() {
  rangecalc_test::Calculation k;
  k.title = "UHF LINK";
  k.band = "U";
  k.freq = "300";
  k.lower = "3";
  k.upper = "5";
  return "R\n" + rangecalc_test::calculation_keys(k);
}

TEST(RangeDocuments, EachResultScreenReplacesThePlotAndANewCalculationWithdrawsIt) {
  // The first result, printed (the same result shown again), then R, and the second result.
  const auto plots = plots_of(first_keys() + "P\n" + second_keys() + "Q\n", true);
  ASSERT_EQ(plots.size(), 4u);
  EXPECT_EQ(plots[1], plots[0]);
  EXPECT_EQ(plots[2], "null");  // at the title question of the new calculation
  EXPECT_NE(plots[3], plots[0]);
  EXPECT_TRUE(drawn_as_file(plots[0], native_svg(first_keys() + "Q\n")));
  EXPECT_TRUE(drawn_as_file(plots[3], native_svg(first_keys() + second_keys() + "Q\n")));
}

TEST(RangeDocuments, AReplayMakesThePlotOfTheLastResultScreenNotOfTheAnswersAfterIt) {
  // Typed at once, as a kept session is resumed: the one wait at the end comes in the middle of
  // a new frequency (one out of the band answered, and asked again), after the second result.
  const std::string keys = first_keys() + second_keys() + "F\n9999\n";
  const auto plots = plots_of(keys, true, true);
  ASSERT_EQ(plots.size(), 1u);
  EXPECT_TRUE(drawn_as_file(plots[0], native_svg(keys)));
}

TEST(RangeDocuments, NoneAreMadeForAFrontEndThatDoesNotShowThem) {
  EXPECT_TRUE(plots_of(first_keys() + second_keys() + "Q\n", false).empty());
}

}  // namespace
