// The documents zdesign publishes for a front-end that shows them (the page's panels): made only
// for such a front-end and only when it waits for the user, the design report's numbers against
// closed forms, and the drawings as JSON that reads back to the drawings themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/devices/drawing_json.h"
#include "zdesign/program.h"

namespace {

using nlohmann::json;

// Types `keys` (LF as Enter) one key a wait and keeps every document made at each wait.
class DocumentFrontend : public basrt::Frontend {
 public:
  DocumentFrontend(std::string keys, bool shows) : keys_(std::move(keys)), shows_(shows) {}

  basrt::Input await_keys(const basrt::Machine& m) override {
    for (const auto& [name, document] : m.documents) {
      if (document.serial > seen_) made[name].push_back(document.make());
    }
    seen_ = m.documents_published;
    basrt::Input in;
    if (next_ < keys_.size()) {
      const char c = keys_[next_++];
      in.keys.push_back(c == '\n' ? int{basrt::kKeyEnter} : static_cast<unsigned char>(c));
    } else {
      in.ended = true;
    }
    return in;
  }
  basrt::Input poll_keys(const basrt::Machine&) override { return {}; }
  basrt::Input pause(const basrt::Machine&, uint64_t) override { return {}; }
  void finish(const basrt::Machine&, int) override {}
  bool shows_documents() const override { return shows_; }

  std::map<std::string, std::vector<std::string>> made;

 private:
  std::string keys_;
  std::size_t next_ = 0;
  bool shows_;
  uint64_t seen_ = 0;
};

std::map<std::string, std::vector<std::string>> documents_of(const std::string& keys, bool shows) {
  DocumentFrontend frontend(keys, shows);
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

TEST(DesignDocuments, ADrawingReadsBackWholeInTheOrderDrawn) {
  basrt::Drawing d;
  d.width = 640;
  d.height = 480;
  d.areas = {basrt::PlotArea{0, 0, 640, 480, 0, 640, 480, 0},
             basrt::PlotArea{10, 20, 630, 470, -1, 1, -0.75, 0.75}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  d.add(basrt::DrawPath{
      1, {{0.1, 0.2}, {nan, 0}, {1.0 / 3, -2e-300}}, {{0.5, 0, 1}, 2.2, {4, 2}}, false});
  d.add(basrt::DrawText{
      1, {0, 0}, "\"VSWR\" \\ 2\n\x01", 11, basrt::TextAlign::kEnd, {}, 1, -2, true, true});
  d.add(basrt::DrawMarker{0, {320, 240}, basrt::MarkerShape::kRing, 7, {1, 0, 0}});
  const json j = json::parse(basrt::drawing_json(d));
  EXPECT_EQ(j["width"], 640.0);
  EXPECT_EQ(j["areas"][1], json::array({10.0, 20.0, 630.0, 470.0, -1.0, 1.0, -0.75, 0.75}));
  ASSERT_EQ(j["items"].size(), 3u);
  const json& path = j["items"][0];
  EXPECT_EQ(path["kind"], "path");
  EXPECT_EQ(path["area"], 1);
  EXPECT_EQ(path["clip"], false);
  EXPECT_EQ(path["width"], 2.2);
  EXPECT_EQ(path["dash"], json::array({4.0, 2.0}));
  EXPECT_EQ(path["colour"], json::array({0.5, 0.0, 1.0}));
  EXPECT_EQ(path["points"][0], json::array({0.1, 0.2}));
  EXPECT_TRUE(path["points"][1][0].is_null());             // the path breaks there
  EXPECT_EQ(path["points"][2][0].get<double>(), 1.0 / 3);  // every digit kept
  EXPECT_EQ(path["points"][2][1].get<double>(), -2e-300);
  const json& text = j["items"][1];
  EXPECT_EQ(text["kind"], "text");
  EXPECT_EQ(text["text"], "\"VSWR\" \\ 2\n\x01");
  EXPECT_EQ(text["align"], "end");
  EXPECT_EQ(text["dx"], 1.0);
  EXPECT_EQ(text["dy"], -2.0);
  EXPECT_EQ(text["vertical"], true);
  EXPECT_EQ(text["on_white"], true);
  const json& marker = j["items"][2];
  EXPECT_EQ(marker["kind"], "marker");
  EXPECT_EQ(marker["shape"], "ring");
  EXPECT_EQ(marker["at"], json::array({320.0, 240.0}));
}

}  // namespace
