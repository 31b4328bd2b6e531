// The devices that the command line binds, attacked from outside through the real programs:
// standard descriptors closed by the caller, record directories and keys logs that cannot be
// written, keys files of any size. Each row names the promise it checks: the status, what reaches
// standard error, and what the files hold afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/app/exit_status.h"
#include "common/devices/append_file.h"
#include "common/devices/device_fault.h"
#include "common/frontend/keys/key_log.h"
#include "common/frontend/keys/keys_file.h"
#include "common/frontend/scripted.h"
#include "tests/reliability/programs.h"
#include "tests/reliability/shell_cases.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"

namespace {

using reliability::all_of;
using reliability::binary;
using reliability::file_exists;
using reliability::file_holds;
using reliability::file_missing;
using reliability::kZdesignPrints;
using reliability::no_temporary_in;
using reliability::nothing_to_check;
using reliability::printed_by;
using reliability::Program;
using reliability::run_case;
using BindingCase = reliability::ShellCase;

const std::string kZdesignStart = "1\n50\n";

std::vector<BindingCase> closed_descriptor_cases() {
  const std::string printed = printed_by(Program::kZdesign, kZdesignPrints);
  return {
      {"standard output closed: the last screen does not go into the printer file",
       Program::kZdesign,
       "exec \"$0\" --printer p.prn >&-",
       kZdesignPrints,
       3,
       "zdesign: input ended\n",
       file_holds("p.prn", printed)},
      {"standard error closed: the end message does not go into the printer file",
       Program::kZdesign,
       "exec \"$0\" --printer p.prn 2>&-",
       kZdesignPrints,
       3,
       "",
       file_holds("p.prn", printed)},
      {"standard output closed: the keys log holds the keys and nothing else",
       Program::kZdesign,
       "exec \"$0\" --keys-log k >&-",
       kZdesignStart,
       3,
       "zdesign: input ended\n",
       file_holds("k", kZdesignStart)},
      {"standard input closed: the input has ended",
       Program::kRangecalc,
       "exec \"$0\" --printer p.prn <&-",
       "",
       3,
       "rangecalc: input ended\n",
       nothing_to_check()},
  };
}

// As root every directory is writable by permissions alone: the run drops to nobody for it.
const std::string kAsAUser =
    "chmod 755 . && if [ \"$(id -u)\" = 0 ]; then "
    "as='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; ";

std::vector<BindingCase> record_cases() {
  return {
      {"a record directory that takes no files is refused at start",
       Program::kZdesign,
       "exec \"$0\" --record /proc/self",
       kZdesignStart,
       2,
       "zdesign: cannot use record directory '/proc/self': ",
       nothing_to_check()},
      {"a record directory the user may not write is refused at start",
       Program::kRangecalc,
       kAsAUser + "mkdir shut && chmod 555 shut && exec $as \"$0\" --record shut",
       "",
       2,
       "rangecalc: cannot use record directory 'shut': Permission denied",
       file_missing("shut/000001-line.txt")},
      {"a record file that cannot be put in place ends the session as a device fault",
       Program::kZdesign,
       "mkdir -p rec/000002-line.txt && exec \"$0\" --record rec",
       kZdesignStart,
       4,
       "zdesign: cannot write record file rec/000002-line.txt: Is a directory",
       all_of({file_exists("rec/000001-line.txt"), no_temporary_in("rec")})},
      {"a record file past the size limit ends the session as a device fault",
       Program::kZdesign,
       "ulimit -f 8 && exec \"$0\" --record rec",
       "2\n",
       4,
       "zdesign: cannot write record file rec/000002-line.pbm: File too large",
       all_of({file_exists("rec/000001-line.txt"),
               no_temporary_in("rec"),
               file_missing("rec/000002-line.pbm")})},
  };
}

std::vector<BindingCase> keys_log_cases() {
  const std::string long_line = kZdesignStart + std::string(700, 'x') + "\n";
  return {
      {"a keys log on a full device ends the session at the first key",
       Program::kZdesign,
       "exec \"$0\" --keys-log /dev/full",
       kZdesignStart,
       4,
       "zdesign: cannot write keys log /dev/full: No space left on device",
       nothing_to_check()},
      {"a keys log past the size limit ends the session, what fitted kept",
       Program::kZdesign,
       "ulimit -f 1 && exec \"$0\" --keys-log k",
       long_line,
       4,
       "zdesign: cannot write keys log k: File too large",
       file_holds("k", long_line.substr(0, 512))},
      {"a keys log that cannot be opened is refused at start",
       Program::kRangecalc,
       "exec \"$0\" --keys-log missing/k",
       "",
       2,
       "rangecalc: cannot open keys log 'missing/k': No such file or directory",
       nothing_to_check()},
  };
}

std::vector<BindingCase> keys_file_cases() {
  return {
      {"a keys file that is a directory is refused at start",
       Program::kZdesign,
       "exec \"$0\" --keys .",
       "",
       2,
       "zdesign: cannot read keys file '.': Is a directory",
       nothing_to_check()},
  };
}

TEST(DeviceBinding, ClosedStandardDescriptorsAreNeverReusedByTheProgramsFiles) {
  for (const BindingCase& c : closed_descriptor_cases()) run_case(c);
}

TEST(DeviceBinding, RecordDirectoriesAreCheckedAtStartAndAFailedRecordIsADeviceFault) {
  for (const BindingCase& c : record_cases()) run_case(c);
}

TEST(DeviceBinding, AKeysLogThatCannotTakeAKeyEndsTheSessionAtOnce) {
  for (const BindingCase& c : keys_log_cases()) run_case(c);
}

TEST(DeviceBinding, KeysFilesAreCheckedAtStartAndReadAsTheReplayGoes) {
  for (const BindingCase& c : keys_file_cases()) run_case(c);
}

// A FIFO as keys log, with a short stall time in place of the printer's 10 seconds: nobody opens
// it for reading, or the reader takes nothing once the pipe is full. Either is refused or ends
// the session within the stall time instead of hanging it.
TEST(DeviceBinding, AKeysLogFifoNobodyReadsIsAFaultAfterTheStallTime) {
  const std::string fifo = subprocess::make_temp_dir() + "/keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  basrt::AppendFile unread(fifo, 0.2);
  EXPECT_EQ(unread.open(), ETIMEDOUT);
  EXPECT_EQ(unread.describe(ETIMEDOUT), "no byte taken for 0.2 seconds");

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  auto log = std::make_unique<basrt::AppendFile>(fifo, 0.2);
  ASSERT_EQ(log->open(), 0);
  reliability::SessionOptions options;
  const std::string keys = kZdesignStart + std::string(9000, 'x') + "\n";
  auto source = basrt::make_string_source(keys);
  basrt::ScriptedFrontend scripted(*source, {});
  basrt::KeyLogFilter logged(scripted, std::move(log));
  const basrt::Machine m;
  std::string thrown;
  size_t keys_passed = 0;
  try {
    for (int i = 0; i < 20000; ++i) keys_passed += logged.await_keys(m).keys.size();
  } catch (const basrt::DeviceFault& fault) {
    thrown = fault.what();
  }
  ::close(reader);
  EXPECT_EQ(thrown, "cannot write keys log " + fifo + ": no byte taken for 0.2 seconds");
  EXPECT_LT(keys_passed, keys.size());
}

// The keys file read a block at a time gives exactly the keys of the whole file read at once,
// line ends split across blocks included.
TEST(DeviceBinding, AKeysFileReadInBlocksGivesTheKeysOfTheWholeFile) {
  std::string bytes;
  for (unsigned i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 7919u) % 251u));
  bytes[65535] = '\r';  // a CR LF across the first block boundary
  bytes[65536] = '\n';
  bytes[131071] = '\r';  // a lone CR at the end of the second block
  bytes[131072] = 'A';
  const std::string path = subprocess::make_temp_dir() + "/big.keys";
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::string why;
  auto reader = basrt::KeysFileReader::open(path, why);
  ASSERT_NE(reader, nullptr) << why;
  std::vector<int> keys;
  while (const auto key = reader->next()) keys.push_back(*key);
  const std::vector<int> expected = basrt::keys_from_bytes(bytes);
  ASSERT_EQ(keys.size(), expected.size());
  const auto differ = std::mismatch(keys.begin(), keys.end(), expected.begin());
  EXPECT_TRUE(differ.first == keys.end())
      << "first difference at key " << differ.first - keys.begin();
}

