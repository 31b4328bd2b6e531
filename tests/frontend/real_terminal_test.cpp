// zdesign in real terminals on a virtual X server (Xvfb): xterm emulating a VT340 (which answers
// DA1 with 4: sixel) and kitty (its own graphics protocol). zdesign finds the protocol by itself,
// draws the chart and plots a load; a screenshot of the window (xwd, read through ImageMagick) is
// sampled around the chart's fixed points and the marker, and every sample, then every pixel of
// the image, must be lit where the recorded machine bitmap is lit and dark where it is dark.
// Then every screen of the charted session, photographed in the windows people have (xterm at
// 640, 1280 and 2560 pixels wide with its default image limit, kitty, tmux inside a white xterm)
// and compared with the recorded bitmap (its IoU and its aspect) or text (the cells that show
// ink). Skipped only where a program the case needs is not installed (tools/setup.sh installs
// them).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/braille_layout.h"
#include "tests/support/subprocess.h"

namespace {

using namespace std::chrono_literals;

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// A child in a process group of its own, ended with its group.
class Process {
 public:
  // Starts argv with `extra_fd` (when not -1) kept open as descriptor 3.
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          int extra_fd = -1) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    if (extra_fd >= 0) ::dup2(extra_fd, 3);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ~Process() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A grey image as ImageMagick writes it (binary PGM, maxval 255).
struct Grey {
  int width = 0;
  int height = 0;
  std::string px;
  int at(int x, int y) const {
    return static_cast<unsigned char>(px[static_cast<size_t>(y * width + x)]);
  }
};

Grey screenshot(const std::string& display, const std::string& dir) {
  const std::string file = dir + "/shot.pgm";
  const std::string command = "xwd -root -silent -display " + display + " | convert xwd:- " +
                              "-colorspace Gray -depth 8 pgm:" + file + " 2>/dev/null";
  Grey g;
  if (std::system(command.c_str()) != 0) return g;
  const std::string bytes = subprocess::read_file(file);
  // The header: "P5", width, height, maxval, separated by blanks, with # comments to line ends.
  std::vector<int> fields;
  size_t at = 2;
  if (bytes.rfind("P5", 0) != 0) return g;
  while (fields.size() < 3 && at < bytes.size()) {
    if (bytes[at] == '#') {
      at = bytes.find('\n', at);
    } else if (std::isdigit(static_cast<unsigned char>(bytes[at]))) {
      const size_t start = at;
      while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
      fields.push_back(std::stoi(bytes.substr(start, at - start)));
      continue;
    }
    ++at;
  }
  if (fields.size() < 3 || fields[2] != 255) return g;
  g.width = fields[0];
  g.height = fields[1];
  const size_t consumed = at;  // the one blank after maxval follows
  g.px = bytes.substr(consumed + 1);
  if (g.px.size() < static_cast<size_t>(g.width * g.height)) return Grey{};
  return g;
}

// The recorded bitmap: a binary PBM (P4) of 640 x 200, 1 = foreground.
struct Pbm {
  std::string bits;
  int at(int x, int y) const {
    const auto byte = static_cast<unsigned char>(bits[static_cast<size_t>(y * 80 + x / 8)]);
    return (byte >> (7 - x % 8)) & 1;
  }
};

// The last key wait's bitmap in the record directory, once it is there.
std::string last_key_pbm(const std::string& dir) {
  std::string last;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 8 && name.substr(name.size() - 8) == "-key.pbm" && name > last) last = name;
    }
    ::closedir(d);
  }
  return last;
}

// The points sampled, with the 9 x 5 pixels around each: the chart's fixed points (centre, the
// two ends of the real axis, top and bottom of the outer circle, the axis ticks) and the marker
// of the load 100 + j50 ohms in 50 ohms: reflection coefficient 0.4 + j0.2, pixel (406.8, 82).
std::vector<std::pair<int, int>> samples() {
  const std::pair<int, int> centres[] = {{320, 100},
                                         {103, 100},
                                         {537, 100},
                                         {320, 10},
                                         {320, 190},
                                         {175, 100},
                                         {248, 100},
                                         {392, 100},
                                         {465, 100},
                                         {407, 82}};
  std::vector<std::pair<int, int>> out;
  for (const auto& [cx, cy] : centres) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) out.push_back({cx + dx, cy + dy});
    }
  }
  return out;
}

