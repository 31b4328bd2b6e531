// The drawing as JSON: every operation and field goes out and comes back whole, so that a
// renderer elsewhere draws what cairo draws here; text that is not such a drawing is refused.
#include "common/devices/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/devices/graph.h"
#include "common/devices/graph_file.h"

namespace {

using namespace basrt;

// A drawing with each kind of operation, numbers that need every bit, a line broken by a point
// that is not a number, and texts with the characters JSON escapes.
Drawing every_operation() {
  Drawing d;
  d.width = 640.5;
  d.height = 480;
  d.areas = {page_area(640.5, 480), {40, 30, 600, 450, 0.1, 1.0 / 3, -1e-300, 1e300}};
  d.add(draw::SetColour{{0.05, 0.25, 0.65}});
  d.add(draw::SetLineWidth{2.2});
  d.add(draw::SetDash{{7, 4}});
  d.add(draw::SetDash{});
  d.add(draw::SetFontSize{12.5});
  d.add(draw::MoveTo{1, {0.2, 0}});
  d.add(draw::LineTo{1, {0.3, 1e299}});
  d.add(draw::Polyline{1, {{0.1, 1}, {NAN, NAN}, {0.2, -2.5e-7}, {1.0 / 3, 5}}});
  d.add(draw::Rectangle{
      0, {-2, -12}, 4, 15.6, {"A \"QUOTED\" WORD", "TAB\tAND\nLINE"}, TextAlign::kCentre});
  d.add(draw::Arc{1, {0.25, 3}, 3.6, 0, 2 * M_PI});
  d.add(draw::NewSubPath{});
  d.add(draw::ClosePath{});
  d.add(draw::Stroke{});
  d.add(draw::Fill{});
  d.add(draw::FillPreserve{});
  d.add(draw::Clip{});
  d.add(draw::Save{});
  d.add(draw::Translate{0, {22, 301.5}});
  d.add(draw::Rotate{-M_PI / 2});
  d.add(draw::Text{0, {0, 0}, "PATH LOSS AT 150 MHZ (DB) \\ Ω", TextAlign::kEnd});
  d.add(draw::Restore{});
  draw::Label label;
  label.at = {300.25, 120};
  label.lines = {"MAXIMUM EXPECTED RANGE:", "   12 MILES"};
  label.place = LabelPlace::kBelowLeft;
  label.left = 84;
  label.top = 93;
  label.right = 772;
  label.bottom = 519;
  label.size = 12;
  label.line = 16;
  label.gap = 10;
  label.margin = 3;
  label.paper = {0.9, 0.95, 1};
  label.ink = {0.75, 0.1, 0.1};
  d.add(label);
  d.add(draw::Marker{1, {0.3, 2}, MarkerShape::kSquare, 9, {0.45, 0.45, 0.45}});
  return d;
}

TEST(DrawingJson, EveryOperationComesBackWhole) {
  const Drawing d = every_operation();
  const std::string json = drawing_json(d);
  const auto back = drawing_from_json(json);
  ASSERT_TRUE(back.has_value()) << json;
  EXPECT_EQ(drawing_json(*back), json);
  ASSERT_EQ(back->ops.size(), d.ops.size());
  for (size_t i = 0; i < d.ops.size(); ++i) EXPECT_EQ(back->ops[i].index(), d.ops[i].index());
  // The numbers to the last bit, the break in the line kept.
  const PlotArea& a = back->areas.at(1);
  EXPECT_EQ(a.x_max, 1.0 / 3);
  EXPECT_EQ(a.y_min, -1e-300);
  EXPECT_TRUE(back->areas.at(0).page);
  EXPECT_FALSE(a.page);
  const auto lines = back->all<draw::Polyline>();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->points.size(), 4u);
  EXPECT_TRUE(std::isnan(lines[0]->points[1].x));
  EXPECT_EQ(lines[0]->points[2].y, -2.5e-7);
  EXPECT_EQ(back->all<draw::Rotate>().at(0)->angle, -M_PI / 2);
  // The texts byte for byte.
  EXPECT_EQ(back->all<draw::Rectangle>().at(0)->fit.at(1), "TAB\tAND\nLINE");
  EXPECT_EQ(back->all<draw::Text>().at(0)->text, "PATH LOSS AT 150 MHZ (DB) \\ Ω");
  const draw::Label& l = *back->all<draw::Label>().at(0);
  EXPECT_EQ(l.place, LabelPlace::kBelowLeft);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"MAXIMUM EXPECTED RANGE:", "   12 MILES"}));
  EXPECT_EQ(l.ink.g, 0.1);
  EXPECT_EQ(l.paper.g, 0.95);
  EXPECT_EQ(l.left + l.top + l.right + l.bottom, 84 + 93 + 772 + 519);
  EXPECT_EQ(l.size + l.line + l.gap + l.margin, 12 + 16 + 10 + 3);
  const draw::Marker& m = *back->all<draw::Marker>().at(0);
  EXPECT_EQ(m.shape, MarkerShape::kSquare);
  EXPECT_EQ(m.area, 1u);
}

