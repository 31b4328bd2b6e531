// What the images cost: the processor time of one rangecalc --plot PNG, and the bytes of the
// Smith chart sent whole to kitty and to a sixel terminal against plain encodings of the same
// pixels.
//
//   image_bench [--rounds N] [--rangecalc PATH]
//
// The plot: rangecalc's 1,000-answer scripted session, run with --plot graph.png and without it
// in turn, N rounds (7 by default); the program's own processor time (user and system, from
// wait4) of the medians, their difference over the plots written (counted as the renames of the
// file into place, by inotify). The chart: the screen with the plotted chart and the VSWR
// question as the terminal view sends it whole in a window of 80 x 25 cells of 10 x 20 pixels
// (a 640 x 480 image), against the same device pixels as a 1-bit PNG written by libpng with its
// defaults, and as the lit pixels alone in the plainest run-length sixel.
#include <fcntl.h>
#include <png.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sessions.h"
#include "common/console.h"
#include "common/frontend/terminal/image_screen.h"
#include "common/graphics.h"
#include "common/printer.h"
#include "tests/support/console_seam.h"
#include "zdesign/chart/chart.h"
#include "zdesign/design.h"
#include "zdesign/startup.h"

namespace {

// --- the plot -----------------------------------------------------------------------------------

struct Run {
  double cpu_ms = 0;
  int plots = 0;
  int status = -1;
};

// The program in a fresh directory with `input` on standard input.
Run run_program(const std::vector<std::string>& argv, const std::string& input) {
  Run run;
  char name[] = "/tmp/image_bench.XXXXXX";
  if (::mkdtemp(name) == nullptr) return run;
  const std::string dir = name;
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ::inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return run;
  const std::string program = std::filesystem::absolute(argv[0]).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(fds[0], 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[0]);
  ::signal(SIGPIPE, SIG_IGN);
  int plots = 0;
  const auto drain = [&] {
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if ((e->mask & IN_MOVED_TO) && e->len > 0 && std::strcmp(e->name, "graph.png") == 0) {
          ++plots;
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
  };
  for (size_t done = 0; done < input.size();) {
    const ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
    drain();
  }
  ::close(fds[1]);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  drain();
  ::close(watch);
  run.cpu_ms = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
  run.plots = plots;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void plot_cost(const std::string& rangecalc, int rounds) {
  const std::string input = bench::scripted_input(bench::rangecalc_steps(82));
  std::vector<double> with;
  std::vector<double> without;
  int plots = 0;
  for (int r = 0; r < rounds; ++r) {
    const Run a = run_program({rangecalc, "--plot", "graph.png"}, input);
    const Run b = run_program({rangecalc}, input);
    if (a.status != 0 || b.status != 0)
      std::printf("  (a run ended with status %d / %d)\n", a.status, b.status);
    with.push_back(a.cpu_ms);
    without.push_back(b.cpu_ms);
    plots = a.plots;
  }
  const double per_plot = plots > 0 ? (median(with) - median(without)) / plots : 0;
  std::printf("rangecalc --plot PNG (1,000 answers, %d plots; median of %d rounds each way)\n",
              plots,
              rounds);
  std::printf("  processor time with --plot %.1f ms, without %.1f ms: %.2f ms a plot (goal 5)\n\n",
              median(with),
              median(without),
              per_plot);
}

// --- the chart ----------------------------------------------------------------------------------

// Answers every question of the chart with S and Enter, in turn; pauses take no time.
class ChartKeys : public basrt::Frontend {
 public:
  basrt::Input await_keys(const basrt::Machine&) override { return {{next()}, false}; }
  basrt::Input poll_keys(const basrt::Machine&) override { return {{next()}, false}; }
  basrt::Input pause(const basrt::Machine&, uint64_t) override { return {}; }
  void finish(const basrt::Machine&, int) override {}

 private:
  int next() { return (typed_++ % 2) == 0 ? int{'S'} : int{basrt::kKeyEnter}; }
  int typed_ = 0;
};

// The chart with a load plotted and the VSWR question under it, as micro_bench shows it.
basrt::Bitmap chart_bitmap() {
  ChartKeys keys;
  basrt::MemoryPrinterSink printer;
  basrt::Console con(keys, printer);
  zdesign::Design d(con);
  zdesign::set_constants(d);
  d.z0 = 50;
  d.freq_count = 10;
  for (int i = 1; i <= 10; ++i) {
    d.freq_mhz[i] = static_cast<float>(139 + i);
    d.r_cur[i] = static_cast<float>(20 + 7 * i);
    d.x_cur[i] = static_cast<float>(-40 + 9 * i);
    d.r_new[i] = d.r_cur[i];
    d.x_new[i] = d.x_cur[i];
  }
  d.hardware_config = 2;
  zdesign::draw_chart_and_ask_plot_style(d);
  basrt::Machine& m = basrt::ConsoleSeam::machine(con);
  basrt::clear_graphics(m);
  basrt::put_image(m, 80, 9, d.clean_chart);
  const std::string prompt = "WHAT VALUE OF VSWR CIRCLE DO YOU WANT TO PLOT? ";
  for (size_t i = 0; i < prompt.size(); ++i) {
    basrt::write_cell(m, 21, static_cast<int>(i) + 1, static_cast<uint8_t>(prompt[i]));
  }
  return m.bitmap;
}

void write_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// The pixels as a 1-bit grey PNG by libpng with its default filters and compression.
std::string libpng_bilevel(const std::vector<uint8_t>& px, int width, int height) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &out, write_to_string, nullptr);
  png_set_IHDR(png,
               info,
               static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height),
               1,
               PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>((width + 7) / 8));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      if (px[static_cast<size_t>(y * width + x)])
        row[static_cast<size_t>(x / 8)] =
            static_cast<uint8_t>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The lit pixels alone as a sixel image: per band of six rows one row of white sixels, a run of
// three or more as a repeat, ended at its last lit sixel.
size_t plain_sixel_bytes(const std::vector<uint8_t>& px, int width, int height) {
  std::string out =
      "\x1bPq\"1;1;" + std::to_string(width) + ";" + std::to_string(height) + "#1;2;100;100;100";
  for (int top = 0; top < height; top += 6) {
    std::vector<int> bits(static_cast<size_t>(width), 0);
    for (int r = 0; r < 6 && top + r < height; ++r) {
      for (int x = 0; x < width; ++x) {
        if (px[static_cast<size_t>((top + r) * width + x)]) bits[static_cast<size_t>(x)] |= 1 << r;
      }
    }
    int end = width;
    while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
    out += top == 0 ? "#1" : "-#1";
    for (int x = 0; x < end;) {
      int run = x + 1;
      while (run < end && bits[static_cast<size_t>(run)] == bits[static_cast<size_t>(x)]) ++run;
      const char c = static_cast<char>('?' + bits[static_cast<size_t>(x)]);
      out += run - x >= 3 ? "!" + std::to_string(run - x) + c
                          : std::string(static_cast<size_t>(run - x), c);
      x = run;
    }
  }
  return out.size() + 2;
}

void chart_bytes() {
  const basrt::Bitmap bitmap = chart_bitmap();
  const std::optional<basrt::ImageGeometry> g = basrt::image_geometry(80, 25, 10, 20, true);
  const std::vector<uint8_t> px = basrt::image_pixels(bitmap, *g, 0, 0, g->width, g->height);
  const size_t png = libpng_bilevel(px, g->width, g->height).size();
  const size_t sixel = plain_sixel_bytes(px, g->width, g->height);
  std::printf("The chart sent whole (%d x %d pixels)\n", g->width, g->height);
  for (const auto protocol : {basrt::GraphicsProtocol::kKitty, basrt::GraphicsProtocol::kSixel}) {
    basrt::ImageScreen screen(protocol);
    const size_t bytes = screen.frame(bitmap, *g).size();
    const bool kitty = protocol == basrt::GraphicsProtocol::kKitty;
    const size_t peer = kitty ? png : sixel;
    std::printf("  %-6s %6zu bytes; %s %6zu bytes: %.2f x (goal 1.5)\n",
                kitty ? "kitty" : "sixel",
                bytes,
                kitty ? "1-bit PNG by libpng     " : "the lit pixels' RLE sixel",
                peer,
                static_cast<double>(bytes) / static_cast<double>(peer));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  std::string rangecalc = RANGECALC_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--rangecalc") == 0 && i + 1 < argc) {
      rangecalc = argv[++i];
    } else {
      std::fprintf(stderr, "usage: image_bench [--rounds N] [--rangecalc PATH]\n");
      return 2;
    }
  }
  chart_bytes();
  std::printf("\n");
  plot_cost(rangecalc, rounds);
  return 0;
}
