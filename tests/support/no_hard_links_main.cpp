// no_hard_links [--no-rename-flags] PROGRAM ARGUMENT...: runs PROGRAM as if its files were on a
// disk without hard links (no_hard_links.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/no_hard_links.h"

int main(int argc, char** argv) {
  int first = 1;
  const bool no_rename_flags = argc > 1 && std::strcmp(argv[1], "--no-rename-flags") == 0;
  if (no_rename_flags) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: no_hard_links [--no-rename-flags] PROGRAM ARGUMENT...\n");
    return 2;
  }
  if (const int error = test_seams::refuse_hard_links(no_rename_flags)) {
    std::fprintf(stderr, "no_hard_links: %s\n", std::strerror(error));
    return 2;
  }
  ::execvp(argv[first], argv + first);
  std::fprintf(stderr, "no_hard_links: %s: %s\n", argv[first], std::strerror(errno));
  return 127;
}