// The form a renderer elsewhere reads, written out by hand.
TEST(DrawingJson, TheFormIsNamedFieldsOfNamedOperations) {
  Drawing d;
  d.width = 200;
  d.height = 100;
  d.areas = {page_area(200, 100), {10, 5, 190, 95, 0, 1, -1, 1}};
  d.add(draw::SetColour{{1, 0.5, 0}});
  d.add(draw::Polyline{1, {{0, 0.25}, {NAN, NAN}, {1, -1}}});
  d.add(draw::Stroke{});
  d.add(draw::Text{0, {100, 20}, "A \"B\"", TextAlign::kCentre});
  const std::string form =
      R"({"width":200,"height":100,"areas":[)"
      R"({"left":0,"top":0,"right":200,"bottom":100,"x_min":0,"x_max":200,"y_min":100,)"
      R"("y_max":0,"page":true},)"
      R"({"left":10,"top":5,"right":190,"bottom":95,"x_min":0,"x_max":1,"y_min":-1,)"
      R"("y_max":1,"page":false}],"ops":[{"op":"set_colour","colour":[1,0.5,0]},)"
      "\n"
      R"({"op":"polyline","area":1,"points":[[0,0.25],[null,null],[1,-1]]},)"
      "\n"
      R"({"op":"stroke"},)"
      "\n"
      R"({"op":"text","area":0,"at":[100,20],"text":"A \"B\"","align":"centre"}]})"
      "\n";
  EXPECT_EQ(drawing_json(d), form);
  // Read back with its fields in another order and blanks between them.
  const auto read = drawing_from_json(
      R"( { "ops" : [ { "align" : "end", "text" : "Z", "at" : [ 1.5e1, 2 ], "area" : 0 ,)"
      R"( "op" : "text" } ], "areas" : [ { "page" : true, "y_max" : 0, "y_min" : 10, )"
      R"("x_max" : 10, "x_min" : 0, "bottom" : 10, "right" : 10, "top" : 0, "left" : 0 } ], )"
      R"("height" : 10, "width" : 10 } )");
  ASSERT_TRUE(read.has_value());
  const auto texts = read->all<draw::Text>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->at.x, 15);
  EXPECT_EQ(texts[0]->align, TextAlign::kEnd);
}

