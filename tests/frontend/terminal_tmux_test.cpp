// The real binary in a real terminal: the demo program runs inside tmux (a server of its own on
// a private socket), keys are typed with send-keys, and what tmux shows (capture-pane) must equal,
// cell for cell, the screen the scripted keyboard records for the same keys. Skipped without
// tmux. Every wait is a bounded poll for the expected screen, not a fixed sleep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/braille_layout.h"
#include "tests/support/subprocess.h"

namespace {

using namespace std::chrono_literals;

const std::string kDemo = DEMO_PROGRAM;

std::string find_tmux() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> split_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

// A tmux server of our own, killed at the end.
class Tmux {
 public:
  Tmux(int rows, int cols, const std::string& dir, const std::string& command)
      : tmux_(find_tmux()) {
    static int counter = 0;
    socket_ = "frontend-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    if (tmux_.empty()) return;
    started_ = run("new-session -d -s t -x " + std::to_string(cols) + " -y " +
                   std::to_string(rows) + " -c '" + dir + "' \"" + command + "\"")
                   .has_value();
  }
  ~Tmux() {
    if (tmux_.empty()) return;
    run("kill-server");
    // The server leaves its socket behind; it lives where tmux -L puts it.
    const char* tmpdir = std::getenv("TMUX_TMPDIR");
    const std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    ::unlink((base + "/tmux-" + std::to_string(::getuid()) + "/" + socket_).c_str());
  }
  bool available() const { return !tmux_.empty(); }
  bool started() const { return started_; }

