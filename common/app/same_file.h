// Outputs that would write over an input or over each other: `zdesign --load a.s1p --touchstone
// a.s1p` would destroy the measurement it reads, `--printer X --touchstone X` lose every printed
// line. The command line is refused before anything is opened.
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

}  // namespace basrt
