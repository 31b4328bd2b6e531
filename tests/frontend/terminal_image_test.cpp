// The graphics screen as an image: what the front-end sends, decoded by libsixel and libpng on a
// model of the terminal's pixels, must be the machine bitmap pixel for pixel, scaled; a change
// re-sends only a strip of it; the terminal's answers choose the protocol.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/frontend/terminal/image_screen.h"
#include "common/frontend/terminal/terminal_graphics.h"
#include "common/frontend/terminal/terminal_view.h"
#include "common/graphics.h"
#include "common/model/machine.h"
#include "tests/frontend/image_canvas.h"
#include "tests/frontend/pty_child.h"
#include "tests/support/screen_fixtures.h"
#include "tests/support/subprocess.h"
#include "tests/support/vt_model.h"

namespace {

using screen_fixtures::write_text;

using basrt::GraphicsChoice;
using basrt::GraphicsProtocol;
using basrt::Machine;

// A chart with its circles, arcs, labels, two plotted markers joined by a line and a VSWR circle.
Machine drawn_chart() {
  Machine m;
  basrt::enter_graphics_mode(m);
  basrt::draw_circle(m, 320, 100, 217);
  basrt::draw_line(m, 103, 100, 537, 100);
  basrt::draw_arc(m, 537, 10, 217, 3.141593L, 3.141593L * 1.45L);
  basrt::draw_arc(m, 537, 190, 217, 3.141593L * 0.55L, 3.141593L);
  basrt::draw_circle(m, 429, 100, 109);
  write_text(m, 13, 12, "0");
  write_text(m, 14, 31, ".5");
  write_text(m, 14, 41, "1");
  basrt::draw_point(m, 363, 64);
  basrt::draw_commands(m, "U2D4U2R4L8R4E1G2E1H1F2H1");
  basrt::draw_line(m, 363, 64, 320, 100);
  basrt::draw_circle(m, 320, 100, 72.33L);
  write_text(m, 21, 1, "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT? ");
  return m;
}

// The machine pixel a device pixel shows when each machine pixel is a whole block (the image at
// least 640 wide), worked out on its own: columns in blocks of width/640, rows as evenly as the
// height allows.
int expected_pixel(const Machine& m, int x, int y, int width, int height) {
  return m.bitmap.at(x * 640 / width, y * 200 / height);
}

void expect_canvas_shows(const canvas::Canvas& c, const Machine& m, int width, int height) {
  ASSERT_EQ(c.errors(), std::vector<std::string>{});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(c.at(x, y), expected_pixel(m, x, y, width, height))
          << "device pixel " << x << "," << y;
    }
  }
}

struct Case {
  GraphicsProtocol protocol;
  int cell_width, cell_height;
  int width, height;  // the image expected
};

class ImageFrames : public ::testing::TestWithParam<Case> {};

