// The documents zdesign publishes for a front-end that shows them (the page's panels): made only
// for such a front-end and only when it waits for the user, the design report's numbers against
// closed forms, and the drawings as the JSON of their operations, marking the closed forms' points.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/devices/drawing.h"
#include "tests/support/document_frontend.h"
#include "zdesign/program.h"

namespace {

using nlohmann::json;

std::map<std::string, std::vector<std::string>> documents_of(const std::string& keys, bool shows) {
  test_support::DocumentFrontend frontend(keys, shows);
  basrt::MemoryPrinterSink printer;
  basrt::Console console(frontend, printer);
  try {
    zdesign::run_program_with(console, zdesign::ProgramSettings{});
  } catch (const basrt::InputEnded&) {
  }
  return frontend.made;
}

// Text mode, 50 ohms, one frequency: 146 MHz, 50 - j25 ohms; accepted, not printed; a series
// inductor of 25 ohms' reactance there (0.027252 uH) tried and kept; then the section menu.
const std::string kKeys = "1\n50\n1\n146\n50,-25\nY\nN\n2\n.027252\n1\n";

TEST(DesignDocuments, TheReportHoldsTheQualityOfEachDesignFrequencyAfterEachStep) {
  const auto made = documents_of(kKeys, true);
  ASSERT_EQ(made.count("report"), 1u);
  const auto& reports = made.at("report");
  // After the load entry, the trial and the keep; each made once, at the wait that followed.
  ASSERT_EQ(reports.size(), 3u);
  const json load = json::parse(reports[0]);
  EXPECT_EQ(load["event"], "load");
  EXPECT_EQ(load["z0"], 50.0);
  ASSERT_EQ(load["points"].size(), 1u);
  const json& p = load["points"][0];
  EXPECT_FLOAT_EQ(p["f"].get<float>(), 146.0f);
  EXPECT_EQ(p["z"], json::array({50.0, -25.0}));
  // Γ = (Z - z0) / (Z + z0) = -j25 / (100 - j25).
  const double gamma = 25 / std::hypot(100.0, 25.0);
  EXPECT_NEAR(p["gamma"].get<double>(), gamma, 1e-7);
  EXPECT_NEAR(p["vswr"].get<double>(), (1 + gamma) / (1 - gamma), 1e-6);
  EXPECT_NEAR(p["return_loss_db"].get<double>(), -20 * std::log10(gamma), 1e-5);
  EXPECT_NEAR(p["mismatch_loss_db"].get<double>(), -10 * std::log10(1 - gamma * gamma), 1e-6);
  EXPECT_TRUE(load["band_quality"].is_null());  // no load file
  EXPECT_TRUE(load["network"].empty());

  const json trial = json::parse(reports[1]);
  EXPECT_EQ(trial["event"], "trial");
  EXPECT_TRUE(trial["trial"].get<bool>());
  ASSERT_EQ(trial["network"].size(), 1u);
  const json kept = json::parse(reports[2]);
  EXPECT_EQ(kept["event"], "kept");
  EXPECT_EQ(kept["network"], trial["network"]);
  // The inductor's 25 ohms cancel the load's reactance: a match, to the table's digits.
  const json& z = kept["points"][0]["z"];
  EXPECT_NEAR(z[0].get<double>(), 50, 1e-3);
  EXPECT_NEAR(z[1].get<double>(), 0, 5e-3);
  EXPECT_NEAR(kept["points"][0]["vswr"].get<double>(), 1, 1e-3);
  EXPECT_TRUE(kept["points"][0]["return_loss_db"].is_number());  // finite here

  // The drawings follow what is kept: after the load entry and the keep.
  EXPECT_EQ(made.at("plot").size(), 2u);
  EXPECT_EQ(made.at("chart").size(), 2u);
}

TEST(DesignDocuments, NoneAreMadeForAFrontEndThatDoesNotShowThem) {
  EXPECT_TRUE(documents_of(kKeys, false).empty());
}

// The markers of area `area` in `d` of shape `shape`.
std::vector<basrt::draw::Marker> markers_of(const basrt::Drawing& d, std::size_t area,
                                            basrt::MarkerShape shape) {
  std::vector<basrt::draw::Marker> found;
  for (const auto* m : d.all<basrt::draw::Marker>()) {
    if (m->area == area && m->shape == shape) found.push_back(*m);
  }
  return found;
}

TEST(DesignDocuments, TheChartIsADrawingOfItsOperationsWithTheLoadAndTheMatchedPoint) {
  const auto made = documents_of(kKeys, true);
  const std::string& text = made.at("chart").back();  // after the keep
  const auto chart = basrt::drawing_from_json(text);
  ASSERT_TRUE(chart.has_value());
  EXPECT_EQ(basrt::drawing_json(*chart), text);  // reads back whole
  ASSERT_EQ(chart->areas.size(), 2u);
  EXPECT_TRUE(chart->areas[0].page);
  // Γ of the load, -j25 / (100 - j25) = (625 - j2500) / 10625, ringed; the matched point at the
  // centre, a dot.
  const auto rings = markers_of(*chart, 1, basrt::MarkerShape::kRing);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0].at.x, 625.0 / 10625, 1e-7);
  EXPECT_NEAR(rings[0].at.y, -2500.0 / 10625, 1e-7);
  const auto dots = markers_of(*chart, 1, basrt::MarkerShape::kDot);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_NEAR(dots[0].at.x, 0, 1e-4);
  EXPECT_NEAR(dots[0].at.y, 0, 1e-4);
}

TEST(DesignDocuments, ThePlotMarksTheLoadsVswrAtItsFrequency) {
  const auto made = documents_of(kKeys, true);
  const auto plot = basrt::drawing_from_json(made.at("plot").front());  // the load alone
  ASSERT_TRUE(plot.has_value());
  const auto dots = markers_of(*plot, 1, basrt::MarkerShape::kDot);
  ASSERT_EQ(dots.size(), 1u);
  const double gamma = 25 / std::hypot(100.0, 25.0);
  EXPECT_EQ(dots[0].at.x, 146.0);  // the single 146, exactly
  EXPECT_NEAR(dots[0].at.y, (1 + gamma) / (1 - gamma), 1e-6);
}

}  // namespace