// Machine pixel (x, y) on the screen: 640 x 480, rows spread 12 to 5 as in the F12 dump; the
// first device row of each machine row is sampled.
bool shown_lit(const Grey& shot, int x, int y) {
  return shot.at(x, (y * 12 + 4) / 5) > 128;
}

// Samples unlike the bitmap; then every pixel of the image, each device row against the machine
// row it shows: every frame after the first sent only strips, so a strip that painted over its
// neighbour shows here.
int mismatches(const Grey& shot, const Pbm& bitmap) {
  if (shot.width < 640 || shot.height < 480) return -1;
  int wrong = 0;
  for (const auto& [x, y] : samples()) wrong += shown_lit(shot, x, y) != (bitmap.at(x, y) == 1);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) wrong += (shot.at(x, y) > 128) != (bitmap.at(x, y * 5 / 12) == 1);
  }
  return wrong;
}

// A virtual X server of the given screen size ("WIDTHxHEIGHTxDEPTH") for as long as it lives.
class VirtualScreen {
 public:
  explicit VirtualScreen(const std::string& geometry) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    // -displayfd: the server picks a free display and writes its number to descriptor 3.
    server_.emplace(
        std::vector<std::string>{
            find_program("Xvfb"), "-displayfd", "3", "-screen", "0", geometry, "-nolisten", "tcp"},
        std::vector<std::string>{},
        pipe_fds[1]);
    ::close(pipe_fds[1]);
    std::string number;
    for (char c; ::read(pipe_fds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(pipe_fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  const std::string& display() const { return display_; }

 private:
  std::optional<Process> server_;
  std::string display_;
};

// A terminal program and how it is started on display `display`, running the shell `command`.
struct Peer {
  std::vector<std::string> tools;  // programs that must be installed
  std::vector<std::string> argv;   // "COMMAND" stands for the shell command
  std::vector<std::string> env;
};

// Runs zdesign in the terminal to the load's plot, then compares the screen with the bitmap.
void expect_chart_as_recorded(const Peer& peer) {
  for (const std::string& tool : peer.tools) {
    if (find_program(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string dir = subprocess::make_temp_dir();
  VirtualScreen screen("1024x768x24");
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  const std::string display = screen.display();

  // The keys: graphics hardware, discrete plots, 50 ohms, one frequency, the load 100 + j50,
  // satisfied, no print, plot it.
  {
    FILE* f = std::fopen((dir + "/chart.keys").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("2\nD\n50\n1\n14\n100,50\nY\nN\nY\n", f);
    std::fclose(f);
  }
  const std::string command =
      "cd " + dir + " && exec " + ZDESIGN_PROGRAM + " --keys chart.keys --record rec";
  std::vector<std::string> argv;
  for (const std::string& a : peer.argv) argv.push_back(a == "COMMAND" ? command : a);
  argv[0] = find_program(argv[0]);
  std::vector<std::string> env = peer.env;
  env.push_back("DISPLAY=" + display);
  env.push_back("RADIOCALC_GRAPHICS=auto");
  env.push_back("TMUX=");
  Process terminal(argv, env);
  ASSERT_TRUE(terminal.started());

  // The plot's key wait is recorded just before its frame goes out: wait for the record, then
  // for the screen to show it.
  std::string pbm_name;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end &&
         (pbm_name = last_key_pbm(dir + "/rec")).empty()) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(pbm_name.empty()) << "zdesign never reached the chart";
  const std::string pbm = subprocess::read_file(dir + "/rec/" + pbm_name);
  const std::string header = "P4\n640 200\n";
  ASSERT_EQ(pbm.substr(0, header.size()), header);
  const Pbm bitmap{pbm.substr(header.size())};
  int lit = 0;
  for (const auto& [x, y] : samples()) lit += bitmap.at(x, y);
  ASSERT_GT(lit, 40);  // the samples cross lines and the marker

  int wrong = -1;
  Grey shot;
  while (std::chrono::steady_clock::now() < end) {
    shot = screenshot(display, dir);
    wrong = mismatches(shot, bitmap);
    if (wrong == 0) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(wrong, 0) << "samples unlike the bitmap; screenshot in " << dir << "/shot.pgm";
}

// xterm as a VT340: sixel. No border, a 10 x 20 font: the window's 80 x 25 cells are 800 x 500
// pixels at the screen's top left, and the chart's image 640 x 480.
TEST(RealTerminals, XtermWithSixelShowsTheMachineBitmap) {
  expect_chart_as_recorded(Peer{{"Xvfb", "xterm", "xwd", "convert"},
                                {"xterm",
                                 "-ti",
                                 "vt340",
                                 "-fn",
                                 "10x20",
                                 "-geometry",
                                 "80x25+0+0",
                                 "-b",
                                 "0",
                                 "-bw",
                                 "0",
                                 "-e",
                                 "/bin/sh",
                                 "-c",
                                 "COMMAND"},
                                {}});
}

// kitty without its configuration, a 10-point font in a window of 1000 x 700 pixels, no padding.
std::vector<std::string> kitty_argv() {
  return {"kitty",
          "--config",
          "NONE",
          "-o",
          "font_size=10",
          "-o",
          "initial_window_width=1000",
          "-o",
          "initial_window_height=700",
          "-o",
          "remember_window_size=no",
          "-o",
          "window_padding_width=0",
          "-o",
          "placement_strategy=top-left",
          "/bin/sh",
          "-c",
          "COMMAND"};
}

// kitty: its own graphics protocol (OpenGL through Mesa's software renderer). A window of
// 1000 x 700 pixels without padding holds at least 80 x 25 cells of a 10-point font, and the
// 4:3 image that fits is 640 x 480 at the top left.
TEST(RealTerminals, KittyShowsTheMachineBitmap) {
  expect_chart_as_recorded(
      Peer{{"Xvfb", "kitty", "xwd", "convert"}, kitty_argv(), {"LIBGL_ALWAYS_SOFTWARE=1"}});
}

// --- every screen of a charted session --------------------------------------------------------

// A terminal as the session's peer: how it starts (COMMAND stands for the shell command), the
// screen it needs, and what it shows the graphics screen with.
struct SessionPeer {
  const char* name;
  std::vector<std::string> tools;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string screen;  // Xvfb's screen, "WIDTHxHEIGHTx24"
  bool images;         // the chart may come as an image (not inside tmux)
  bool sixel;          // the image is sixel (it keeps off the last row)
  int image_limit;     // the largest image the terminal takes each way; 0 for none
  std::string inner;   // a command that runs zdesign's command inside, "" for none (tmux)
};

// The terminal's rows, columns and cell size, as the window-size program wrote them.
struct Window {
  int rows = 0, cols = 0, cw = 0, ch = 0;
};

Window read_window(const std::string& path) {
  Window w;
  int xp = 0, yp = 0;
  std::stringstream in(subprocess::read_file(path));
  in >> w.rows >> w.cols >> xp >> yp;
  if (w.rows > 0 && w.cols > 0) {
    w.cw = xp / w.cols;
    w.ch = yp / w.rows;
  }
  return w;
}

// The record files of one kind ("-key.txt" and "-line.txt" both for ".txt"), in order.
std::vector<std::string> records(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The image the program should show, worked out here on its own: 640 x 480 times the largest
// whole number up to 4 that fits the window (less its last row for sixel) and the terminal's
// limit; 0 when not even 640 x 480 fits (the screen then comes in characters).
int expected_scale(const Window& w, const SessionPeer& peer) {
  if (!peer.images || w.cw == 0) return 0;
  int fit = std::min(w.cols * w.cw, (peer.sixel ? w.rows - 1 : w.rows) * w.ch * 4 / 3);
  if (peer.image_limit > 0) fit = std::min({fit, peer.image_limit, peer.image_limit * 4 / 3});
  return std::min(fit / 640, 4);
}

struct ScreenFigures {
  double iou = 0;     // lit pixels (an image) or cells with ink (characters)
  double aspect = 0;  // the chart's width over its height; 0 where no chart shows
  int stray = 0;      // lit pixels outside the image, or cells lit whole (a white blank)
};

bool lit(const Grey& shot, int x, int y) {
  return x < shot.width && y < shot.height && shot.at(x, y) > 128;
}

// An image screen: the image at the top left, each device pixel against the machine pixel it
// shows; the chart's outer circle measured along its real axis and down its centre column.
ScreenFigures image_figures(const Grey& shot, const Pbm& bitmap, int scale, const Window& w) {
  const int width = 640 * scale;
  const int height = 480 * scale;
  ScreenFigures f;
  long both = 0, either = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool a = lit(shot, x, y);
      const bool b = bitmap.at(x * 640 / width, y * 200 / height) == 1;
      both += a && b;
      either += a || b;
    }
  }
  f.iou = either == 0 ? 1 : static_cast<double>(both) / static_cast<double>(either);
  // Outside the image the window is the machine's black (a cell may hold the cursor).
  for (int y = 0; y < w.rows * w.ch; ++y) {
    for (int x = y < height ? width : 0; x < w.cols * w.cw; ++x) f.stray += lit(shot, x, y);
  }
  const int row = 100 * height / 200;
  const int col = 320 * width / 640;
  // The real axis runs unbroken across the circle, from edge to edge.
  int left = col, right = col, top = -1, bottom = -1;
  while (left > 0 && lit(shot, left - 1, row)) --left;
  while (right + 1 < width && lit(shot, right + 1, row)) ++right;
  for (int y = 8 * height / 200; y < 193 * height / 200; ++y) {
    if (lit(shot, col, y)) (top < 0 ? top : bottom) = y;
  }
  if (right > left && bottom > top) {
    f.aspect = static_cast<double>(right - left + 1) / static_cast<double>(bottom - top + 1);
  }
  return f;
}

// A screen in characters: a cell shows ink (some of its pixels lit, not all) exactly where the
// recorded screen has a character, or in graphics mode where the braille view lays out a
// character or lit pixels (tests/support/braille_layout.h: 4:3 to the cells' shape, the window
// telling its size in pixels); a cell lit whole is a blank in a light background (or the
// cursor). The chart drawn in braille measured in pixels of the window: its outer circle across
// text row 12, just above the real axis and clear of the labels, and down the column that shows
// the chart's centre.
ScreenFigures text_figures(const Grey& shot, const std::vector<std::string>& rows,
                           const std::optional<Pbm>& bitmap, const Window& w) {
  ScreenFigures f;
  int both = 0, either = 0;
  const int shown_rows = std::min(w.rows, 25);
  const int across = braille_layout::columns(1, w.cw, w.ch);
  std::vector<std::u32string> layout;
  if (bitmap) {
    layout = braille_layout::expected_rows(
        [&bitmap](int x, int y) { return bitmap->at(x, y) == 1; },
        [&rows](int row, int col) {
          const std::string& line = rows[static_cast<size_t>(row - 1)];
          return col <= static_cast<int>(line.size()) && line[static_cast<size_t>(col - 1)] != ' '
                     ? 1
                     : 0;
        },
        1,
        across);
  }
  for (int r = 0; r < shown_rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      int count = 0;
      for (int y = r * w.ch; y < (r + 1) * w.ch; ++y) {
        for (int x = c * w.cw; x < (c + 1) * w.cw; ++x) count += lit(shot, x, y);
      }
      const bool whole = count == w.cw * w.ch;
      f.stray += whole;
      const bool shows = count > 0 && !whole;
      const bool want = bitmap ? layout[static_cast<size_t>(r)][static_cast<size_t>(c)] != U' '
                               : c < static_cast<int>(rows[r].size()) && rows[r][c] != ' ';
      both += shows && want;
      either += shows || want;
    }
  }
  f.iou = either == 0 ? 1 : static_cast<double>(both) / static_cast<double>(either);
  if (bitmap && bitmap->at(320, 100) == 1) {
    // Pixel 320 lies in dot column C of the 2C across: terminal column (80 - C) / 2 + C / 2 + 1.
    const int centre = (80 - across) / 2 + across / 2;  // from 0
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < 80 * w.cw; ++x) {
      for (int y = 11 * w.ch; y < 12 * w.ch; ++y) {
        if (lit(shot, x, y)) (left < 0 ? left : right) = x;
      }
    }
    for (int y = w.ch; y < std::min(shown_rows, 24) * w.ch; ++y) {
      for (int x = centre * w.cw; x < (centre + 1) * w.cw; ++x) {
        if (lit(shot, x, y)) (top < 0 ? top : bottom) = y;
      }
    }
    if (right > left && bottom > top) {
      f.aspect = static_cast<double>(right - left + 1) / static_cast<double>(bottom - top + 1);
    }
  }
  return f;
}

// Runs the charted session in the peer, one wait at a time: each recorded screen is awaited and
// photographed until it shows as recorded (or a few seconds pass), and only then is the next
// input fed, a key to a key wait and a line to a line input, through a FIFO as the keys file.
void expect_every_screen_as_recorded(const SessionPeer& peer) {
  for (const std::string& tool : peer.tools) {
    if (find_program(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string dir = subprocess::make_temp_dir();
  VirtualScreen screen(peer.screen);
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  ASSERT_EQ(::mkfifo((dir + "/keys").c_str(), 0600), 0);
  // Held open for writing (and reading, so that the open does not wait for zdesign).
  const int keys = ::open((dir + "/keys").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(keys, 0);
  const std::string zdesign =
      std::string(ZDESIGN_PROGRAM) + " --keys keys --record rec --graphics auto";
  const std::string command =
      "cd " + dir + " && " + WINDOW_SIZE_PROGRAM + " > window && " +
      (peer.inner.empty() ? "exec " + zdesign : "exec " + peer.inner + " '" + zdesign + "'");
  std::vector<std::string> argv;
  for (const std::string& a : peer.argv) argv.push_back(a == "COMMAND" ? command : a);
  argv[0] = find_program(argv[0]);
  std::vector<std::string> env = peer.env;
  env.push_back("DISPLAY=" + screen.display());
  env.push_back("TMUX=");
  env.push_back("RADIOCALC_GRAPHICS=");
  Process terminal(argv, env);
  ASSERT_TRUE(terminal.started());

  // Graphics hardware, discrete plots, 50 ohms, one frequency, the load 100 + j50, satisfied,
  // no print, plot it; a key, a series inductor of 0.05 uH, the VSWR circle of 2 on the chart.
  const std::string typed = "2\nD\n50\n1\n14\n100,50\nY\nN\nY\nx2\n.05\n6\n2\n";
  size_t fed = 0;
  Window w;
  for (size_t screens = 0;; ++screens) {
    std::vector<std::string> names;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while ((names = records(dir + "/rec")).size() <= screens &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(names.size(), screens) << "zdesign never reached wait " << screens + 1;
    if (w.cw == 0) w = read_window(dir + "/window");
    ASSERT_GT(w.cw, 0) << "the terminal told no size in pixels";
    const std::string name = names[screens];
    std::this_thread::sleep_for(50ms);  // the .pbm and .txt of one wait are written together
    const std::string stem = dir + "/rec/" + name.substr(0, name.size() - 4);
    const std::vector<std::string> rows = [&] {
      std::vector<std::string> r;
      std::stringstream in(subprocess::read_file(dir + "/rec/" + name));
      for (std::string line; std::getline(in, line);) r.push_back(line);
      r.resize(25);
      return r;
    }();
    std::optional<Pbm> bitmap;
    if (const std::string pbm = subprocess::read_file(stem + ".pbm"); !pbm.empty()) {
      bitmap = Pbm{pbm.substr(std::string("P4\n640 200\n").size())};
    }
    // A graphics screen holds a drawing where a cell without a character has lit pixels.
    bool drawing = false;
    for (int r = 0; bitmap && r < 25 && !drawing; ++r) {
      for (int c = 0; c < 80 && !drawing; ++c) {
        if (c < static_cast<int>(rows[r].size()) && rows[r][c] != ' ') continue;
        for (int y = r * 8; y < r * 8 + 8 && !drawing; ++y) {
          for (int x = c * 8; x < c * 8 + 8 && !drawing; ++x) drawing = bitmap->at(x, y) == 1;
        }
      }
    }
    const int scale = drawing ? expected_scale(w, peer) : 0;
    // A line input shows the cursor where typing goes (a cell lit whole); a key wait none.
    const bool key_wait = name.find("-key") != std::string::npos;
    const int stray = key_wait ? 0 : scale > 0 ? w.cw * w.ch : 1;
    ScreenFigures f;
    const auto until = std::chrono::steady_clock::now() + 8s;
    do {
      const Grey shot = screenshot(screen.display(), dir);
      if (shot.width == 0) continue;
      f = scale > 0 ? image_figures(shot, *bitmap, scale, w) : text_figures(shot, rows, bitmap, w);
      if (f.iou > 0.97 && f.stray <= std::min(stray, 1)) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    std::printf("%s, %d x %d cells of %d x %d: %s %s%s, IoU %.3f",
                peer.name,
                w.cols,
                w.rows,
                w.cw,
                w.ch,
                name.c_str(),
                scale > 0 ? "image "
                : drawing ? "braille"
                          : "text",
                scale > 0
                    ? (std::to_string(640 * scale) + " x " + std::to_string(480 * scale)).c_str()
                    : "",
                f.iou);
    if (f.aspect > 0) std::printf(", aspect %.3f", f.aspect);
    std::printf("\n");
    EXPECT_GT(f.iou, 0.97) << name << "; screenshot in " << dir << "/shot.pgm";
    EXPECT_LE(f.stray, stray) << name << ": the background is not black, or a cursor shows";
    // The outer circle is 1.0013 times as wide as high on the 4:3 screen. An image shows it
    // pixel for pixel; braille in dots of half a cell across and a quarter down, each lit where
    // any pixel under it is.
    if (scale > 0 && f.aspect > 0) {
      EXPECT_NEAR(f.aspect, 1.0, 0.02) << name;
    } else if (f.aspect > 0) {
      EXPECT_NEAR(f.aspect, 1.0, 0.03) << name;
    }
    if (fed == typed.size()) break;
    // The next input: one key to a key wait, a line to a line input.
    const size_t n = key_wait ? 1 : typed.find('\n', fed) + 1 - fed;
    ASSERT_EQ(::write(keys, typed.data() + fed, n), static_cast<ssize_t>(n));
    fed += n;
  }
  ::close(keys);
}

std::vector<std::string> xterm_argv(const std::string& font, const std::string& geometry,
                                    const std::vector<std::string>& colours = {}) {
  std::vector<std::string> argv = {
      "xterm", "-ti", "vt340", "-fn", font, "-geometry", geometry, "-b", "0", "-bw", "0"};
  argv.insert(argv.end(), colours.begin(), colours.end());
  for (const char* a : {"-e", "/bin/sh", "-c", "COMMAND"}) argv.push_back(a);
  return argv;
}

const std::vector<std::string> kXtermTools = {"Xvfb", "xterm", "xwd", "convert"};

// The fixed fonts of 8 x 13 and 10 x 20 pixels with their braille (the fonts "8x13" and "10x20"
// name have only Latin-1: every braille character shows as a box).
const std::string kFont8x13 = "-misc-fixed-medium-r-normal--13-120-75-75-c-80-iso10646-1";
const std::string kFont10x20 = "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1";

// 640 pixels wide: 80 columns of xterm's 8 x 13 font. The image would be smaller than 640 x 480:
// every screen comes in characters, the chart in braille, 4:3 in 54 of the columns.
TEST(RealTerminalSessions, Xterm640PixelsWide) {
  expect_every_screen_as_recorded(SessionPeer{"xterm 640",
                                              kXtermTools,
                                              xterm_argv(kFont8x13, "80x25+0+0"),
                                              {},
                                              "800x600x24",
                                              true,
                                              true,
                                              1000,
                                              ""});
}

// 1280 pixels wide (128 x 51 cells of 10 x 20, a maximised xterm): xterm takes no image over
// 1000 x 1000, so the chart is 640 x 480 (before, the 1280-wide image was dropped).
TEST(RealTerminalSessions, Xterm1280PixelsWide) {
  expect_every_screen_as_recorded(SessionPeer{"xterm 1280",
                                              kXtermTools,
                                              xterm_argv("10x20", "128x51+0+0"),
                                              {},
                                              "1280x1024x24",
                                              true,
                                              true,
                                              1000,
                                              ""});
}

// 2560 pixels wide: the same 1000 x 1000 limit, the same 640 x 480 image.
TEST(RealTerminalSessions, Xterm2560PixelsWide) {
  expect_every_screen_as_recorded(SessionPeer{"xterm 2560",
                                              kXtermTools,
                                              xterm_argv("10x20", "256x60+0+0"),
                                              {},
                                              "2560x1200x24",
                                              true,
                                              true,
                                              1000,
                                              ""});
}

// kitty: its own protocol, no limit; the window of 1000 x 700 pixels gives 640 x 480.
TEST(RealTerminalSessions, Kitty) {
  expect_every_screen_as_recorded(SessionPeer{"kitty",
                                              {"Xvfb", "kitty", "xwd", "convert"},
                                              kitty_argv(),
                                              {"LIBGL_ALWAYS_SOFTWARE=1"},
                                              "1024x768x24",
                                              true,
                                              false,
                                              0,
                                              ""});
}

// tmux inside a white xterm: braille (4:3 in 67 of the columns of 10 x 20 pixels, which tmux
// passes on from xterm), and every blank in the machine's black although tmux's own terminal
// type erases in the terminal's default background (white here).
TEST(RealTerminalSessions, TmuxInsideAWhiteXterm) {
  expect_every_screen_as_recorded(
      SessionPeer{"tmux in a white xterm",
                  {"Xvfb", "xterm", "xwd", "convert", "tmux"},
                  xterm_argv(kFont10x20, "80x26+0+0", {"-bg", "white", "-fg", "black"}),
                  {},
                  "1024x768x24",
                  false,
                  false,
                  0,
                  find_program("tmux") + " -f /dev/null -L real-terminal-" +
                      std::to_string(::getpid()) + " new-session"});
}

}  // namespace

namespace {

// A light xterm (black on white) after a whole zdesign session: the shell's earlier line stays
// above, the last screen below it in the terminal's own colours, and no cell anywhere is left in
// the machine's black (before, every row of the last screen stayed a black strip).
TEST(RealTerminalSessions, ALightXtermKeepsItsOwnBackgroundAfterTheEnd) {
  for (const std::string& tool : kXtermTools) {
    if (find_program(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string typed =
      "1\n50\n3\n13\n100,0\n14\n100,0\n15\n100,0\nY\nN\n5\n70.71\n1\n210.91\n1\n14\nN\n";
  const std::string dir = subprocess::make_temp_dir();
  {
    FILE* f = std::fopen((dir + "/session.keys").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(typed.c_str(), f);
    std::fclose(f);
  }
  const auto scripted = subprocess::run({ZDESIGN_PROGRAM}, typed, dir);
  ASSERT_EQ(scripted.status, 0);
  std::vector<std::string> last;
  {
    std::stringstream in(scripted.out);
    for (std::string line; std::getline(in, line);) last.push_back(line);
    while (!last.empty() && last.back().find_first_not_of(' ') == std::string::npos) {
      last.pop_back();
    }
  }
  ASSERT_FALSE(last.empty());
  ASSERT_LT(last.size(), 28u);

  VirtualScreen screen("1024x768x24");
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  const std::string command = "cd " + dir + " && echo EARLIER OUTPUT && " + ZDESIGN_PROGRAM +
                              " --keys session.keys; echo $? > status.tmp && mv status.tmp " +
                              "status; sleep 600";
  std::vector<std::string> argv =
      xterm_argv(kFont10x20, "80x30+0+0", {"-bg", "white", "-fg", "black"});
  for (std::string& a : argv) a = a == "COMMAND" ? command : a;
  argv[0] = find_program(argv[0]);
  Process terminal(argv, {"DISPLAY=" + screen.display(), "TMUX=", "RADIOCALC_GRAPHICS="});
  ASSERT_TRUE(terminal.started());
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (subprocess::read_file(dir + "/status").empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(subprocess::read_file(dir + "/status"), "0\n");

  // Cells of 10 x 20 pixels: ink where a character stands, white all through elsewhere.
  const std::string earlier = "EARLIER OUTPUT";
  const auto want_ink = [&](int row, int col) {  // from 0
    const std::string& line = row == 0 ? earlier
                              : row <= static_cast<int>(last.size())
                                  ? last[static_cast<size_t>(row - 1)]
                                  : std::string();
    return col < static_cast<int>(line.size()) && line[static_cast<size_t>(col)] != ' ';
  };
  int dark = 0, wrong = 0;
  Grey shot;
  const auto until = std::chrono::steady_clock::now() + 5s;
  do {
    shot = screenshot(screen.display(), dir);
    if (shot.width < 800 || shot.height < 600) continue;
    dark = wrong = 0;
    for (int row = 0; row < 30; ++row) {
      for (int col = 0; col < 80; ++col) {
        int ink = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y) {
          for (int x = col * 10; x < col * 10 + 10; ++x) ink += shot.at(x, y) <= 128;
        }
        dark += ink == 200;
        // Below the last screen come the shell's cursor and nothing else.
        if (row <= static_cast<int>(last.size())) wrong += (ink > 0) != want_ink(row, col);
      }
    }
    if (dark <= 1 && wrong == 0) break;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < until);
  EXPECT_LE(dark, 1) << "cells in black (one may be the cursor); screenshot in " << dir
                     << "/shot.pgm";
  EXPECT_EQ(wrong, 0) << "cells unlike the earlier line and the last screen; screenshot in " << dir
                      << "/shot.pgm";
}

}  // namespace

namespace {

// xterm started at its default 80 x 24 in its default font (484 x 316 pixels, too small for the
// 640 x 480 image: the chart comes in braille), then enlarged to 110 x 40 (660 x 520) with the
// chart on the screen: the chart comes as the sixel image, within xterm's largest image rather
// than the graphics size it had at the start (480 x 312, which would refuse it for good).
TEST(RealTerminals, XtermStartedSmallShowsTheSixelChartOnceEnlarged) {
  for (const std::string& tool : kXtermTools) {
    if (find_program(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string dir = subprocess::make_temp_dir();
  {
    FILE* f = std::fopen((dir + "/chart.keys").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("2\nD\n50\n1\n14\n100,50\nY\nN\nY\n", f);
    std::fclose(f);
  }
  VirtualScreen screen("1024x768x24");
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  // The window grows as a user drags it: by xterm's own resize sequence, once the test says so.
  const std::string command =
      "cd " + dir + " && (while [ ! -f grow ]; do sleep 0.05; done; printf '\\033[8;40;110t'" +
      " > /dev/tty) & cd " + dir + " && exec " + ZDESIGN_PROGRAM +
      " --keys chart.keys --record rec --graphics auto";
  std::vector<std::string> argv = {find_program("xterm"),
                                   "-ti",
                                   "vt340",
                                   "-b",
                                   "0",
                                   "-bw",
                                   "0",
                                   "-xrm",
                                   "XTerm*allowWindowOps: true",
                                   "-e",
                                   "/bin/sh",
                                   "-c",
                                   command};
  Process terminal(argv, {"DISPLAY=" + screen.display(), "TMUX=", "RADIOCALC_GRAPHICS="});
  ASSERT_TRUE(terminal.started());
  std::string pbm_name;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end &&
         (pbm_name = last_key_pbm(dir + "/rec")).empty()) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(pbm_name.empty()) << "zdesign never reached the chart";
  const std::string pbm = subprocess::read_file(dir + "/rec/" + pbm_name);
  const Pbm bitmap{pbm.substr(std::string("P4\n640 200\n").size())};
  // At first, braille: no image's pixels where the chart's centre would be.
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(mismatches(screenshot(screen.display(), dir), bitmap), 0);
  {
    FILE* f = std::fopen((dir + "/grow").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  int wrong = -1;
  while (std::chrono::steady_clock::now() < end) {
    wrong = mismatches(screenshot(screen.display(), dir), bitmap);
    if (wrong == 0) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(wrong, 0) << "samples unlike the bitmap; screenshot in " << dir << "/shot.pgm";
}

}  // namespace
