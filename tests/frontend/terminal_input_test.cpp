// The one reading of what a terminal sends: answers to the start-up query and typed keys on one
// stream, cut into reads anywhere and at any time. An answer never becomes a key, however it is
// split and however late its pieces come, within the answer window or after it; keys around it
// and between its pieces stay keys; the answers choose the protocol. The clock is the test's own:
// reads are fed at given times, and held bytes are settled when they fall due, as the terminal's
// wait does.
#include "common/frontend/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/model/machine.h"

namespace {

using basrt::GraphicsChoice;
using basrt::GraphicsProtocol;
using basrt::TerminalInput;
using Ms = TerminalInput::Ms;

struct Read {
  Ms at;  // since the query went out
  std::string bytes;
};

// Feeds the reads at their times, settling held bytes whenever they fall due before the next
// read (the wait wakes then), and at the end long after everything. The keys, in order.
std::vector<int> run(TerminalInput& input, const std::vector<Read>& reads, bool asked = true) {
  if (asked) input.expect_answers(0);
  std::vector<int> keys;
  const auto take = [&keys](const std::vector<int>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
  };
  for (const Read& r : reads) {
    if (const Ms due = input.due(); due >= 0 && due <= r.at) take(input.settle(due));
    take(input.feed(r.bytes, r.at));
  }
  if (const Ms due = input.due(); due >= 0) take(input.settle(due));
  return keys;
}

std::string names(const std::vector<int>& keys) {
  std::string s;
  for (const int k : keys) s += basrt::key_name(k) + " ";
  return s;
}

const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kCell = "\x1b[6;20;10t";
const std::string kDa1Sixel = "\x1b[?63;1;2;4;6;9;15;22c";
const std::string kDa1Plain = "\x1b[?62;1;6;9;15;22c";

struct Answer {
  const char* what;
  std::vector<std::string> pieces;  // as the reads deliver them
  bool tmux;
  bool complete;
  GraphicsProtocol chosen;
};

TEST(GraphicsDetection, TheAnswersChooseTheProtocol) {
  const Answer answers[] = {
      {"kitty", {kKittyOk + kCell + kDa1Plain}, false, true, GraphicsProtocol::kKitty},
      {"kitty cut in pieces",
       {"\x1b_Gi=3", "1;OK\x1b", "\\\x1b[?6", "2;1c"},
       false,
       true,
       GraphicsProtocol::kKitty},
      {"kitty refusing",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\" + kDa1Plain},
       false,
       true,
       GraphicsProtocol::kBraille},
      {"sixel only", {kCell + kDa1Sixel}, false, true, GraphicsProtocol::kSixel},
      {"kitty and sixel", {kKittyOk + kDa1Sixel}, false, true, GraphicsProtocol::kKitty},
      {"neither", {kDa1Plain}, false, true, GraphicsProtocol::kBraille},
      {"no answer", {}, false, false, GraphicsProtocol::kBraille},
      {"typed ahead around it",
       {"ab\x1b[A", kDa1Sixel + "cd"},
       false,
       true,
       GraphicsProtocol::kSixel},
      {"tmux without sixel", {"\x1b[?1;2c"}, true, true, GraphicsProtocol::kBraille},
      {"tmux passing sixel", {"\x1b[?1;2;4c"}, true, true, GraphicsProtocol::kSixel},
      {"tmux and a kitty answer",
       {kKittyOk + "\x1b[?1;2c"},
       true,
       true,
       GraphicsProtocol::kBraille},
      {"class 4 is no sixel", {"\x1b[?4;6c"}, false, true, GraphicsProtocol::kBraille},
  };
  for (const Answer& a : answers) {
    TerminalInput input;
    std::vector<Read> reads;
    for (const std::string& piece : a.pieces) reads.push_back({1, piece});
    run(input, reads);
    const basrt::TerminalAnswers& t = input.answers();
    EXPECT_EQ(t.complete(), a.complete) << a.what;
    EXPECT_EQ(basrt::choose_protocol(GraphicsChoice::kAuto, t, a.tmux), a.chosen) << a.what;
    EXPECT_EQ(basrt::choose_protocol(GraphicsChoice::kBraille, t, a.tmux),
              GraphicsProtocol::kBraille);
  }
  TerminalInput input;
  run(input, {{1, kCell + "\x1b[?1c"}});
  EXPECT_EQ(input.answers().cell_width(), 10);
  EXPECT_EQ(input.answers().cell_height(), 20);
}

// A protocol the user chose is taken unless the terminal said it lacks it; then braille, and
// one line says why (the front-end writes it to standard error once the terminal is given back).
TEST(GraphicsDetection, AChosenProtocolTheTerminalLacksGivesBrailleAndSaysWhy) {
  struct Row {
    const char* what;
    GraphicsChoice choice;
    std::string answers;
    bool tmux;
    GraphicsProtocol chosen;
    const char* why;  // part of the line, "" for none
  };
  const Row rows[] = {
      {"kitty in kitty",
       GraphicsChoice::kKitty,
       kKittyOk + kDa1Plain,
       false,
       GraphicsProtocol::kKitty,
       ""},
      {"kitty in xterm",
       GraphicsChoice::kKitty,
       kDa1Sixel,
       false,
       GraphicsProtocol::kBraille,
       "did not answer the kitty graphics query"},
      {"kitty in tmux",
       GraphicsChoice::kKitty,
       kKittyOk + "\x1b[?1;2c",
       true,
       GraphicsProtocol::kBraille,
       "tmux does not pass kitty images on"},
      {"kitty, a silent terminal", GraphicsChoice::kKitty, "", false, GraphicsProtocol::kKitty, ""},
      {"sixel in xterm", GraphicsChoice::kSixel, kDa1Sixel, false, GraphicsProtocol::kSixel, ""},
      {"sixel in kitty",
       GraphicsChoice::kSixel,
       kKittyOk + kDa1Plain,
       false,
       GraphicsProtocol::kBraille,
       "does not list sixel"},
      {"sixel, a silent terminal", GraphicsChoice::kSixel, "", false, GraphicsProtocol::kSixel, ""},
  };
  for (const Row& r : rows) {
    TerminalInput input;
    run(input, {{1, r.answers}});
    std::string why;
    EXPECT_EQ(basrt::choose_protocol(r.choice, input.answers(), r.tmux, &why), r.chosen) << r.what;
    if (*r.why == '\0') {
      EXPECT_EQ(why, "") << r.what;
    } else {
      EXPECT_NE(why.find(r.why), std::string::npos) << r.what << ": " << why;
    }
  }
}

// xterm tells the largest image it takes; a cell size out of all proportion is not taken.
TEST(GraphicsDetection, TheImageLimitAndTheCellSizeAsTold) {
  TerminalInput input;
  run(input, {{1, "\x1b[6;20;10t\x1b[?2;0;1000;1000S" + kDa1Sixel}});
  EXPECT_EQ(input.answers().image_width_limit(), 1000);
  EXPECT_EQ(input.answers().image_height_limit(), 1000);
  EXPECT_EQ(input.answers().cell_width(), 10);
  TerminalInput hostile;
  run(hostile, {{1, "\x1b[6;2000;2000t\x1b[?2;3;0;0S" + kDa1Sixel}});
  EXPECT_EQ(hostile.answers().cell_width(), 0);
  EXPECT_EQ(hostile.answers().image_width_limit(), 0);  // status 3: failure
}

// The answers of the terminals we know, each with a key typed before the query was answered and
// one after: every split of the bytes into two reads, with the second read coming after each of
// a range of delays that keeps within the answer window (past the Esc time too), gives the two
// keys and nothing else, and reads the answers as when they came whole.
struct Terminal {
  const char* name;
  std::string answers;
};

const Terminal kTerminals[] = {
    {"kitty", kKittyOk + kCell + kDa1Plain},
    {"xterm with sixel", kCell + "\x1b[?2;0;1000;1000S" + kDa1Sixel},
    {"kitty refusing", "\x1b_Gi=31;EINVAL:bad\x1b\\" + kDa1Plain},
    {"DA1 alone", "\x1b[?62;4c"},
    {"a long DA1", "\x1b[?64;1;2;4;6;9;15;16;17;18;21;22;28;29;101;102;103;104;105;106c"},
};

TEST(AnswersNeverTyped, EverySplitAtAnyDelayWithinTheWindow) {
  const Ms delays[] = {0, 39, 41, 100, 500, 990};
  for (const Terminal& t : kTerminals) {
    const std::string bytes = "a" + t.answers + "z";
    TerminalInput whole;
    ASSERT_EQ(names(run(whole, {{1, bytes}})), "a z ") << t.name;
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      for (const Ms delay : delays) {
        TerminalInput input;
        const std::vector<int> keys =
            run(input, {{1, bytes.substr(0, cut)}, {1 + delay, bytes.substr(cut)}});
        ASSERT_EQ(names(keys), "a z ") << t.name << ", cut at " << cut << ", " << delay << " ms";
        ASSERT_EQ(input.answers().kitty(), whole.answers().kitty()) << t.name;
        ASSERT_EQ(input.answers().sixel(), whole.answers().sixel()) << t.name;
        ASSERT_EQ(input.answers().cell_width(), whole.answers().cell_width()) << t.name;
        ASSERT_TRUE(input.answers().complete()) << t.name;
      }
    }
  }
}