// A keys file many times larger than the program replays in the program's usual memory.
TEST(DeviceBinding, AHugeKeysFileIsReplayedInBoundedMemory) {
  const std::string dir = subprocess::make_temp_dir();
  {
    std::ofstream out(dir + "/small.keys", std::ios::binary);
    out << std::string(1000, '\0');
    std::ofstream big(dir + "/big.keys", std::ios::binary);
    big << std::string(1 << 20, '\0');  // 1 MiB of bytes the line input ignores
  }
  // The sanitizer's quarantine of freed blocks would count as memory held.
  const std::string script =
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0\" exec \"$0\" --keys "
      "\"$1\"";
  const auto small =
      subprocess::run({"/bin/sh", "-c", script, ZDESIGN_PROGRAM, "small.keys"}, "", dir);
  const auto big = subprocess::run({"/bin/sh", "-c", script, ZDESIGN_PROGRAM, "big.keys"}, "", dir);
  EXPECT_EQ(small.status, 3) << small.err;
  EXPECT_EQ(big.status, 3) << big.err;
  EXPECT_LT(big.peak_rss_kib - small.peak_rss_kib, 2048)
      << small.peak_rss_kib << " KiB then " << big.peak_rss_kib << " KiB";
}

// Command lines drawn at random from the options, their values and a few wrong spellings, each
// run in a fresh directory with two answers typed: every run ends by itself with a status of the
// table of exit statuses, a refusal names the program, and an ended input says so.
TEST(DeviceBinding, RandomCommandLinesEndWithADocumentedStatus) {
  // Each option with values it takes and values it refuses; "" stands for the option alone.
  const std::vector<std::pair<std::string, std::vector<std::string>>> options = {
      {"--printer", {"p.prn", "out.pdf", "/dev/full", "missing/dir/f", ".", ""}},
      {"--record", {"rec", "/proc/self", ".", "missing/dir/f", "k.keys", ""}},
      {"--keys", {"k.keys", "missing", ".", "/dev/null", ""}},
      {"--keys-log", {"log.keys", "/dev/full", "missing/dir/f", "k.keys", "."}},
      {"--dump-key", {"16", "10", "256", "-1", "x", ""}},
      {"--paper", {"a4", "letter", "x", ""}},
      {"--graphics", {"braille", "auto", "x", ""}},
      {"--realtime", {"", "x"}},
      {"--help", {""}},
      {"--version", {""}},
      {"--bogus", {"", "1"}},
      {"-", {""}},
  };
  std::mt19937 random(15);
  auto below = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  std::set<int> documented;
  for (const auto& row : basrt::kExitStatuses) documented.insert(row.status);
  for (int run_number = 0; run_number < 150; ++run_number) {
    std::vector<std::string> argv = {ZDESIGN_PROGRAM};
    const size_t count = 1 + below(3);
    for (size_t i = 0; i < count; ++i) {
      const auto& [option, taken] = options[below(options.size())];
      const std::string& value = taken[below(taken.size())];
      if (value.empty()) {
        argv.push_back(option);
      } else if (below(2) == 0) {
        argv.push_back(option + "=" + value);
      } else {
        argv.push_back(option);
        argv.push_back(value);
      }
    }
    std::string line;
    for (const std::string& a : argv) line += " [" + a + "]";
    SCOPED_TRACE(line);
    const std::string dir = subprocess::make_temp_dir();
    // The keys file some command lines name: a design's first answers.
    std::ofstream(dir + "/k.keys") << "1\n";
    const auto run = subprocess::run(argv, "50\n", dir);
    EXPECT_EQ(documented.count(run.status), 1u) << run.status << "\n" << run.err;
    if (run.status == 2) {
      EXPECT_EQ(run.err.rfind("zdesign: ", 0), 0u) << run.err;
    }
    if (run.status == 3) {
      EXPECT_NE(run.err.find("zdesign: input ended"), std::string::npos) << run.err;
    }
  }
}

// An allocation that fails in the middle of a session ends it with its own status and message,
// the printed line before it kept, instead of an abort.
TEST(DeviceBinding, AFailedAllocationIsOutOfMemoryNotAnAbort) {
  const auto run = session::run(
      [](basrt::Console& con) {
        con.lprint("KEPT");
        con.lprint_end_line();
        con.lprint("ALSO KEPT");
        throw std::bad_alloc();
      },
      "");
  EXPECT_EQ(run.status, basrt::kExitOutOfMemory);
  EXPECT_EQ(run.errors, "program: out of memory\n");
  EXPECT_EQ(run.printer, "KEPT\r\nALSO KEPT");
}

}  // namespace