TEST_P(ImageFrames, DecodedStripsAreTheBitmapPixelForPixel) {
  const Case k = GetParam();
  const auto g = basrt::image_geometry(
      80, 25, k.cell_width, k.cell_height, k.protocol == GraphicsProtocol::kSixel);
  ASSERT_TRUE(g.has_value());
  ASSERT_EQ(g->width, k.width);
  ASSERT_EQ(g->height, k.height);

  basrt::ImageScreen screen(k.protocol);
  canvas::Canvas c(80, 25, k.cell_width, k.cell_height);
  Machine m = drawn_chart();
  const std::string full = screen.frame(m.bitmap, *g);
  c.feed(full);
  expect_canvas_shows(c, m, k.width, k.height);
  EXPECT_EQ(c.kitty_images() + c.sixel_images(), 1);  // the whole frame is one image
  EXPECT_EQ(screen.frame(m.bitmap, *g), "");          // nothing changed, nothing sent

  // An echoed key re-sends a small strip, not the screen.
  write_text(m, 21, 48, "2");
  const std::string key = screen.frame(m.bitmap, *g);
  c.feed(key);
  expect_canvas_shows(c, m, k.width, k.height);
  EXPECT_LT(key.size(), full.size() / 8) << "bytes for one key";

  // Typing a value and rubbing it out again: every frame leaves the bitmap, each within twice
  // what the first key cost (kitty's patches merge instead of piling up).
  for (int i = 0; i < 12; ++i) {
    const int col = 49 + (i < 6 ? i : 11 - i);
    write_text(m, 21, col, i < 6 ? "5" : " ");
    const std::string typed = screen.frame(m.bitmap, *g);
    c.feed(typed);
    ASSERT_NO_FATAL_FAILURE(expect_canvas_shows(c, m, k.width, k.height)) << "key " << i;
    EXPECT_LT(typed.size(), 2 * key.size() + 100) << "key " << i;
  }

  // A plot changes a band of the chart: re-sent, and the rest stays as it was.
  basrt::draw_point(m, 240, 150);
  basrt::draw_commands(m, "U2D4U2R4L8R4E1G2E1H1F2H1");
  basrt::draw_circle(m, 320, 100, 108.5L);
  const std::string plot = screen.frame(m.bitmap, *g);
  c.feed(plot);
  expect_canvas_shows(c, m, k.width, k.height);
  EXPECT_LT(plot.size(), full.size());

  // Every row changed across the width, twice: over the patches the first time (in kitty as
  // bands over the whole image), the second time, with no patch left, as one image again, the
  // bands gone with it.
  for (int round = 0; round < 2; ++round) {
    for (int y = 0; y < 200; ++y) {
      for (const int x : {0, (y * 7 + round) % 640, 639}) m.bitmap.set(x, y, !m.bitmap.at(x, y));
    }
    c.feed(screen.frame(m.bitmap, *g));
    ASSERT_NO_FATAL_FAILURE(expect_canvas_shows(c, m, k.width, k.height)) << "round " << round;
  }
  if (k.protocol == GraphicsProtocol::kKitty) {
    EXPECT_EQ(c.kitty_images(), 1);
  }

  // Taken off: nothing of the image is left.
  c.feed(screen.remove());
  EXPECT_EQ(c.errors(), std::vector<std::string>{});
  EXPECT_FALSE(c.lit_anywhere());
}

INSTANTIATE_TEST_SUITE_P(Protocols, ImageFrames,
                         ::testing::Values(Case{GraphicsProtocol::kSixel, 10, 20, 640, 480},
                                           Case{GraphicsProtocol::kKitty, 10, 20, 640, 480},
                                           Case{GraphicsProtocol::kSixel, 20, 41, 1280, 960},
                                           Case{GraphicsProtocol::kKitty, 9, 21, 640, 480}));

// The image in the windows people have: 4:3, whole blocks where it fits, inside the window (off
// its last row for sixel, which scrolls the screen when an image reaches it).
TEST(ImageGeometry, FourToThreeInsideTheWindow) {
  struct Row {
    int cols, rows, cw, ch;
    bool spare;
    int width, height;
    int limit;  // the largest image the terminal takes each way, 0: not told
  };
  const Row rows[] = {
      {80, 25, 10, 20, true, 640, 480, 0},
      {80, 25, 10, 20, false, 640, 480, 0},
      {200, 60, 10, 20, false, 1280, 960, 0},
      {160, 50, 9, 18, false, 640, 480, 0},
      // xterm maximised, 1280 x 1020 pixels: within its 1000 x 1000 limit, and without.
      {128, 51, 10, 20, true, 640, 480, 1000},
      {128, 51, 10, 20, true, 1280, 960, 0},
      // 2560 pixels wide: four times, the most there is, whatever the window or the cells.
      {256, 100, 10, 20, false, 2560, 1920, 0},
      {80, 25, 1000, 500, false, 2560, 1920, 0},
      {65535, 65535, 10, 20, false, 2560, 1920, 0},
  };
  for (const Row& r : rows) {
    const auto g = basrt::image_geometry(r.cols, r.rows, r.cw, r.ch, r.spare, r.limit, r.limit);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->width, r.width) << r.cols << "x" << r.rows << " cells of " << r.cw << "x" << r.ch;
    EXPECT_EQ(g->height, r.height)
        << r.cols << "x" << r.rows << " cells of " << r.cw << "x" << r.ch;
    EXPECT_LE(g->height, (r.spare ? r.rows - 1 : r.rows) * r.ch);
  }
  EXPECT_FALSE(basrt::image_geometry(80, 25, 0, 0, false).has_value());
}