// The same answers a byte a read, the reads spread evenly over nearly the whole window.
TEST(AnswersNeverTyped, AByteAReadSpreadOverTheWindow) {
  for (const Terminal& t : kTerminals) {
    const std::string bytes = "a" + t.answers + "z";
    const Ms step = (basrt::kGraphicsAnswerLimitMs - 2) / static_cast<Ms>(bytes.size());
    std::vector<Read> reads;
    for (size_t i = 0; i < bytes.size(); ++i) {
      reads.push_back({1 + step * static_cast<Ms>(i), bytes.substr(i, 1)});
    }
    TerminalInput input;
    EXPECT_EQ(names(run(input, reads)), "a z ") << t.name;
    EXPECT_TRUE(input.answers().complete()) << t.name;
  }
}

// The cases the fault showed: an answer whose first read ended after the Esc (or inside the
// sequence) and whose rest came 100 ms later.
TEST(AnswersNeverTyped, TheReportedSplits) {
  const std::vector<std::vector<Read>> splits = {
      {{1, "\x1b"}, {101, "_Gi=31;OK\x1b\\" + kDa1Plain}},
      {{1, "\x1b[6;20"}, {101, ";10t" + kDa1Plain}},
      {{1, "\x1b[?62;"}, {101, "4c"}},
  };
  for (const std::vector<Read>& reads : splits) {
    TerminalInput input;
    EXPECT_EQ(names(run(input, reads)), "") << reads[0].bytes;
    EXPECT_TRUE(input.answers().complete());
  }
}

