/*
 * Checks an output path before the run and turns the error numbers of later writes into text. The
 * check settles links and file type first, then lets probe_beside try the place itself. An empty
 * string means refusal from output_file_target, but success from the two replace functions.
 */
#include "common/devices/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/devices/file_io.h"

namespace basrt {

namespace {

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

std::string output_file_target(const std::string& path, std::string& why) {
  std::string target = path;
  struct stat st {};
  // lstat sees the link itself, so a dangling link is refused below instead of passing for a file
  // yet to be made.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      why = std::strerror(errno);
      return "";
    }
  } else {
    if (S_ISLNK(st.st_mode)) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (resolved == nullptr) {
        why = std::string("a symbolic link that leads to no file (") + std::strerror(errno) + ")";
        return "";
      }
      target = resolved;
      std::free(resolved);
      // Until here st describes the link; the type check below needs the file behind it.
      if (::stat(target.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return "";
      }
    }
    // Renaming over anything but a regular file would destroy what is there.
    if (!S_ISREG(st.st_mode)) {
      why = kind_of(st.st_mode) + ", not a regular file";
      // A link to a directory reads "a symbolic link to a directory, not a regular file".
      if (target != path) why = "a symbolic link to " + why;
      return "";
    }
  }
  why = probe_beside(target);
  return why.empty() ? target : "";
}

std::string replace_output_file(const std::string& path, const std::string& bytes) {
  const int error = write_file_whole(path, bytes);
  return error == 0 ? "" : std::strerror(error);
}

std::string replace_output_file_streamed(const std::string& path, const FileFill& fill) {
  const int error = write_file_streamed(path, fill);
  return error == 0 ? "" : std::strerror(error);
}

}  // namespace basrt
