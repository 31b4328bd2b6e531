// An output file that a program keeps up to date while it runs (zdesign's network files,
// rangecalc's plot, zmatch's keys): checked once at start, so that a run never ends at its first
// write for a reason known before it began, then replaced whole at every write, a failure ending
// the run with the status of a failed output file.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace basrt {

class KeptOutput {
 public:
  // Checks that `path` can be kept up to date (common/devices/output_file.h); nullopt after one
  // line on `err`: "PROGRAM: cannot write WHAT 'PATH': why".
  static std::optional<KeptOutput> bind(const std::string& program, const std::string& what,
                                        const std::string& path, std::ostream& err);

  const std::string& path() const { return path_; }

  // Replaces the file by `bytes`, written whole; "" or what went wrong.
  std::string write(const std::string& bytes) const;

  // The same; a failure ends the run with kExitDeviceFault and "cannot write WHAT 'PATH': why;
  // its previous version is kept" (a ProgramFault).
  void write_or_end(const std::string& bytes) const;

 private:
  KeptOutput(std::string what, std::string path, std::string target)
      : what_(std::move(what)), path_(std::move(path)), target_(std::move(target)) {}

  std::string what_;    // "Touchstone file"
  std::string path_;    // as named on the command line
  std::string target_;  // where it is written: the file a symbolic link leads to
};

}  // namespace basrt