// Below 640 x 480 the machine's characters would lose their lines: no image is made (xterm's
// 6 x 13 font in 80 x 24, a 24-row window of 10 x 20 cells, 8 x 16 cells), and the view shows
// the graphics screen in characters, its text as text.
TEST(ImageGeometry, NoImageBelowTheLegibleSize) {
  EXPECT_FALSE(basrt::image_geometry(80, 24, 6, 13, true).has_value());
  EXPECT_FALSE(basrt::image_geometry(80, 24, 10, 20, true).has_value());
  EXPECT_FALSE(basrt::image_geometry(80, 25, 8, 16, false).has_value());
  EXPECT_FALSE(basrt::image_geometry(200, 60, 10, 20, true, 600, 600).has_value());
  basrt::TerminalView view;
  view.set_protocol(GraphicsProtocol::kSixel);
  const std::string frame = view.frame(drawn_chart(), basrt::TermSize{24, 80, 480, 312});
  EXPECT_EQ(frame.find("\x1bP"), std::string::npos);
  EXPECT_NE(frame.find("WHAT VALUE OF VSWR"), std::string::npos);
}

// The view: text mode in characters, graphics mode as the image; leaving graphics mode and the
// end of the program take the image off and leave the last screen in characters.
TEST(TerminalViewImages, SwitchingModesRemovesTheImage) {
  basrt::TerminalView view;
  view.set_protocol(GraphicsProtocol::kKitty);
  const basrt::TermSize size{25, 80, 800, 500};
  canvas::Canvas c(80, 25, 10, 20);
  Machine m = drawn_chart();
  const std::string image = view.frame(m, size);
  EXPECT_NE(image.find("\x1b_Ga=T"), std::string::npos);
  EXPECT_NE(image.find("\x1b[?25l"), std::string::npos);  // no text cursor over the chart
  basrt::leave_graphics_mode(m);
  const std::string text = view.frame(m, size);
  EXPECT_EQ(text.rfind("\x1b_Ga=d,d=A,q=2\x1b\\", 0), 0u);
  // The text screen's cursor as the machine has it: hidden at a key wait, shown at a line input.
  vt::Model term(25, 80);
  term.feed(image + text);
  EXPECT_FALSE(term.cursor_visible());
  m.cursor_shown = true;
  term.feed(view.frame(m, size));
  EXPECT_TRUE(term.cursor_visible());
  m.cursor_shown = false;

  basrt::enter_graphics_mode(m);
  write_text(m, 1, 1, "SMITH");
  basrt::draw_line(m, 0, 100, 639, 100);
  view.frame(m, size);
  const std::string leave = view.leave(m);
  EXPECT_EQ(leave.rfind("\x1b_Ga=d,d=A,q=2\x1b\\", 0), 0u);
  EXPECT_NE(leave.find("SMITH"), std::string::npos);  // the last screen, in characters
  // A window smaller than the screen: the image goes, the chart comes in braille.
  view.frame(m, size);
  const std::string small = view.frame(m, basrt::TermSize{20, 60, 600, 400});
  // The image goes before anything is drawn, in the same synchronized update.
  const size_t removal = small.find("\x1b_Ga=d,d=A,q=2\x1b\\");
  ASSERT_NE(removal, std::string::npos);
  EXPECT_LT(removal, small.find("\x1b[H"));
  EXPECT_NE(small.find("SMITH"), std::string::npos);
}

// --- detection (the answers themselves: terminal_input_test.cpp) -----------------------------

