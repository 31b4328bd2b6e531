// The file calls the devices make that emscripten's file systems (MEMFS in the page, node's under
// NODERAWFS) lack or fail. A hard link is made by renaming, when the new name is free: the PDF
// printer links its first version into place and then unlinks the temporary name, so the file
// and its open descriptor end up just as natively (only the temporary name's unlink finds
// nothing). The mode and sync of an open file are accepted as done, as every write there is
// complete when it returns.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {

int link(const char* existing, const char* made) {
  struct stat st;
  if (lstat(made, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(existing, made);
}

int fchmod(int, mode_t) {
  return 0;
}

int fsync(int) {
  return 0;
}

}  // extern "C"
