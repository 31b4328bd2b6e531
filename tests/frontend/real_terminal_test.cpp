// zdesign in real terminals on a virtual X server (Xvfb): xterm emulating a VT340 (which answers
// DA1 with 4: sixel) and kitty (its own graphics protocol). zdesign finds the protocol by itself,
// draws the chart and plots a load; a screenshot of the window (xwd, read through ImageMagick) is
// sampled around the chart's fixed points and the marker, and every sample, then every pixel of
// the image, must be lit where the recorded machine bitmap is lit and dark where it is dark.
// Skipped only where a program the case needs is not installed (tools/setup.sh installs them).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  const std::string xvfb = find_program("Xvfb");
  const std::string dir = subprocess::make_temp_dir();
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // -displayfd: the server picks a free display and writes its number to descriptor 3.
  Process server({xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                 {},
                 pipe_fds[1]);
  ::close(pipe_fds[1]);
  std::string number;
  for (char c; ::read(pipe_fds[0], &c, 1) == 1 && c != '\n';) number += c;
  ::close(pipe_fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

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

// kitty: its own graphics protocol (OpenGL through Mesa's software renderer). A window of
// 1000 x 700 pixels without padding holds at least 80 x 25 cells of a 10-point font, and the
// 4:3 image that fits is 640 x 480 at the top left.
TEST(RealTerminals, KittyShowsTheMachineBitmap) {
  expect_chart_as_recorded(Peer{{"Xvfb", "kitty", "xwd", "convert"},
                                {"kitty",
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
                                 "COMMAND"},
                                {"LIBGL_ALWAYS_SOFTWARE=1"}});
}

}  // namespace