// Until DA1 has come, the rest of a cut answer is its rest however late it comes (past the window,
// seconds on), and however slowly (a byte a read, gaps past the Esc time); a key typed between
// the pieces is that key, and the pieces still make the answer.
TEST(AnswersNeverTyped, LateAndSlowRestsAndKeysBetweenThePieces) {
  struct Row {
    const char* what;
    std::vector<Read> reads;
    const char* keys;
  };
  const std::string rest_of_kitty = "1;OK\x1b\\" + kCell + kDa1Plain;
  const Row rows[] = {
      {"DA1 finished 1.5 s later", {{1, "\x1b[?62;"}, {1500, "4c"}}, ""},
      {"DA1 finished 5 s later", {{1, "\x1b[?62;"}, {5000, "4c"}}, ""},
      {"the cell size finished after the window",
       {{1, "\x1b[6;20"}, {1500, ";10t" + kDa1Plain}},
       ""},
      {"the kitty reply finished after the window", {{1, "\x1b_Gi=3"}, {1500, rest_of_kitty}}, ""},
      {"the kitty reply's ST finished after the window",
       {{1, "\x1b_Gi=31;OK\x1b"}, {1500, "\\" + kDa1Plain}},
       ""},
      {"a lone Esc, the rest 1.5 s later", {{1, "\x1b"}, {1500, "[?62;4c"}}, ""},
      {"DA1's Esc after the kitty reply, the rest 2 s later",
       {{1, kKittyOk + kCell + "\x1b"}, {2000, "[?62;4c"}},
       ""},
      {"the rest a byte every 60 ms from 1.5 s on",
       {{1, "\x1b[?6"}, {1500, "2"}, {1560, ";"}, {1620, "4"}, {1680, "c"}},
       ""},
      {"a key between the pieces of DA1", {{1, "\x1b[?62;"}, {300, "x"}, {400, "4c"}}, "x "},
      {"a key between, the rest after the window",
       {{1, "\x1b[?62;"}, {1300, "x"}, {1400, "4c"}},
       "x "},
      {"Enter between the pieces of the cell size",
       {{1, "\x1b[6;20"}, {300, "\r"}, {400, ";10t" + kDa1Plain}},
       "Enter "},
      {"Enter between the pieces of the kitty reply",
       {{1, "\x1b_Gi=3"}, {300, "\r"}, {400, rest_of_kitty}},
       "Enter "},
      {"an arrow between the pieces of the kitty reply",
       {{1, "\x1b_Gi=3"}, {300, "\x1b[A"}, {400, rest_of_kitty}},
       "Up "},
      {"a key between an answer's Esc and its rest",
       {{1, kKittyOk + "\x1b"}, {300, "y"}, {400, "[?62;4c"}},
       "y "},
      {"a digit typed while the rest is late, then the rest",
       {{1, "\x1b[?62;"}, {2000, "4"}, {3000, "4c"}, {3100, "x"}},
       "4 x "},
      {"Esc typed, a key, then a lone Esc's late rest",
       {{1, "\x1b"}, {300, "y"}, {400, "[?62;4c"}},
       "Esc y "},
  };
  for (const Row& r : rows) {
    TerminalInput input;
    EXPECT_EQ(names(run(input, r.reads)), r.keys) << r.what;
    EXPECT_TRUE(input.answers().complete()) << r.what;
  }
  // More digits than any answer holds, pasted while DA1's rest is late: typed, every one.
  TerminalInput input;
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += "4 ";
  EXPECT_EQ(names(run(input, {{1, "\x1b[?62;"}, {1500, std::string(300, '4')}})), typed);
}