  void keys(const std::string& args) { run("send-keys -t t " + args); }
  void type(const std::string& literal) { run("send-keys -t t -l '" + literal + "'"); }
  void resize(int rows, int cols) {
    run("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // The visible rows, trailing blanks dropped.
  std::vector<std::string> screen() { return split_rows(run("capture-pane -p -t t").value_or("")); }
  // The history and the visible rows, trailing blanks dropped.
  std::vector<std::string> history() {
    return split_rows(run("capture-pane -p -S - -E - -t t").value_or(""));
  }
  // The cursor as (row, column) counted from 1.
  std::pair<int, int> cursor() {
    const std::string s = run("display-message -p -t t '#{cursor_y} #{cursor_x}'").value_or("");
    int y = -1, x = -1;
    std::sscanf(s.c_str(), "%d %d", &y, &x);
    return {y + 1, x + 1};
  }
  // Polls until some row contains `text`; false after ten seconds.
  bool wait_for(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& row : screen()) {
        if (row.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Polls until no row contains `text`.
  bool wait_gone(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      bool seen = false;
      for (const std::string& row : screen()) seen = seen || row.find(text) != std::string::npos;
      if (!seen) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

 private:
  std::optional<std::string> run(const std::string& args) {
    // -u: the client speaks UTF-8, so braille cells come through whole.
    const std::string command =
        tmux_ + " -u -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    return ::pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
  }

  std::string tmux_;
  std::string socket_;
  bool started_ = false;
};

// The terminal's rows must be the recorded screen's rows; rows the terminal lacks must be blank.
void expect_same_screen(const std::vector<std::string>& shown, const std::string& recorded,
                        int rows) {
  const std::vector<std::string> want = split_rows(recorded);
  ASSERT_EQ(want.size(), 25u) << recorded;
  for (int r = 0; r < 25; ++r) {
    const std::string got = r < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(r)] : "";
    if (r < rows) {
      EXPECT_EQ(got, want[static_cast<size_t>(r)]) << "row " << r + 1;
    } else {
      EXPECT_EQ(want[static_cast<size_t>(r)], "") << "row " << r + 1 << " is not on the terminal";
    }
  }
}

// What the scripted keyboard records for `keys`: the screens at each wait and the last one.
struct Scripted {
  std::vector<std::string> waits;
  std::string last;
  std::string printer;
  int status = -1;
};

Scripted run_scripted(const std::string& keys) {
  const std::string dir = subprocess::make_temp_dir();
  const auto r = subprocess::run({kDemo, "--record", dir + "/rec"}, keys, dir);
  Scripted s;
  s.status = r.status;
  s.last = r.out;
  s.printer = subprocess::read_file(dir + "/demo.prn");
  for (const char* name : {"000001-line.txt", "000002-key.txt"}) {
    s.waits.push_back(subprocess::read_file(dir + "/rec/" + name));
  }
  return s;
}

// The command goes through two shells: the one of popen (inside double quotes) and the pane's.
std::string demo_command() {
  return kDemo + "; echo STATUS \\$?; sleep 600";
}

class TmuxSession : public ::testing::TestWithParam<int> {};

TEST_P(TmuxSession, TheTerminalShowsWhatTheScriptedKeyboardRecords) {
  const int rows = GetParam();
  const Scripted scripted = run_scripted("ALICE\nx");
  ASSERT_EQ(scripted.status, 0);
  const std::string dir = subprocess::make_temp_dir();
  Tmux tmux(rows, 80, dir, demo_command());
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.started());

  ASSERT_TRUE(tmux.wait_for("WHAT IS YOUR NAME?"));
  expect_same_screen(tmux.screen(), scripted.waits[0], rows);
  EXPECT_EQ(tmux.cursor(), std::make_pair(1, 20));

  tmux.type("ALICE");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("PRESS ANY KEY"));
  expect_same_screen(tmux.screen(), scripted.waits[1], rows);
  EXPECT_EQ(tmux.cursor(), std::make_pair(3, 14));

  tmux.type("x");
  ASSERT_TRUE(tmux.wait_for("STATUS"));
  // The last screen stays; the shell's next line comes right below its last used row.
  std::vector<std::string> shown = tmux.screen();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[4], "STATUS 0");
  shown[4].clear();
  expect_same_screen(shown, scripted.last, rows);
  EXPECT_EQ(subprocess::read_file(dir + "/demo.prn"), scripted.printer);
}

INSTANTIATE_TEST_SUITE_P(Heights, TmuxSession, ::testing::Values(25, 24));

// Line editing through a real terminal's keys: Esc empties the line, Backspace rubs out, arrows
// and function keys are ignored; the result is what the scripted bytes give. Ctrl-C then ends
// the program with status 130 below its last screen.
TEST(TmuxKeys, EditingKeysMatchTheScriptedBytesAndCtrlCEnds) {
  const Scripted scripted = run_scripted("BOB\x1bZEDD\x7f\n");
  const std::string dir = subprocess::make_temp_dir();
  Tmux tmux(25, 80, dir, demo_command());
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("WHAT IS YOUR NAME?"));
  tmux.type("BOB");
  ASSERT_TRUE(tmux.wait_for("BOB"));
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_gone("BOB"));  // after the short wait that tells Esc from a sequence
  tmux.type("ZEDD");
  tmux.keys("BSpace Left Up F5 F12 Home");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("PRESS ANY KEY"));
  expect_same_screen(tmux.screen(), scripted.waits[1], 25);
  tmux.keys("C-c");
  ASSERT_TRUE(tmux.wait_for("STATUS"));
  const std::vector<std::string> shown = tmux.screen();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[2], "PRESS ANY KEY");
  EXPECT_EQ(shown[3], "STATUS 130");
}

// A small terminal shows the screen's top left part and names what it hides; growing it
// (SIGWINCH) brings the whole screen.
TEST(TmuxResize, ASmallTerminalShowsPartOfTheScreenUntilEnlarged) {
  const Scripted scripted = run_scripted("ALICE\nx");
  const std::string dir = subprocess::make_temp_dir();
  Tmux tmux(20, 60, dir, demo_command());
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for(" v rows 20-24 below  > columns 61-80  of the 80 x 25 screen"));
  EXPECT_EQ(tmux.screen()[0], "WHAT IS YOUR NAME?");
  EXPECT_EQ(tmux.cursor(), std::make_pair(1, 20));
  tmux.resize(25, 80);
  ASSERT_TRUE(tmux.wait_for("WHAT IS YOUR NAME?"));
  expect_same_screen(tmux.screen(), scripted.waits[0], 25);
  EXPECT_EQ(tmux.cursor(), std::make_pair(1, 20));
  // A larger terminal shows the screen at its top left.
  tmux.resize(30, 100);
  tmux.type("ALICE");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("PRESS ANY KEY"));
  // tmux tells the program the new size a moment after it has grown its own screen (bringing
  // lines of its history back into view): the program then draws its screen anew.
  const auto drawn = [&tmux] {
    const std::vector<std::string> rows = tmux.screen();
    return !rows.empty() && rows[0] == "WHAT IS YOUR NAME? ALICE";
  };
  for (int i = 0; i < 250 && !drawn(); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  expect_same_screen(tmux.screen(), scripted.waits[1], 25);
  const std::vector<std::string> shown = tmux.screen();
  for (size_t r = 25; r < shown.size(); ++r) EXPECT_EQ(shown[r], "") << "row " << r + 1;
}