TEST(GraphicsDetection, TheQueryShowsNothing) {
  // Every byte of the query lies inside an escape sequence: APC ... ST, CSI 16 t, CSI ? 2;4;0 S,
  // CSI c. Inside a multiplexer the kitty query stays out (tmux made it the pane's title).
  const std::string rest = std::string("\x1b[16t") + "\x1b[?2;4;0S" + "\x1b[c";
  EXPECT_EQ(basrt::graphics_query(false),
            std::string("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\") + rest);
  EXPECT_EQ(basrt::graphics_query(true), rest);
  EXPECT_EQ(basrt::parse_graphics_choice("sixel"), GraphicsChoice::kSixel);
  EXPECT_EQ(basrt::parse_graphics_choice("auto"), GraphicsChoice::kAuto);
  EXPECT_FALSE(basrt::parse_graphics_choice("Sixel").has_value());
  EXPECT_FALSE(basrt::parse_graphics_choice("").has_value());
}

}  // namespace

// --- the program on a pseudo-terminal that answers as a terminal would ------------------------

namespace detection {

struct ProgramRun {
  const char* what;
  std::string answer;  // typed back once the query came; empty: the terminal stays silent
  std::string env;     // RADIOCALC_GRAPHICS, empty for none
  std::string shows;   // what the chart's frame must contain
};

// The graphics demo sends the query, takes the answer (and the key typed with it, kept for its
// key wait) and shows its chart the way the answer chose; the key ends it normally. The pseudo-
// terminal tells no size in pixels: an image needs the cell size answer.
TEST(GraphicsDetection, TheProgramShowsTheChartAsTheTerminalAnswers) {
  const ProgramRun runs[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;1c", "", "\x1b_Ga=T,f=100"},
      {"sixel only", "\x1b[6;20;10t\x1b[?63;1;2;4c", "", "\x1bPq"},
      {"sixel, no size in pixels", "\x1b[?63;1;2;4c", "", "SMITH CHART"},
      {"neither", "\x1b[?62;1;6c", "", "SMITH CHART"},
      {"no answer within the limit", "", "", "SMITH CHART"},
      {"sixel asked for", "\x1b[6;20;10t\x1b[?62;1;4c", "sixel", "\x1bPq"},
      {"sixel asked for, no cell size told", "\x1b[?62;1;4c", "sixel", "\x1bPq"},
      {"sixel asked for, the terminal has none",
       "\x1b[6;20;10t\x1b[?62;1c",
       "sixel",
       "does not list sixel in its attributes; braille instead\r\n"},
      {"kitty asked for, the terminal has none",
       "\x1b[6;20;10t\x1b[?62;1;4c",
       "kitty",
       "did not answer the kitty graphics query; braille instead\r\n"},
      {"braille asked for", "\x1b_Gi=31;OK\x1b\\\x1b[?63;4c", "braille", "SMITH CHART"},
  };
  for (const ProgramRun& r : runs) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "TMUX", "-u", "RADIOCALC_GRAPHICS"};
    if (!r.env.empty()) argv.push_back("RADIOCALC_GRAPHICS=" + r.env);
    argv.push_back(GRAPHICS_DEMO);
    const std::string dir = subprocess::make_temp_dir();
    pty::Child child(argv, dir, 25, 80);
    ASSERT_TRUE(child.started());
    if (r.env != "braille") {
      ASSERT_TRUE(child.read_until_contains("\x1b[c"));
    }
    // The key comes with the answer, as a key typed ahead would.
    child.type(r.answer + "x");
    ASSERT_TRUE(child.read_until_contains(r.shows)) << child.output().substr(0, 200);
    EXPECT_EQ(child.wait(), 0);
  }
}

// Once the query has come: the answers in two reads, `ms` milliseconds apart.
void answer_in_two_reads(pty::Child& child, const std::string& first, const std::string& second,
                         int ms) {
  ASSERT_TRUE(child.read_until_contains("\x1b[c"));
  child.type(first);
  ::usleep(static_cast<useconds_t>(ms) * 1000);
  child.type(second);
}

