// Outputs that would write over an input or over each other: `zdesign --load a.s1p --touchstone
// a.s1p` would destroy the measurement it reads, `--printer X --touchstone X` lose every printed
// line, `--keys-log rec/000003-line.txt --record rec` the log at the third screen. The command
// line is refused before anything is opened.
#pragma once

#include <string>
#include <vector>

namespace basrt {

// A file named on the command line.
struct NamedFile {
  std::string option;  // "--load"
  std::string path;
  bool output = false;
  // The option whose file this one may be: the keys log appending to the keys file it replays is
  // how a saved design is brought back and continued.
  std::string may_be = "";
};

// The first output that is the same file as an input or another output (the same device and
// inode, or for a file not made yet the same path once links and "." are resolved), in words
// for standard error: "--touchstone 'a.s1p' is the same file as --load 'a.s1p' ..."; "" when
// there is none. A device (/dev/null, a terminal) may take several.
std::string same_file_refusal(const std::vector<NamedFile>& files);

// The first output that is a file the record writes in `record_dir` (a screen's NNNNNN-line.txt,
// NNNNNN-key.txt, or their .pbm, the name once links and "." are resolved), in words for standard
// error; "" when there is none. The record would replace it at that screen.
std::string record_file_refusal(const std::vector<NamedFile>& files, const std::string& record_dir);

}  // namespace basrt
