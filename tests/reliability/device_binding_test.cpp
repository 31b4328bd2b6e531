// The devices that the command line binds, attacked from outside through the real programs:
// standard descriptors closed by the caller, record directories and keys logs that cannot be
// written, keys files of any size. Each row names the promise it checks: the status, what reaches
// standard error, and what the files hold afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/reliability/programs.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"

namespace {

using reliability::binary;
using reliability::kZdesignPrints;
using reliability::printed_by;
using reliability::Program;

// Tells what is wrong with the files left in the run's directory ("" when they are right).
using FileCheck = std::function<std::string(const std::string& dir)>;

FileCheck file_holds(const std::string& name, const std::string& expected) {
  return [=](const std::string& dir) -> std::string {
    const std::string got = subprocess::read_file(dir + "/" + name);
    if (got == expected) return "";
    return name + " holds\n[" + got + "]\ninstead of\n[" + expected + "]";
  };
}

FileCheck nothing_to_check() {
  return [](const std::string&) { return std::string(); };
}

struct BindingCase {
  const char* what;
  Program program;
  std::string script;  // run by /bin/sh in a fresh directory, the program as "$0"
  std::string keys;    // standard input (the shell's; the script may close it)
  int status;
  std::string err;  // found in standard error ("" : standard error stays empty)
  FileCheck files;
};

const std::string kZdesignStart = "1\n50\n";

std::vector<BindingCase> closed_descriptor_cases() {
  const std::string printed = printed_by(Program::kZdesign, kZdesignPrints);
  return {
      {"standard output closed: the last screen does not go into the printer file",
       Program::kZdesign, "exec \"$0\" --printer p.prn >&-", kZdesignPrints, 3,
       "zdesign: input ended\n", file_holds("p.prn", printed)},
      {"standard error closed: the end message does not go into the printer file",
       Program::kZdesign, "exec \"$0\" --printer p.prn 2>&-", kZdesignPrints, 3, "",
       file_holds("p.prn", printed)},
      {"standard output closed: the keys log holds the keys and nothing else", Program::kZdesign,
       "exec \"$0\" --keys-log k >&-", kZdesignStart, 3, "zdesign: input ended\n",
       file_holds("k", kZdesignStart)},
      {"standard input closed: the input has ended", Program::kRangecalc,
       "exec \"$0\" --printer p.prn <&-", "", 3, "rangecalc: input ended\n", nothing_to_check()},
  };
}

FileCheck file_exists(const std::string& name) {
  return [=](const std::string& dir) -> std::string {
    return subprocess::read_file(dir + "/" + name).empty() ? name + " is missing or empty" : "";
  };
}

FileCheck file_missing(const std::string& name) {
  return [=](const std::string& dir) -> std::string {
    return ::access((dir + "/" + name).c_str(), F_OK) == 0 ? name + " should not be there" : "";
  };
}

FileCheck all_of(std::vector<FileCheck> checks) {
  return [=](const std::string& dir) {
    std::string failures;
    for (const FileCheck& check : checks) failures += check(dir);
    return failures;
  };
}

// As root every directory is writable by permissions alone: the run drops to nobody for it.
const std::string kAsAUser =
    "chmod 755 . && if [ \"$(id -u)\" = 0 ]; then "
    "as='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; ";

std::vector<BindingCase> record_cases() {
  return {
      {"a record directory that takes no files is refused at start", Program::kZdesign,
       "exec \"$0\" --record /proc/self", kZdesignStart, 2,
       "zdesign: cannot use record directory '/proc/self': ", nothing_to_check()},
      {"a record directory the user may not write is refused at start", Program::kRangecalc,
       kAsAUser + "mkdir shut && chmod 555 shut && exec $as \"$0\" --record shut", "", 2,
       "rangecalc: cannot use record directory 'shut': Permission denied",
       file_missing("shut/000001-line.txt")},
      {"a record file that cannot be put in place ends the session as a device fault",
       Program::kZdesign, "mkdir -p rec/000002-line.txt && exec \"$0\" --record rec", kZdesignStart,
       4, "zdesign: cannot write record file rec/000002-line.txt: Is a directory",
       all_of({file_exists("rec/000001-line.txt"), file_missing("rec/000002-line.txt.part")})},
      {"a record file past the size limit ends the session as a device fault", Program::kZdesign,
       "ulimit -f 8 && exec \"$0\" --record rec", "2\n", 4,
       "zdesign: cannot write record file rec/000002-line.pbm: File too large",
       all_of({file_exists("rec/000001-line.txt"), file_missing("rec/000002-line.pbm.part"),
               file_missing("rec/000002-line.pbm")})},
  };
}

void run_case(const BindingCase& c) {
  SCOPED_TRACE(c.what);
  const std::string dir = subprocess::make_temp_dir();
  const auto run = subprocess::run({"/bin/sh", "-c", c.script, binary(c.program)}, c.keys, dir);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (c.err.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(c.files(dir), "");
}

TEST(DeviceBinding, ClosedStandardDescriptorsAreNeverReusedByTheProgramsFiles) {
  for (const BindingCase& c : closed_descriptor_cases()) run_case(c);
}

TEST(DeviceBinding, RecordDirectoriesAreCheckedAtStartAndAFailedRecordIsADeviceFault) {
  for (const BindingCase& c : record_cases()) run_case(c);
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