// The answers of the terminals we know a byte a read, 30 ms apart and at gaps past the Esc time,
// spread over more than the window: nothing but the two keys typed around them.
TEST(AnswersNeverTyped, AByteAReadPastTheWindow) {
  for (const Ms gap : {30, 60, 200}) {
    for (const Terminal& t : kTerminals) {
      const std::string bytes = "a" + t.answers + "z";
      std::vector<Read> reads;
      for (size_t i = 0; i < bytes.size(); ++i) {
        reads.push_back({1 + gap * static_cast<Ms>(i), bytes.substr(i, 1)});
      }
      TerminalInput input;
      EXPECT_EQ(names(run(input, reads)), "a z ") << t.name << ", " << gap << " ms";
      EXPECT_TRUE(input.answers().complete()) << t.name;
    }
  }
}

// Keys stay keys: a lone Esc typed while the answers are awaited is the Esc key once DA1 has
// come (at once, not after the window), and an Esc after that needs only the Esc time; without
// a query, or after the window, the Esc time alone decides, as on any terminal.
TEST(AnswersNeverTyped, KeysAroundTheWindowKeepTheirMeaning) {
  {
    TerminalInput input;
    input.expect_answers(0);
    EXPECT_EQ(input.feed("\x1b", 5), std::vector<int>{});
    EXPECT_EQ(input.due(), basrt::kGraphicsAnswerLimitMs);  // held for the window
    EXPECT_EQ(names(input.feed(kDa1Plain, 20)), "Esc ");    // the answer's Esc ends the key's
    EXPECT_FALSE(input.awaiting_answers(20));
    EXPECT_EQ(input.feed("\x1b", 30), std::vector<int>{});
    EXPECT_EQ(input.due(), 30 + basrt::KeyDecoder::kEscTimeoutMs);
    EXPECT_EQ(names(input.settle(70)), "Esc ");
  }
  {
    TerminalInput input;
    EXPECT_EQ(names(run(input, {{1, "\x1b"}, {200, "[A"}}, false)), "Esc [ A ");
  }
  {
    // The window passed without DA1: the terminal answers nothing, the keys come as typed.
    TerminalInput input;
    const Ms late = basrt::kGraphicsAnswerLimitMs + 10;
    EXPECT_EQ(names(run(input, {{late, "\x1b"}, {late + 100, "[A"}})), "Esc [ A ");
    EXPECT_FALSE(input.answers().complete());
  }
  {
    // An answer's start held at the window's end is dropped, not typed.
    TerminalInput input;
    EXPECT_EQ(names(run(input, {{900, "\x1b[6;2"}})), "");
  }
}