// --- a pane smaller than the screen ----------------------------------------------------------

// The record files of one wait each ("-key.txt" and "-line.txt"), in order.
std::vector<std::string> record_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : subprocess::list_dir(dir)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The machine row on the pane's first row, as its last row tells: "^ row 1 above" or
// "^ rows 1-N above" when rows are hidden above, else 1.
int first_row_shown(const std::string& mark) {
  if (mark.rfind(" ^ row 1 above", 0) == 0) return 2;
  int last = 0;
  if (std::sscanf(mark.c_str(), " ^ rows 1-%d above", &last) == 1) return last + 1;
  return 1;
}

// tmux's pane in an 80 x 24 terminal under its status line is 80 x 23: a whole zdesign session
// (the quarter-wave transformer of examples/) stays readable there, each screen's rows around
// the cursor shown as recorded and the pane's last row naming the rest, and after the end the
// last screen stands whole above the shell's next line.
TEST(TmuxSmallPane, AWholeSessionInEightyByTwentyThreeAndItsLastScreenAfter) {
  const std::string typed =
      "1\n50\n3\n13\n100,0\n14\n100,0\n15\n100,0\nY\nN\n5\n70.71\n1\n210.91\n1\n14\nN\n";
  const std::string dir = subprocess::make_temp_dir();
  ASSERT_EQ(::mkfifo((dir + "/keys").c_str(), 0600), 0);
  const int keys = ::open((dir + "/keys").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(keys, 0);
  Tmux tmux(
      23,
      80,
      dir,
      std::string(ZDESIGN_PROGRAM) + " --keys keys --record rec; echo STATUS \\$?; sleep 600");
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.started());
  size_t fed = 0;
  for (size_t screens = 0; fed < typed.size(); ++screens) {
    std::vector<std::string> names;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while ((names = record_names(dir + "/rec")).size() <= screens &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_GT(names.size(), screens) << "zdesign never reached wait " << screens + 1;
    const std::string name = names[screens];
    const std::vector<std::string> want =
        split_rows(subprocess::read_file(dir + "/rec/" + name) + std::string(25, '\n'));
    // The pane shows 22 of the screen's rows, as its last row says, the cursor among them.
    bool same = false;
    std::vector<std::string> shown;
    int top = 1;
    for (int i = 0; i < 250 && !same; ++i) {
      shown = tmux.screen();
      shown.resize(23);
      top = first_row_shown(shown[22]);
      same = shown[22].find("of the 80 x 25 screen") != std::string::npos;
      for (int r = 0; r < 22 && same; ++r)
        same = shown[static_cast<size_t>(r)] == want[static_cast<size_t>(top - 1 + r)];
      if (!same) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(same) << name << " from row " << top << ", the pane's last row: " << shown[22];
    EXPECT_LE(tmux.cursor().first, 22) << name;
    const bool key_wait = name.find("-key") != std::string::npos;
    const size_t n = key_wait ? 1 : typed.find('\n', fed) + 1 - fed;
    ASSERT_EQ(::write(keys, typed.data() + fed, n), static_cast<ssize_t>(n));
    fed += n;
  }
  ::close(keys);
  ASSERT_TRUE(tmux.wait_for("STATUS 0"));
  // The last screen, as zdesign leaves it on standard output when that is no terminal, stands
  // above the shell's line, its first rows in the pane's history.
  const auto scripted = subprocess::run({ZDESIGN_PROGRAM}, typed, subprocess::make_temp_dir());
  ASSERT_EQ(scripted.status, 0);
  std::vector<std::string> last = split_rows(scripted.out);
  while (!last.empty() && last.back().empty()) last.pop_back();
  std::vector<std::string> all = tmux.history();
  const auto status = std::find(all.begin(), all.end(), "STATUS 0");
  ASSERT_NE(status, all.end());
  ASSERT_GE(status - all.begin(), static_cast<std::ptrdiff_t>(last.size()));
  const std::vector<std::string> above(status - static_cast<std::ptrdiff_t>(last.size()), status);
  EXPECT_EQ(above, last);
}

// --- graphics mode -------------------------------------------------------------------------------

std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
    char32_t cp = extra == 0 ? b : b & (0x3f >> extra);
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3f);
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// In graphics mode every cell shows the recorded character where one is recognised, else the
// braille character of the recorded pixels, or a blank where they are dark: laid out to the
// shape of the cells the pane tells (tmux tells 16 x 32 pixels where no client said its own),
// 4:3 as tests/support/braille_layout.h works it out.
TEST(TmuxGraphics, CellsShowTheirCharacterOrTheBrailleOfTheirPixels) {
  const std::string sdir = subprocess::make_temp_dir();
  const auto scripted = subprocess::run({GRAPHICS_DEMO, "--record", sdir + "/rec"}, "x", sdir);
  ASSERT_EQ(scripted.status, 0);
  const std::string pbm = subprocess::read_file(sdir + "/rec/000001-key.pbm");
  const std::vector<std::string> text =
      split_rows(subprocess::read_file(sdir + "/rec/000001-key.txt"));
  const size_t header = std::string("P4\n640 200\n").size();
  ASSERT_EQ(pbm.size(), header + 80u * 200u);
  ASSERT_EQ(text.size(), 25u);

  const std::string dir = subprocess::make_temp_dir();
  Tmux tmux(25,
            80,
            dir,
            std::string(WINDOW_SIZE_PROGRAM) + " > window; env LC_ALL=C.UTF-8 " + GRAPHICS_DEMO +
                "; sleep 600");
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("PRESS ANY KEY"));
  int rows = 0, cols = 0, width = 0, height = 0;
  std::stringstream(subprocess::read_file(dir + "/window")) >> rows >> cols >> width >> height;
  ASSERT_GT(width, 0) << "the pane tells no size in pixels";
  const auto lit = [&pbm, header](int x, int y) {
    const auto byte = static_cast<unsigned char>(pbm[header + static_cast<size_t>(y * 80 + x / 8)]);
    return ((byte >> (7 - x % 8)) & 1) != 0;
  };
  const auto code = [&text](int row, int col) {
    const std::string& line = text[static_cast<size_t>(row - 1)];
    return col <= static_cast<int>(line.size()) && line[static_cast<size_t>(col - 1)] != ' '
               ? static_cast<int>(line[static_cast<size_t>(col - 1)])
               : 0;
  };
  const std::vector<std::u32string> expected = braille_layout::expected_rows(
      lit, code, 1, braille_layout::columns(1, width / cols, height / rows));
  const std::vector<std::string> shown = tmux.screen();
  int braille = 0;
  for (int r = 1; r <= 25; ++r) {
    std::u32string got =
        r <= static_cast<int>(shown.size()) ? decode_utf8(shown[static_cast<size_t>(r - 1)]) : U"";
    got.resize(80, U' ');
    for (int c = 1; c <= 80; ++c) {
      const char32_t want = expected[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
      ASSERT_EQ(static_cast<uint32_t>(got[static_cast<size_t>(c - 1)]), static_cast<uint32_t>(want))
          << "row " << r << " col " << c;
      braille += want >= 0x2800;
    }
  }
  EXPECT_GT(braille, 100);  // the drawing really is there
  EXPECT_EQ(text[0], "SMITH CHART");
  EXPECT_EQ(tmux.screen()[0], "SMITH CHART");  // a row of characters alone keeps its columns
}

}  // namespace
