// The scripted keyboard read in pieces as a pipe delivers them, the screens written as text, and
// the files of --record: names, order, and what is left when a file cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/devices/screen_text.h"
#include "common/frontend/record.h"
#include "common/frontend/scripted.h"
#include "common/graphics.h"
#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// Delivers its bytes one read at a time, each read `step` bytes at most, as a slow pipe does.
class TrickleSource : public basrt::ByteSource {
 public:
  TrickleSource(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  size_t read(uint8_t* buffer, size_t size) override {
    const size_t n = std::min({size, step_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  size_t step_;
  size_t pos_ = 0;
};

std::vector<int> keys_of(std::string bytes, size_t step) {
  TrickleSource source(std::move(bytes), step);
  basrt::ScriptedFrontend frontend(source, {});
  const basrt::Machine m;
  std::vector<int> keys;
  for (basrt::Input input; !input.ended;) {  // every wait returns keys until the end is told
    input = frontend.await_keys(m);
    keys.insert(keys.end(), input.keys.begin(), input.keys.end());
  }
  return keys;
}

TEST(ScriptedKeyboard, CrLfIsOneEnterAlsoWhenAReadEndsBetweenThem) {
  // CR LF, LF, a lone CR, CR LF, and a CR at the very end: five Enters.
  const std::vector<int> want{'a', 13, 'b', 13, 13, 13, 'c', 13};
  for (size_t step : {1u, 2u, 3u, 4096u}) {
    EXPECT_EQ(keys_of("a\r\nb\n\r\r\nc\r", step), want) << "read " << step << " bytes at a time";
  }
}

TEST(ScriptedKeyboard, EveryByteIsAKeyAsItIs) {
  EXPECT_EQ(keys_of(std::string("\x00\x1B\x7F\xFF", 4), 1), (std::vector<int>{0, 27, 127, 255}));
}

// True once thread `tid` of this process sleeps in the kernel (state S), as a reader waiting on
// an empty pipe does.
bool thread_sleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

TEST(ScriptedKeyboard, ANonBlockingInputWithNothingYetIsWaitedForNotEnded) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
  const pid_t reader_tid = static_cast<pid_t>(::syscall(SYS_gettid));
  // The typist types only once the reader waits, so the reader meets an empty pipe first.
  std::thread typist([&] {
    for (int i = 0; i < 1000000 && !thread_sleeps(reader_tid); ++i) std::this_thread::yield();
    EXPECT_EQ(::write(fds[1], "k", 1), 1);
    ::close(fds[1]);
  });
  auto source = basrt::make_fd_source(fds[0]);
  uint8_t byte = 0;
  const size_t n = source->read(&byte, 1);
  typist.join();
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(byte, 'k');
  EXPECT_EQ(source->read(&byte, 1), 0u) << "the closed pipe ends the keys";
  ::close(fds[0]);
}

TEST(ScreenText, TwentyFiveRowsTrailingBlanksDroppedAndUnknownCellsAsBlanks) {
  basrt::Machine m;
  basrt::write_cell(m, 1, 5, 'H');
  basrt::write_cell(m, 25, 80, 'Z');
  std::string want = "    H\n" + std::string(23, '\n') + std::string(79, ' ') + "Z\n";
  EXPECT_EQ(basrt::screen_text(m), want);

  basrt::enter_graphics_mode(m);
  basrt::draw_point(m, 0, 0);  // a cell no character matches: read as code 0, written as a blank
  basrt::write_cell(m, 1, 3, 'G');
  basrt::draw_point(m, 639, 7);  // a lone pixel at the end of the row: a blank, then dropped
  EXPECT_EQ(basrt::screen_text(m), "  G\n" + std::string(24, '\n'));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path fresh_dir() {
  return subprocess::make_temp_dir();
}

TEST(Record, NumbersEveryWaitAndNamesItsKind) {
  const fs::path dir = fresh_dir();
  basrt::RecordObserver recorder(dir.string());
  basrt::Machine m;
  recorder.on_wait(m, basrt::WaitKind::kLine);
  basrt::write_cell(m, 2, 1, 'K');
  recorder.on_wait(m, basrt::WaitKind::kKey);
  basrt::enter_graphics_mode(m);
  recorder.on_wait(m, basrt::WaitKind::kKey);
  EXPECT_EQ(names_in(dir),
            (std::vector<std::string>{
                "000001-line.txt", "000002-key.txt", "000003-key.pbm", "000003-key.txt"}));
  EXPECT_EQ(read_file(dir / "000001-line.txt"), std::string(25, '\n'));
  EXPECT_EQ(read_file(dir / "000002-key.txt"), "\nK\n" + std::string(23, '\n'));
}

// The bitmap comes first and the text last, each under another name until it is whole: when the
// text cannot take its name (a directory stands there), the bitmap is already in place and no
// half-written file is left behind.
TEST(Record, TheBitmapIsInPlaceBeforeTheTextAndNoPartFileStays) {
  const fs::path dir = fresh_dir();
  fs::create_directory(dir / "000001-line.txt");
  basrt::RecordObserver recorder(dir.string());
  basrt::Machine m;
  basrt::enter_graphics_mode(m);
  EXPECT_THROW(recorder.on_wait(m, basrt::WaitKind::kLine), std::runtime_error);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"000001-line.pbm", "000001-line.txt"}));
  EXPECT_EQ(read_file(dir / "000001-line.pbm").size(), std::string("P4\n640 200\n").size() + 16000);
}

TEST(Record, ADirectoryThatCannotBeWrittenIsAFaultNotASilentGap) {
  basrt::RecordObserver recorder((fresh_dir() / "missing").string());
  basrt::Machine m;
  EXPECT_THROW(recorder.on_wait(m, basrt::WaitKind::kKey), std::runtime_error);
}

}  // namespace