// Through the terminal's descriptor: the answers cut where the fault showed, their second part
// 100 ms after the first (past the Esc time, within the answer window), 1.5 s after it (past the
// window), with a key typed between the parts, or all of them a byte every 30 ms, while zdesign
// waits for a key on its first (text) screen. None of their bytes is typed: the keys log holds
// only the keys typed between and after them.
TEST(GraphicsDetection, AnswersCutAcrossReadsAreNeverTyped) {
  const std::string kitty = "\x1b_Gi=31;OK\x1b\\";
  const std::string cell = "\x1b[6;20;10t";
  const std::string da1 = "\x1b[?63;1;2;4c";
  struct Cut {
    std::string first, between, second;
    int ms;  // from the first part to the key between, and from there to the second part
  };
  const Cut cuts[] = {
      {"\x1b", "", "_Gi=31;OK\x1b\\" + cell + da1, 100},
      {"\x1b[6;20", "", ";10t" + da1, 100},
      {cell + "\x1b[?63;1;2;", "", "4c", 100},
      {"\x1b", "", "_Gi=31;OK\x1b\\" + cell + da1, 1500},
      {kitty + "\x1b[6;20", "", ";10t" + da1, 1500},
      {kitty + cell + "\x1b", "", "[?63;1;2;4c", 1500},
      {cell + "\x1b[?63;1;", "y", "2;4c", 300},
      {kitty + "\x1b", "y", "[6;20;10t" + da1, 300},
      {"", "", kitty + cell + da1, -30},  // a byte every 30 ms
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.first + "|" + cut.between + "|" + std::to_string(cut.ms) + " ms");
    const std::string dir = subprocess::make_temp_dir();
    const std::string log = dir + "/keys.log";
    pty::Child child({"/usr/bin/env",
                      "-u",
                      "TMUX",
                      "-u",
                      "RADIOCALC_GRAPHICS",
                      ZDESIGN_PROGRAM,
                      "--keys-log",
                      log},
                     dir,
                     25,
                     80);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.read_until_contains("\x1b[c"));
    if (cut.ms < 0) {
      for (const char c : cut.second) {
        child.type(std::string(1, c));
        ::usleep(static_cast<useconds_t>(-cut.ms) * 1000);
      }
    } else {
      child.type(cut.first);
      ::usleep(static_cast<useconds_t>(cut.ms) * 1000);
      if (!cut.between.empty()) {
        child.type(cut.between);
        ::usleep(static_cast<useconds_t>(cut.ms) * 1000);
      }
      child.type(cut.second);
    }
    child.type("x");
    // The key is logged as soon as the program takes it; Ctrl-C then ends the session.
    const std::string expected = cut.between + "x";
    for (int i = 0; i < 500 && subprocess::read_file(log).size() < expected.size(); ++i) {
      ::usleep(10'000);
    }
    child.type("\x03");
    EXPECT_EQ(child.wait(), 130);
    EXPECT_EQ(subprocess::read_file(log), expected);
  }
}

}  // namespace detection

// --- a hostile or lacking terminal, its answers cut at every place ----------------------------

