// Every seed of the fuzz corpus and every input that once broke a property (fuzz/regressions/)
// runs through its target's checks again, so that a fix stays fixed without the fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/checks/binding_check.h"
#include "fuzz/checks/match_check.h"
#include "fuzz/checks/session_check.h"
#include "fuzz/checks/touchstone_check.h"
#include "fuzz/checks/unit_checks.h"

namespace {

namespace fs = std::filesystem;

using Check = std::function<std::string(const std::string&)>;

// The keys double as directory names under the corpus folders, so a new target needs an entry here
// before its inputs can be replayed. The table is built on the first call and returned by
// reference, which lets the iterators of separate calls in replay() be compared with each other.
const std::map<std::string, Check>& checks() {
  static const std::map<std::string, Check> table = {
      {"line_items",
       [](const std::string& b) {
         return reliability::check_line_items(reinterpret_cast<const uint8_t*>(b.data()), b.size());
       }},
      {"number_format",
       [](const std::string& b) {
         return reliability::check_number_format(reinterpret_cast<const uint8_t*>(b.data()),
                                                 b.size());
       }},
      {"key_decoder",
       [](const std::string& b) {
         return reliability::check_key_decoder(reinterpret_cast<const uint8_t*>(b.data()),
                                               b.size());
       }},
      {"zdesign_session",
       [](const std::string& b) {
         // A session check returns a whole result; only its failure text is passed on, so it reads
         // like the others, with "" for success.
         return reliability::run_checked_session(reliability::Program::kZdesign, b).failure;
       }},
      {"rangecalc_session",
       [](const std::string& b) {
         return reliability::run_checked_session(reliability::Program::kRangecalc, b).failure;
       }},
      {"device_binding",
       [](const std::string& b) {
         return reliability::check_device_binding(reinterpret_cast<const uint8_t*>(b.data()),
                                                  b.size());
       }},
      {"file_printer",
       [](const std::string& b) {
         return reliability::check_file_printer(reinterpret_cast<const uint8_t*>(b.data()),
                                                b.size());
       }},
      {"touchstone",
       [](const std::string& b) {
         return reliability::check_touchstone(reinterpret_cast<const uint8_t*>(b.data()), b.size());
       }},
      {"match",
       [](const std::string& b) {
         return reliability::check_match(reinterpret_cast<const uint8_t*>(b.data()), b.size());
       }},
  };
  return table;
}

// Binary mode and a whole-buffer copy keep every byte, zeros and line ends included. An empty file
// inserts nothing and sets the fail bit of `out`, yet str() still gives "", so an empty input is
// replayed too.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replays every file under FUZZ_DIR/<folder>/<target>/; returns how many ran.
size_t replay(const std::string& folder) {
  size_t count = 0;
  const fs::path root = fs::path(FUZZ_DIR) / folder;
  // directory_iterator would throw on a missing folder; returning 0 lets the caller's minimum
  // count report it.
  if (!fs::exists(root)) return 0;
  for (const auto& dir : fs::directory_iterator(root)) {
    if (!dir.is_directory()) continue;
    const std::string target = dir.path().filename().string();
    const auto check = checks().find(target);
    // EXPECT_NE records the failure but does not stop, so the next line must skip the directory
    // before `check` is dereferenced. The remaining targets still run.
    EXPECT_NE(check, checks().end()) << "no fuzz target named " << target;
    if (check == checks().end()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      // Hidden files and subdirectories are neither run nor counted.
      if (!file.is_regular_file() || file.path().filename().string()[0] == '.') continue;
      EXPECT_EQ(check->second(read_bytes(file.path())), "") << file.path();
      // Counts files that ran, including those whose check failed.
      ++count;
    }
  }
  return count;
}

TEST(FuzzReplay, EverySeedKeepsEveryProperty) {
  // The minimum is summed over all targets; without it an empty or misplaced corpus would pass
  // with nothing replayed.
  EXPECT_GE(replay("corpus"), 30u);
}

TEST(FuzzReplay, EveryRegressionCaseStaysFixed) {
  EXPECT_GE(replay("regressions"), 1u);
}

}  // namespace
