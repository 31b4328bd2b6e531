/*
 * Builds a command line for the Python checker script, runs it as a child process and turns its
 * result into an empty string or a report.
 */
#include "tests/support/pdf_readers.h"

#include <vector>

#include "tests/support/subprocess.h"

namespace pdf_readers {

std::string complaints(const std::string& path, Cuts cuts, int pages) {
  // Debian's python, of which pypdf is a module.
  std::vector<std::string> argv = {"/usr/bin/python3", PDF_READERS_SCRIPT};
  if (cuts == Cuts::kEvery) argv.insert(argv.end(), {"--cuts", "every"});
  if (cuts == Cuts::kSample) argv.insert(argv.end(), {"--cuts", "sample"});
  if (pages >= 0) argv.insert(argv.end(), {"--pages", std::to_string(pages)});
  argv.push_back(path);
  const auto run = subprocess::run(argv, "");
  // Text on standard error counts as a complaint even when the exit status is 0.
  if (run.status == 0 && run.err.empty()) return "";
  return path + ":\n" + run.out + run.err;
}

}  // namespace pdf_readers
