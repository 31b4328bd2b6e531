/*
 * Tells whether an output of a run would land on the same file as an input or another output, even
 * under different spellings or through links. Each path is first reduced to an identity, then the
 * pairs are compared and the first clash becomes the refusal text; an empty text means none. Files
 * are only looked up, not opened or created.
 */
#include "common/app/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace basrt {

namespace {

// The path of a file that need not exist: its directory resolved, and a symbolic link that leads
// nowhere yet followed to where the file would be made.
std::string resolved(const std::string& path, int links_left = 40) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string whole(real);
    std::free(real);
    return whole;
  }
  struct stat st {};
  // The count ends a ring of links, which would otherwise recurse without end.
  if (links_left > 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0) {
      std::string next(target, static_cast<size_t>(n));
      const size_t slash = path.rfind('/');
      // A relative target counts from the link's own directory: "out/log" pointing to "new.txt"
      // becomes "out/new.txt".
      if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
      return resolved(next, links_left - 1);
    }
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* real = ::realpath(directory.c_str(), nullptr);
  if (real == nullptr) return path;  // its directory is missing: no file is made there
  std::string whole = std::string(real) + "/" + name;
  std::free(real);
  return whole;
}

struct Identity {
  bool exists = false;
  bool device = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
};

Identity identify(const std::string& path) {
  Identity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  id.path = resolved(path);
  return id;
}

bool same(const Identity& a, const Identity& b) {
  // Devices may be shared, so two outputs can both go to /dev/null.
  if (a.device || b.device) return false;
  // Device and inode numbers also match hard links, whose paths differ.
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return a.path == b.path;
}

}  // namespace

std::string same_file_refusal(const std::vector<NamedFile>& files) {
  std::vector<Identity> ids;
  for (const NamedFile& f : files) ids.push_back(identify(f.path));
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < files.size(); ++j) {
      const NamedFile& out = files[i];
      const NamedFile& other = files[j];
      // Two outputs are compared once, from the later one, so the message names the later option
      // first.
      if (i == j || !out.output || (other.output && j > i)) continue;
      if (out.may_be == other.option || other.may_be == out.option) continue;
      if (!same(ids[i], ids[j])) continue;
      return out.option + " '" + out.path + "' is the same file as " + other.option + " '" +
             other.path + "': an output never writes over an input or another output";
    }
  }
  return "";
}

}  // namespace basrt