namespace hostile {

// The widest sixel raster the output declares (the "Pan;Pad;Ph;Pv of each image), 0 for none.
int widest_sixel(const std::string& out) {
  int widest = 0;
  for (size_t at = out.find("\x1bPq\"1;1;"); at != std::string::npos;
       at = out.find("\x1bPq\"1;1;", at + 1)) {
    widest = std::max(widest, std::atoi(out.c_str() + at + 8));
  }
  return widest;
}

// An xterm-like terminal that tells a cell size out of all proportion (1000 x 500 pixels, as a
// hostile terminal may) and its image limit, its answers cut in two at `cut` with 60 ms between
// the reads. Whatever the cut: no byte of an answer is typed (the keys log holds the one key
// typed after them); with sixel chosen the image comes at the stated 10 x 20 cells (the size told
// is not taken), within the limit; with kitty chosen, which the terminal did not answer, the
// chart comes in characters and one line on standard error says why.
struct Split {
  size_t cut;
  bool sixel;
};

const std::string kAnswers = "\x1b[6;1000;500t\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c";

class AnswersCutAnywhere : public ::testing::TestWithParam<Split> {};

TEST_P(AnswersCutAnywhere, AreNeverTypedAndGiveWhatTheTerminalCanShow) {
  const Split split = GetParam();
  const std::string dir = subprocess::make_temp_dir();
  const std::string log = dir + "/keys.log";
  pty::Child child({"/usr/bin/env",
                    "-u",
                    "TMUX",
                    std::string("RADIOCALC_GRAPHICS=") + (split.sixel ? "sixel" : "kitty"),
                    GRAPHICS_DEMO,
                    "--keys-log",
                    log},
                   dir,
                   25,
                   80);
  ASSERT_TRUE(child.started());
  ASSERT_NO_FATAL_FAILURE(detection::answer_in_two_reads(
      child, kAnswers.substr(0, split.cut), kAnswers.substr(split.cut), 60));
  // The chart is there once its words are drawn as text (braille) or a whole sixel image has come.
  ASSERT_TRUE(child.read_until([](const std::string& out) {
    const size_t image = out.find("\x1bPq");
    return out.find("SMITH CHART") != std::string::npos ||
           (image != std::string::npos && out.find("\x1b\\", image) != std::string::npos);
  }));
  child.type("x");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(subprocess::read_file(log), "x");
  const std::string& out = child.output();
  if (split.sixel) {
    EXPECT_EQ(widest_sixel(out), 640);
  } else {
    EXPECT_EQ(out.find("\x1b_Ga=T"), std::string::npos);
    EXPECT_NE(out.find(": --graphics kitty: the terminal did not answer the kitty "
                       "graphics query; braille instead\r\n"),
              std::string::npos);
  }
}

std::vector<Split> every_split() {
  std::vector<Split> out;
  for (size_t cut = 0; cut <= kAnswers.size(); ++cut) {
    out.push_back({cut, true});
    out.push_back({cut, false});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryCut, AnswersCutAnywhere, ::testing::ValuesIn(every_split()));

// A window that tells 65535 x 65535 pixels: the image stays at four times 640 x 480 (before,
// gigabytes), the frame is written while the terminal reads, and a SIGTERM while the terminal
// takes nothing ends the program with its status. Under a memory limit the program ends with
// a status of the table, never by an abort while the terminal is given back.
// The graphics demo with sixel chosen, after the shell command `before` (a limit).
std::string sixel_demo(const std::string& before) {
  return before + "exec /usr/bin/env -u TMUX RADIOCALC_GRAPHICS=sixel " + GRAPHICS_DEMO;
}

void tell_huge_window(const pty::Child& child) {
  ASSERT_TRUE(child.tell_window(25, 80, 65535, 65535));
}

// The window told, then the query answered by a terminal with sixel that tells no cell size.
void answer_sixel_in_huge_window(pty::Child& child) {
  ASSERT_NO_FATAL_FAILURE(tell_huge_window(child));
  ASSERT_TRUE(child.read_until_contains("\x1b[c"));
  child.type("\x1b[?63;1;2;4c");
}

TEST(HostileWindow, AHugeWindowGetsABoundedImage) {
  const std::string dir = subprocess::make_temp_dir();
  pty::Child child({"/bin/sh", "-c", sixel_demo("")}, dir, 25, 80);
  ASSERT_TRUE(child.started());
  ASSERT_NO_FATAL_FAILURE(answer_sixel_in_huge_window(child));
  ASSERT_TRUE(child.read_until([](const std::string& out) {
    const size_t strip = out.rfind("\x1bPq");
    return strip != std::string::npos && out.find("\x1b[?2026l", strip) != std::string::npos;
  }));
  EXPECT_EQ(widest_sixel(child.output()), 2560);
  EXPECT_LT(child.output().size(), 2'000'000u);
  child.type("x");
  EXPECT_EQ(child.wait(), 0);
}

TEST(HostileWindow, ASigtermWhileTheTerminalTakesNothingEndsTheProgram) {
  const std::string dir = subprocess::make_temp_dir();
  pty::Child child({"/bin/sh", "-c", sixel_demo("")}, dir, 25, 80);
  ASSERT_TRUE(child.started());
  ASSERT_NO_FATAL_FAILURE(answer_sixel_in_huge_window(child));
  ::usleep(300'000);  // the frame fills the terminal's buffer; nothing more is read
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), 143);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define RADIOCALC_LIMITS_MEMORY 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define RADIOCALC_LIMITS_MEMORY 1
#endif
#endif

TEST(HostileWindow, UnderAMemoryLimitTheStatusIsOneOfTheTable) {
#ifndef RADIOCALC_LIMITS_MEMORY
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  for (const int megabytes : {30, 60, 120}) {
    SCOPED_TRACE(megabytes);
    const std::string dir = subprocess::make_temp_dir();
    const std::string limit = "ulimit -v " + std::to_string(megabytes * 1024) + "; ";
    pty::Child child({"/bin/sh", "-c", sixel_demo(limit)}, dir, 25, 80);
    ASSERT_TRUE(child.started());
    ASSERT_NO_FATAL_FAILURE(tell_huge_window(child));
    child.read_until([](const std::string& out) { return out.find("\x1b[c") != std::string::npos; },
                     std::chrono::milliseconds(2000));
    child.type("\x1b[?63;1;2;4cx");
    const int status = child.wait();
    EXPECT_TRUE(status == 0 || status == 5 || status == 70) << status;
    // Whatever happened, the terminal's modes are as they were.
    EXPECT_EQ(pty::describe(child.modes()), pty::describe(child.initial_modes()));
  }
#endif
}

}  // namespace hostile

namespace lifecycle {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A resize sends the image again after clearing the screen; Ctrl-Z takes it off and leaves the
// screen in characters for the shell, and the continued program draws it again; the end takes it
// off and leaves the last screen in characters above the prompt, the cursor shown.
TEST(ImageLifecycle, ResizeStopAndEndLeaveNothingOfTheImage) {
  const std::string dir = subprocess::make_temp_dir();
  pty::Child child(
      {"/usr/bin/env", "-u", "TMUX", "RADIOCALC_GRAPHICS=sixel", GRAPHICS_DEMO}, dir, 25, 80);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until_contains("\x1b[c"));
  child.type("\x1b[6;20;10t\x1b[?63;1;2;4c");
  // An image frame is sixel strips, one DCS a terminal row, inside one synchronized update: it
  // is whole once the update's end follows a strip. Under load it arrives in several reads.
  const auto read_image_frame = [&child](size_t from) {
    return child.read_until([from](const std::string& out) {
      const size_t strip = out.find("\x1bPq", from);
      return strip != std::string::npos && out.find("\x1b[?2026l", strip) != std::string::npos;
    });
  };
  ASSERT_TRUE(read_image_frame(0));

