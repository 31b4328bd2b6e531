// Runs of a real program as a shell script starts it, each a row of a table: the script, the keys
// on standard input, the status it must end with, what standard error must say, and what the files
// left in its directory must hold. Shared by the tables of the device bindings and of the files'
// promises.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fuzz/checks/session_check.h"

namespace reliability {

// Tells what is wrong with the files left in the run's directory ("" when they are right).
using FileCheck = std::function<std::string(const std::string& dir)>;

FileCheck file_holds(const std::string& name, const std::string& expected);
FileCheck file_exists(const std::string& name);  // and is not empty
FileCheck file_missing(const std::string& name);
// No temporary of a file written whole (NAME.XXXXXX.part) is left in the directory `sub`.
FileCheck no_temporary_in(const std::string& sub);
FileCheck nothing_to_check();
FileCheck all_of(std::vector<FileCheck> checks);

struct ShellCase {
  const char* what;  // the promise the row keeps
  Program program;
  std::string script;  // run by /bin/sh in a fresh directory, the program as "$0"
  std::string keys;    // standard input (the shell's; the script may close it)
  int status;
  std::string err;  // found in standard error ("" : standard error stays empty)
  FileCheck files;
};

// In a fresh directory, or in `dir` when one is given.
void run_case(const ShellCase& c, const std::string& dir = "");

}  // namespace reliability
