/*
 * Builds checks of the files a run leaves behind, and runs one table row against them. Each
 * builder returns a closure that gets the directory later, since run_case may create it only when
 * the row runs. run_case starts the script, compares status and standard error, and calls the
 * row's file check last, when the files have been written.
 */
#include "tests/reliability/shell_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/reliability/programs.h"
#include "tests/support/subprocess.h"

namespace reliability {

FileCheck file_holds(const std::string& name, const std::string& expected) {
  // Captures copies, because the referenced arguments may be gone when the check runs.
  return [=](const std::string& dir) -> std::string {
    const std::string got = subprocess::read_file(dir + "/" + name);
    if (got == expected) return "";
    return name + " holds\n[" + got + "]\ninstead of\n[" + expected + "]";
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

FileCheck no_temporary_in(const std::string& sub) {
  return [=](const std::string& dir) -> std::string {
    for (const std::string& name : subprocess::list_dir(dir + "/" + sub)) {
      if (name.ends_with(".part")) return sub + "/" + name + " is left behind";
    }
    return "";
  };
}

FileCheck nothing_to_check() {
  return [](const std::string&) { return std::string(); };
}

FileCheck all_of(std::vector<FileCheck> checks) {
  return [=](const std::string& dir) {
    std::string failures;
    // Does not stop at the first failure, so one run reports all of them.
    for (const FileCheck& check : checks) failures += check(dir);
    return failures;
  };
}

void run_case(const ShellCase& c, const std::string& in) {
  SCOPED_TRACE(c.what);
  const std::string dir = in.empty() ? subprocess::make_temp_dir() : in;
  // The program's path is an argument, not script text, so the shell never parses its characters.
  const auto run = subprocess::run({"/bin/sh", "-c", c.script, binary(c.program)}, c.keys, dir);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (c.err.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(c.files(dir), "");
}

}  // namespace reliability
