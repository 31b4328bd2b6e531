// Runs a program as a child process with given standard input, collecting its standard output,
// standard error and exit status. Used by the end-to-end tests of the command line.
#pragma once

#include <string>
#include <vector>

namespace subprocess {

struct Outcome {
  int status = -1;  // exit status, or 128 + signal number when killed by a signal
  std::string out;
  std::string err;
  long peak_rss_kib = 0;  // the child's largest resident set (VmHWM)
};

// Runs argv[0] (a path) with `input` on standard input, in directory `cwd` when not empty.
Outcome run(const std::vector<std::string>& argv, const std::string& input,
            const std::string& cwd = "");

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// The names in a directory, sorted, without . and .. (none when it cannot be read).
std::vector<std::string> list_dir(const std::string& dir);

}  // namespace subprocess