// Ctrl-C is always a key, even inside a held answer; Ctrl-Z too.
TEST(AnswersNeverTyped, CtrlCBreaksThroughAHeldAnswer) {
  TerminalInput input;
  EXPECT_EQ(names(run(input, {{1, "\x1b[6;20"}, {300, "\x03"}, {400, "\x1b_Gi=3\x1a"}})),
            "0x03 0x1A ");
}

// Whatever arrives, in whatever pieces, reads the same as when fed whole: keys typed around the
// answers, escape sequences of keys, cut answers, stray bytes.
TEST(AnswersNeverTyped, PiecesReadLikeTheWhole) {
  const std::string parts[] = {kKittyOk,
                               kCell,
                               "\x1b[?63;1;4c",
                               "x",
                               "\r",
                               "\x1b[A",
                               "\x1b[6~",
                               "\x1b",
                               "\x1b_",
                               "\x1b[",
                               "\x9b",
                               "\x1b\\",
                               "\x1b_Gi=31;ENOENT\x1b\\",
                               "\x1b[?62c",
                               "\x1bOP",
                               ";",
                               "4"};
  std::mt19937 random(16);
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) bytes += parts[random() % std::size(parts)];
    TerminalInput whole;
    const std::vector<int> whole_keys = run(whole, {{1, bytes}});
    std::vector<Read> reads;
    Ms at = 1;
    for (size_t from = 0; from < bytes.size();) {
      const size_t n = 1 + random() % 5;
      reads.push_back({at, bytes.substr(from, n)});
      from += n;
      at += static_cast<Ms>(random() % 30);  // within the Esc time: the pieces of one read
    }
    TerminalInput pieces;
    ASSERT_EQ(names(run(pieces, reads)), names(whole_keys)) << round;
    ASSERT_EQ(pieces.answers().complete(), whole.answers().complete()) << round;
    ASSERT_EQ(pieces.answers().kitty(), whole.answers().kitty()) << round;
    ASSERT_EQ(pieces.answers().sixel(), whole.answers().sixel()) << round;
    ASSERT_EQ(pieces.answers().cell_width(), whole.answers().cell_width()) << round;
  }
}

}  // namespace