  size_t mark = child.output().size();
  ASSERT_TRUE(child.tell_window(30, 100));
  ASSERT_TRUE(read_image_frame(mark));
  EXPECT_NE(child.output().find("\x1b[2J", mark), std::string::npos);

  // Ctrl-Z: with no shell to stop it the program goes on at once, as after fg.
  mark = child.output().size();
  child.type("\x1a");
  ASSERT_TRUE(read_image_frame(mark));
  const std::string stop = child.output().substr(mark, child.output().find("\x1bPq", mark) - mark);
  EXPECT_NE(stop.find("\x1b[0m\x1b[2J"), std::string::npos);  // the image taken off
  EXPECT_NE(stop.find("SMITH CHART"), std::string::npos);     // the screen in characters
  EXPECT_NE(stop.find("\x1b[?25h"), std::string::npos);       // the cursor back for the shell

  mark = child.output().size();
  child.type("x");
  EXPECT_EQ(child.wait(), 0);
  const std::string end = child.output().substr(mark);
  EXPECT_EQ(count(end, "\x1bPq"), 0u);
  EXPECT_NE(end.find("\x1b[0m\x1b[2J"), std::string::npos);
  EXPECT_NE(end.find("SMITH CHART"), std::string::npos);
  EXPECT_NE(end.find("PRESS ANY KEY"), std::string::npos);
  EXPECT_GT(end.rfind("\x1b[?25h"), end.find("\x1b[0m\x1b[2J"));  // the cursor shown again
}

}  // namespace lifecycle