// A graph with everything a graph draws: its drawing read back from JSON renders the same file.
TEST(DrawingJson, AGraphReadBackRendersTheSameFile) {
  Graph g;
  g.title = {"VHF PATH LOSS", "A SECOND LINE"};
  g.x = {"RANGE (NAUT MI)", 0, 200, 25};
  g.y = {"PATH LOSS (DB)", 100, 180, 10};
  g.x_top = GraphScale{"RANGE (STATUTE MILES)", 1.151, 25};
  GraphLine curve;
  curve.points = {{10, 110}, {50, 130}, {NAN, NAN}, {100, 150}, {190, 175}};
  curve.dots = true;
  curve.legend = "PATH-LOSS CURVE";
  GraphLine level;
  level.pen = GraphPen::kLevel;
  level.points = {{0, 140}, {200, 140}};
  level.legend = "ALLOWABLE PATH LOSS";
  g.lines = {curve, level};
  GraphMark mark;
  mark.at = {70, 140};
  mark.place = LabelPlace::kAboveLeft;
  mark.label = {"MAXIMUM EXPECTED RANGE:", "   81 MILES (   70 NAUT MI)"};
  GraphMark arrow;
  arrow.at = {190, 140};
  arrow.kind = MarkKind::kArrowRight;
  arrow.label = {"RANGE NOT IN PROGRAM:"};
  g.marks = {mark, arrow};
  g.notes = {"A NOTE UNDER THE GRAPH"};
  const Drawing d = graph_drawing(g);
  const auto back = drawing_from_json(drawing_json(d));
  ASSERT_TRUE(back.has_value());
  for (const auto format : {GraphFormat::kSvg, GraphFormat::kPng}) {
    std::string why;
    const std::string file = render_drawing(d, format, why);
    ASSERT_EQ(why, "");
    ASSERT_GT(file.size(), 1000u);
    EXPECT_EQ(render_drawing(*back, format, why), file);
  }
}

TEST(DrawingJson, TextThatIsNotADrawingIsRefused) {
  const std::string good = drawing_json(every_operation());
  EXPECT_TRUE(drawing_from_json(good).has_value());
  const std::string cases[] = {
      "",
      "[]",
      good.substr(0, good.size() / 2),                  // cut short
      good + "x",                                       // something after it
      R"({"width":1,"height":1,"areas":[],"ops":[]})",  // no page
      R"({"width":1,"height":1,"areas":[{"left":0,"top":0,"right":1,"bottom":1,"x_min":0,)"
      R"("x_max":1,"y_min":1,"y_max":0,"page":true}],"ops":[{"op":"bogus"}]})",
      // An area the drawing does not have.
      R"({"width":1,"height":1,"areas":[{"left":0,"top":0,"right":1,"bottom":1,"x_min":0,)"
      R"("x_max":1,"y_min":1,"y_max":0,"page":true}],"ops":[{"op":"move_to","area":1,)"
      R"("at":[0,0]}]})",
      // A field of the wrong type, a field missing.
      R"({"width":1,"height":1,"areas":[{"left":0,"top":0,"right":1,"bottom":1,"x_min":0,)"
      R"("x_max":1,"y_min":1,"y_max":0,"page":true}],"ops":[{"op":"set_line_width",)"
      R"("width":"2"}]})",
      R"({"width":1,"height":1,"areas":[{"left":0,"top":0,"right":1,"bottom":1,"x_min":0,)"
      R"("x_max":1,"y_min":1,"y_max":0,"page":true}],"ops":[{"op":"text","area":0,)"
      R"("at":[0,0],"text":"A"}]})",
      std::string(100, '[') + std::string(100, ']'),  // nested past any drawing
  };
  for (const std::string& c : cases) EXPECT_FALSE(drawing_from_json(c).has_value()) << c;
}

// Every text cut short is refused; a text with one byte changed is refused or read as a
// drawing that writes itself back the same way.
TEST(DrawingJson, DamagedTextIsRefusedOrReadAsADrawing) {
  const std::string good = drawing_json(every_operation());
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    // Only the line end after the object may go.
    EXPECT_FALSE(drawing_from_json(good.substr(0, n)).has_value()) << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    for (const char c : {'0', '9', '-', '"', ',', ']', '}', 'n', 'e', ' '}) {
      std::string damaged = good;
      damaged[i] = c;
      const auto read = drawing_from_json(damaged);
      if (!read) continue;
      const std::string again = drawing_json(*read);
      const auto twice = drawing_from_json(again);
      ASSERT_TRUE(twice.has_value()) << i << " " << c;
      EXPECT_EQ(drawing_json(*twice), again) << i << " " << c;
    }
  }
}

}  // namespace
