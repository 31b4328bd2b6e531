// The thirteen matching sections on their own: the title and question rows they leave on the
// screen, the re-asked stub and transformer answers, the trial impedances r_new, x_new, and the
// arithmetic failures they raise.
//
// Expected impedances were worked out independently with a short python3 model of the machine
// (64-bit-significand evaluation, a single-precision store at every named step); cases that run
// through sine, cosine, tangent or arc tangent allow a few single-precision steps, since the
// library's trigonometry may differ from the model in the last extended bit.
#include "zdesign/sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "tests/support/session.h"
#include "zdesign/design.h"
#include "zdesign/flow.h"

namespace {

using basrt::ArithmeticFault;
using zdesign::Design;

constexpr float kUntouched = 777.0f;  // what r_new, x_new hold before the section runs

struct Load {
  float freq_mhz;
  float r;
  float x;
};

struct Trial {
  session::Result session;
  zdesign::FreqArray r_new{};
  zdesign::FreqArray x_new{};
  std::string stub_type;
  std::string step_dir;
  std::optional<ArithmeticFault> fault;

  // The screen when the section has ended.
  const std::string& screen() const { return session.screen(-1); }
};

// Runs section `choice` over `loads` (freq_count = their number unless given) with `keys` typed.
Trial run_trial(int choice, const std::vector<Load>& loads, const std::string& keys,
                std::optional<float> freq_count = std::nullopt) {
  Trial t;
  t.session = session::run(
      [&](basrt::Console& con) {
        Design d(con);
        d.pi = 3.141593f;
        d.clear_screen_text = "\x0C";
        d.freq_count = freq_count.value_or(static_cast<float>(loads.size()));
        d.r_new.fill(kUntouched);
        d.x_new.fill(kUntouched);
        for (size_t k = 0; k < loads.size(); ++k) {
          d.freq_mhz[k + 1] = loads[k].freq_mhz;
          d.r_cur[k + 1] = loads[k].r;
          d.x_cur[k + 1] = loads[k].x;
        }
        con.print("THE SECTION MENU WAS HERE");
        try {
          zdesign::run_section(d, choice);
        } catch (const basrt::ArithmeticError& e) {
          t.fault = e.fault();
        }
        t.r_new = d.r_new;
        t.x_new = d.x_new;
        t.stub_type = d.trial.stub_type;
        t.step_dir = d.trial.step_dir;
      },
      keys);
  return t;
}

std::string pad_to(std::string text, size_t columns) {
  text.resize(columns, ' ');
  return text;
}

// --- screens ---------------------------------------------------------------------------------

struct ScreenCase {
  int choice;
  std::string keys;
  std::vector<std::string> rows;  // rows 1, 2, ... of the screen at the end
};

TEST(SectionScreen, TitleOnRowOneAndQuestionsBelow) {
  const std::string stub_row =
      pad_to("WHAT IS LENGTH (IN INCHES)? 100", 39) + "OPEN (O) OR SHORTED (S) STUB? S";
  // clang-format off
  const std::vector<ScreenCase> cases = {
      {1, "100\n", {"ADD SERIES CAPACITOR", "WHAT IS VALUE (IN PF)? 100", ""}},
      {2, "1\n", {"ADD SERIES INDUCTOR", "WHAT IS VALUE (IN UH)? 1", ""}},
      {3, "100\n1\n",
       {"ADD SERIES TUNED (SERIES L-C)", "WHAT IS VALUE OF C (IN PF)? 100",
        "WHAT IS VALUE OF L (IN UH)? 1", ""}},
      {4, "100\n1\n",
       {"ADD SERIES TUNED (PARALLEL L-C)", "WHAT IS VALUE OF C (IN PF)? 100",
        "WHAT IS VALUE OF L (IN UH)? 1", ""}},
      {5, "50\n.66\n100\n",
       {"ADD SERIES TRANSMISSION LINE", "WHAT IS LINE IMPEDANCE (OHMS)? 50",
        "WHAT IS VELOCITY FACTOR? .66", "WHAT IS LENGTH (IN INCHES)? 100", ""}},
      {6, "100\n", {"ADD SHUNT CAPACITOR", "WHAT IS VALUE OF C (IN PF)? 100", ""}},
      {7, "1\n", {"ADD SHUNT INDUCTOR", "WHAT IS VALUE OF L (IN UH)? 1", ""}},
      {8, "100\n1\n",
       {"ADD SHUNT TUNED (SERIES L-C)", "WHAT IS VALUE OF C (IN PF)? 100",
        "WHAT IS VALUE OF L (IN UH)? 1", ""}},
      {9, "100\n1\n",
       {"ADD SHUNT TUNED (PARALLEL L-C)", "WHAT IS VALUE OF C (IN PF)? 100",
        "WHAT IS VALUE OF L (IN UH)? 1", ""}},
      {10, "50\n1\n100\nS\n",
       {"ADD SHUNT TRANSMISSION LINE", "WHAT IS LINE IMPEDANCE (OHMS)? 50",
        "WHAT IS LINE VELOCITY FACTOR? 1", stub_row, ""}},
      {11, "U\n4\n",
       {"ADD TRANSFORMER", "STEP UP OR DOWN (U OR D)? U", "WHAT TRANSFORMATION RATIO? 4", ""}},
      {12, "10\n", {"ADD SERIES RESISTOR", "WHAT VALUE OF R? 10", ""}},
      {13, "10\n", {"ADD SHUNT RESISTOR", "WHAT VALUE OF R? 10", ""}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("choice " + std::to_string(c.choice));
    const Trial t = run_trial(c.choice, {{10, 50, 20}}, c.keys);
    ASSERT_EQ(t.session.status, 0) << t.session.errors;
    EXPECT_FALSE(t.fault.has_value());
    for (size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(session::row(t.screen(), static_cast<int>(r + 1)), c.rows[r]) << "row " << r + 1;
    }
  }
}

TEST(SectionScreen, StubQuestionStandsAtRowFourColumnForty) {
  const Trial t = run_trial(10, {{10, 50, 0}}, "50\n1\n100\no\n");
  ASSERT_EQ(t.session.waits.size(), 4u);
  // At the stub question the text stands behind the length answer, the cursor after "? ".
  const std::string& asking = t.session.screen(3);
  EXPECT_EQ(session::cells(asking, 4, 29, 11), "100        ");
  EXPECT_EQ(session::cells(asking, 4, 40, 30), "OPEN (O) OR SHORTED (S) STUB? ");
  EXPECT_EQ(session::row(asking, 5), "");
}

struct StubAnswerCase {
  std::string keys;  // the answers to the stub question, each ended by LF
  std::string stored;
  std::vector<std::string> rows_from_5;  // the bare re-asks below the stub text
};

TEST(SectionScreen, StubTakesOnlyOAndSAndAsksAgainWithBareQuestionMark) {
  // clang-format off
  const std::vector<StubAnswerCase> cases = {
      {"S\n", "S", {""}},
      {"s\n", "S", {""}},
      {"O\n", "O", {""}},
      {"o\n", "O", {""}},
      {"x\nOPEN\n\n s\n", "S", {"? OPEN", "?", "?  s", ""}},
      {"SHORTED\n1\no\n", "O", {"? 1", "? o", ""}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("answers " + c.keys);
    const Trial t = run_trial(10, {{10, 50, 0}}, "50\n1\n100\n" + c.keys);
    ASSERT_EQ(t.session.status, 0) << t.session.errors;
    EXPECT_EQ(t.stub_type, c.stored);
    const std::string first = c.keys.substr(0, c.keys.find('\n'));
    EXPECT_EQ(session::cells(t.screen(), 4, 40, static_cast<int>(30 + first.size())),
              "OPEN (O) OR SHORTED (S) STUB? " + first);
    for (size_t r = 0; r < c.rows_from_5.size(); ++r) {
      EXPECT_EQ(session::row(t.screen(), static_cast<int>(r + 5)), c.rows_from_5[r]);
    }
  }
}

TEST(SectionScreen, StubAnswerWithLeadingBlankIsTakenAsTextItem) {
  // A text item skips leading blanks, so " s" reads as "s".
  const Trial t = run_trial(10, {{10, 50, 0}}, "50\n1\n100\n s\n");
  EXPECT_EQ(t.stub_type, "S");
}

TEST(SectionScreen, TransformerStartsAgainOnAClearedScreenAfterAWrongDirection) {
  const Trial t = run_trial(11, {{10, 50, 20}}, "up\n\n3\nd\n4\n");
  ASSERT_EQ(t.session.status, 0) << t.session.errors;
  ASSERT_EQ(t.session.waits.size(), 5u);  // four direction questions and the ratio
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE("direction question " + std::to_string(w + 1));
    const std::string& s = t.session.screen(w);
    EXPECT_EQ(session::row(s, 1), "ADD TRANSFORMER");
    EXPECT_EQ(session::row(s, 2), "STEP UP OR DOWN (U OR D)?");
    EXPECT_EQ(session::row(s, 3), "");
  }
  EXPECT_EQ(session::row(t.screen(), 2), "STEP UP OR DOWN (U OR D)? d");
  EXPECT_EQ(session::row(t.screen(), 3), "WHAT TRANSFORMATION RATIO? 4");
  EXPECT_EQ(t.step_dir, "d");
  EXPECT_EQ(t.r_new[1], 12.5f);
  EXPECT_EQ(t.x_new[1], 5.0f);
}

TEST(SectionScreen, EmptyClearTextStillClearsTheScreen) {
  const auto result = session::run(
      [](basrt::Console& con) {
        Design d(con);
        d.pi = 3.141593f;
        d.freq_count = 1;
        con.print("OLD TEXT");
        zdesign::run_section(d, 12);
      },
      "10\n");
  EXPECT_EQ(session::row(result.screen(-1), 1), "ADD SERIES RESISTOR");
}

// --- trial impedances ------------------------------------------------------------------------

struct Expect {
  float r;
  float x;
};

struct ValueCase {
  std::string name;
  int choice;
  std::vector<Load> loads;
  std::string keys;
  std::vector<Expect> expected;  // per load
  float tolerance;               // 0: the model's single exactly
};

void check_values(const std::vector<ValueCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = run_trial(c.choice, c.loads, c.keys);
    ASSERT_EQ(t.session.status, 0) << t.session.errors;
    ASSERT_FALSE(t.fault.has_value());
    for (size_t k = 0; k < c.expected.size(); ++k) {
      EXPECT_NEAR(t.r_new[k + 1], c.expected[k].r, c.tolerance) << "r_new(" << k + 1 << ")";
      EXPECT_NEAR(t.x_new[k + 1], c.expected[k].x, c.tolerance) << "x_new(" << k + 1 << ")";
    }
  }
}

TEST(SeriesSections, ReactanceOfTheAddedElement) {
  // clang-format off
  check_values({
      // 1 / (2 pi 10 100e-6) = 159.15 ohms off the reactance; the resistance is copied.
      {"series C 100 pF", 1, {{10, 50, 0}, {2, 20, -30}}, "100\n",
       {{50, -159.15492248535156f}, {20, -825.774658203125f}}, 0},
      {"series C negative", 1, {{10, 50, 0}}, "-100\n", {{50, 159.15492248535156f}}, 0},
      {"series L 1 uH", 2, {{10, 50, 0}, {3.5f, 20, -30}}, "1\n",
       {{50, 62.83185958862305f}, {20, -8.008849143981934f}}, 0},
      {"series L-C at resonance", 3, {{10, 50, 20}}, "253.302902\n1\n",
       {{50, 19.999998092651367f}}, 0},
      // Below resonance (10 MHz) inductive, above it (20 MHz) capacitive.
      {"series parallel L-C", 4, {{10, 50, 5}, {20, 50, 5}}, "100\n1\n",
       {{50, 108.81729125976562f}, {50, -211.98443603515625f}}, 0},
  });
  // clang-format on
}

TEST(SeriesSections, TransmissionLine) {
  // clang-format off
  check_values({
      // A quarter wave inverts about line_z0: 50^2 / 10 = 250, 50^2 / (25 + j25) = 50 - j50.
      {"quarter wave 10 + j0", 5, {{10, 10, 0}}, "50\n1\n295.275\n",
       {{250.00001525878906f, -0.0003910097002517432f}}, 1e-4f},
      {"quarter wave 25 + j25", 5, {{10, 25, 25}}, "50\n1\n295.275\n",
       {{49.99997329711914f, -49.99998474121094f}}, 1e-4f},
      {"half wave 25 + j25", 5, {{10, 25, 25}, {10, 10, -40}}, "50\n1\n590.55\n",
       {{25.000011444091797f, 25.000022888183594f}, {9.999994277954102f, -39.999961853027344f}},
       1e-4f},
      {"zero length", 5, {{10, 30, 40}}, "50\n1\n0\n", {{30, 40}}, 1e-4f},
      {"matched line", 5, {{7, 50, 0}}, "50\n.8\n77\n", {{50, 0}}, 0},
      // Agrees with Z0 (Z + j Z0 tan bl) / (Z0 + j Z tan bl) at bl = 45.72 degrees.
      {"75-ohm line, 45.72 degrees", 5, {{21, 30, 20}}, "75\n.7\n50\n",
       {{88.41460418701172f, 83.46793365478516f}}, 1e-4f},
  });
  // clang-format on
}

TEST(SeriesSections, ElectricalLengthOfTheLine) {
  rf::SectionValues line;
  line.vel_factor = 0.66f;
  line.length_in = 100;
  // 100 x 1.2 x 14 / 39.37 / 0.66, about 64.65 degrees, for the line and the stub alike.
  EXPECT_EQ(rf::series_line_degrees(line, 14), 64.65467071533203f);
  EXPECT_EQ(rf::stub_degrees(line, 14), 64.65467071533203f);
}

TEST(ShuntSections, ElementAcrossTheNetwork) {
  // clang-format off
  check_values({
      {"shunt C 100 pF", 6, {{10, 50, 0}}, "100\n", {{45.508487701416016f, -14.296915054321289f}},
       0},
      {"shunt C 0 pF", 6, {{10, 50, 20}, {3, 7, -9}}, "0\n", {{50, 20}, {7, -9}}, 0},
      {"shunt L 1 uH", 7, {{10, 50, 0}}, "1\n", {{30.613670349121094f, 24.361581802368164f}}, 0},
      {"shunt L 0 uH shorts", 7, {{10, 50, 20}, {3, 10, -5}}, "0\n", {{0, 0}, {0, 0}}, 0},
      {"shunt series L-C", 8, {{10, 50, 0}}, "100\n1\n",
       {{39.387115478515625f, -20.4453182220459f}}, 0},
      {"shunt series L-C at resonance nearly shorts", 8, {{10, 50, 20}}, "253.302902\n1\n",
       {{1.9979365926438286e-14f, -1.0764772468974115e-06f}}, 0},
      {"shunt parallel L-C", 9, {{10, 50, 0}}, "100\n1\n",
       {{40.58595275878906f, 19.546817779541016f}}, 0},
  });
  // clang-format on
}

TEST(ShuntSections, Stubs) {
  // clang-format off
  check_values({
      // 147.6375 in at 10 MHz with velocity factor 1 is 45 electrical degrees.
      {"shorted 45 degrees", 10, {{10, 50, 0}}, "50\n1\n147.6375\nS\n",
       {{25.000001907348633f, 24.999998092651367f}}, 1e-4f},
      {"open 45 degrees", 10, {{10, 50, 0}}, "50\n1\n147.6375\nO\n",
       {{24.999988555908203f, -25.0f}}, 1e-4f},
      {"shorted zero length shorts", 10, {{10, 50, 20}}, "50\n1\n0\ns\n", {{0, 0}}, 0},
      {"open zero length leaves Z", 10, {{10, 50, 20}}, "50\n1\n0\no\n",
       {{50.00000762939453f, 19.99999237060547f}}, 1e-4f},
      {"shorted quarter wave leaves Z", 10, {{10, 50, 20}}, "50\n1\n295.275\nS\n",
       {{50.00000762939453f, 19.99999237060547f}}, 1e-4f},
      {"open quarter wave nearly shorts", 10, {{10, 50, 20}}, "50\n1\n295.275\nO\n",
       {{4.576403492273506e-12f, 1.6292065993184224e-05f}}, 1e-4f},
  });
  // clang-format on
}

TEST(OtherSections, TransformerAndResistors) {
  // clang-format off
  check_values({
      {"step up 4", 11, {{10, 12.5f, 5}, {20, 12.5f, 5}}, "u\n4\n", {{50, 20}, {50, 20}}, 0},
      {"step down 4", 11, {{10, 50, 20}}, "D\n4\n", {{12.5f, 5}}, 0},
      // Multiplies by the stored 1/3 (0.3333333433), not a division by 3 (16.666666).
      {"step down 3", 11, {{10, 50, 20}}, "d\n3\n", {{16.666667938232422f, 6.6666669845581055f}},
       0},
      {"step up 0", 11, {{10, 50, 20}}, "U\n0\n", {{0, 0}}, 0},
      {"step up 1", 11, {{10, 50, 20}}, "U\n1\n", {{50, 20}}, 0},
      {"series R 10", 12, {{10, 50, 20}, {5, 1, -2}}, "10\n", {{60, 20}, {11, -2}}, 0},
      {"series R negative", 12, {{10, 50, 20}}, "-20\n", {{30, 20}}, 0},
      {"shunt R 100 across 50", 13, {{10, 50, 0}}, "100\n", {{33.33333206176758f, 0}}, 0},
      {"shunt R 0 shorts", 13, {{10, 50, 20}}, "0\n", {{0, 0}}, 0},
      {"shunt R 50 across 30 - j40", 13, {{10, 30, -40}}, "50\n", {{25, -12.5f}}, 0},
  });
  // clang-format on
}

// --- the frequencies visited -----------------------------------------------------------------

struct CountCase {
  float freq_count;
  int written;  // r_new, x_new written for 1 .. written, the rest untouched
};

TEST(SectionLoop, VisitsOnlyOneToFreqCount) {
  const std::vector<Load> loads(10, Load{10, 50, 20});
  const std::vector<CountCase> cases = {{3, 3}, {2.5f, 2}, {0, 0}, {10, 10}, {11, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE("freq_count " + std::to_string(c.freq_count));
    const Trial t = run_trial(12, loads, "10\n", c.freq_count);
    for (int i = 1; i <= 10; ++i) {
      const bool written = i <= c.written;
      EXPECT_EQ(t.r_new[i], written ? 60.0f : kUntouched) << "r_new(" << i << ")";
      EXPECT_EQ(t.x_new[i], written ? 20.0f : kUntouched) << "x_new(" << i << ")";
    }
  }
}

// --- the table ---------------------------------------------------------------------------------

TEST(SectionTable, EachRowHasItsMenuNumberAndWords) {
  const auto table = zdesign::sections();
  ASSERT_EQ(table.size(), 13u);
  for (size_t k = 0; k < table.size(); ++k) {
    EXPECT_EQ(table[k].kind->choice, static_cast<int>(k + 1));
    EXPECT_EQ(std::stoi(std::string(table[k].kind->menu_words.substr(0, 2))),
              table[k].kind->choice);
    EXPECT_EQ(zdesign::section_of_choice(table[k].kind->choice), &table[k]);
    EXPECT_EQ(rf::section_kind(table[k].kind->choice), table[k].kind);
  }
  EXPECT_EQ(zdesign::section_of_choice(0), nullptr);
  EXPECT_EQ(zdesign::section_of_choice(14), nullptr);
  EXPECT_EQ(rf::section_kind(0), nullptr);
  EXPECT_EQ(rf::section_kind(14), nullptr);
}

// The kept sections with their values, run one after another from the load outward at each
// design frequency, give the dialog's accepted impedances bit for bit: the computation needs
// nothing but the values kept.
TEST(SectionTable, KeptSectionsRunAgainGiveTheAcceptedImpedances) {
  // A 100-ohm load at 13, 14 and 15 MHz through a quarter wave of 70.71-ohm line, a series C of
  // 300 pF, a 3:1 step down, a shorted stub, a shunt L-C and a shunt R, each kept.
  const std::string keys =
      "1\n50\n3\n13\n100,0\n14\n100,0\n15\n100,0\nY\nN\n"
      "5\n70.71\n1\n210.91\n1\n1\n300\n1\n11\nd\n3\n1\n10\n50\n0.66\n30\nS\n1\n"
      "9\n100\n1.2\n1\n13\n400\n1\n14\nN\n";
  std::vector<rf::KeptSection> kept;
  zdesign::FreqArray freq{}, r{}, x{};
  const auto result = session::run(
      [&](basrt::Console& con) {
        Design d(con);
        zdesign::FlowOperations ops;
        ops.section_kept = [&kept](Design& at_keep) {
          kept.push_back({at_keep.trial_section->kind, at_keep.trial});
        };
        zdesign::run_dialog(d, ops);
        freq = d.freq_mhz;
        r = d.r_cur;
        x = d.x_cur;
      },
      keys);
  ASSERT_EQ(result.status, 0) << result.errors;
  ASSERT_EQ(kept.size(), 6u);
  for (int i = 1; i <= 3; ++i) {
    rf::Impedance z{100, 0};
    for (const auto& k : kept) z = k.section->at(k.values, z, freq[i]);
    EXPECT_EQ(z.r, r[i]) << freq[i] << " MHz";
    EXPECT_EQ(z.x, x[i]) << freq[i] << " MHz";
  }
}

// --- arithmetic failures ---------------------------------------------------------------------

struct FaultCase {
  std::string name;
  int choice;
  Load load;
  std::string keys;
  ArithmeticFault fault;
};

TEST(SectionFaults, FailingFormulaRaisesInsteadOfStoring) {
  const auto div0 = ArithmeticFault::kDivisionByZero;
  const auto overflow = ArithmeticFault::kOverflow;
  // clang-format off
  const std::vector<FaultCase> cases = {
      {"series C of 0 pF", 1, {10, 50, 0}, "0\n", div0},
      {"series C at 0 MHz", 1, {0, 50, 0}, "100\n", div0},
      {"series L too large for a single", 2, {10, 50, 0}, "3E38\n", overflow},
      {"series L-C with 0 pF", 3, {10, 50, 0}, "0\n1\n", div0},
      {"series L-C at 0 MHz", 3, {0, 50, 0}, "100\n1\n", div0},
      // So close to resonance that w L / (1 - w^2 L C) passes the single range.
      {"series parallel L-C at resonance", 4, {10, 50, 5}, "2.53302905E-31\n1E33\n", overflow},
      {"line with velocity factor 0", 5, {10, 50, 0}, "50\n0\n100\n", div0},
      {"line: R = -line_z0, X = 0", 5, {10, -50, 0}, "50\n1\n100\n", div0},
      {"line: line_z0, R and X zero", 5, {10, 0, 0}, "0\n1\n100\n", div0},
      {"line: rotated coefficient exactly 1", 5, {10, 50, 0}, "0\n1\n0\n", div0},
      // B = 2^-10 S at 1 MHz, so B X = 1 with R = 0.
      {"shunt C resonating a pure reactance", 6, {1, 0, 1024}, "155.424728\n", div0},
      {"shunt L of 0 uH across 0 + j0", 7, {10, 0, 0}, "0\n", div0},
      {"shunt L resonating a pure reactance", 7, {10, 0, -62.83185958862305f}, "1\n", div0},
      {"shunt series L-C with 0 pF", 8, {10, 50, 0}, "0\n1\n", div0},
      {"shunt parallel L-C at resonance", 9, {10, 50, 0}, "2.53302905E-31\n1E33\n", overflow},
      {"stub with velocity factor 0", 10, {10, 50, 0}, "50\n0\n100\nS\n", div0},
      {"shorted zero-length stub across 0 + j0", 10, {10, 0, 0}, "50\n1\n0\nS\n", div0},
      {"step down with ratio 0", 11, {10, 50, 20}, "d\n0\n", div0},
      {"series R passing the single range", 12, {10, 3e38f, 0}, "3E38\n", overflow},
      {"shunt R of 0 across 0 + j0", 13, {10, 0, 0}, "0\n", div0},
      {"shunt R of -R across R + j0", 13, {10, 50, 0}, "-50\n", div0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = run_trial(c.choice, {c.load}, c.keys);
    ASSERT_EQ(t.session.status, 0) << t.session.errors;
    ASSERT_TRUE(t.fault.has_value());
    EXPECT_EQ(*t.fault, c.fault);
    EXPECT_EQ(t.x_new[1], kUntouched);  // nothing of the failed formula is stored
  }
}

TEST(SectionFaults, NearResonanceWithOrdinaryValuesIsLargeButFinite) {
  // A parallel L-C tuned to 10 MHz as closely as singles allow: the reactance is huge, not a
  // failure.
  const Trial t = run_trial(4, {{10, 50, 5}}, "253.302902\n1\n");
  EXPECT_FALSE(t.fault.has_value());
  EXPECT_EQ(t.x_new[1], 3667372288.0f);
}

}  // namespace
