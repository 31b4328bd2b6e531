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

// Where a file would be made, its directory resolved as far as it exists (the record directory
// is made later, at start).
std::string placed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string whole = resolved(path);
  if (whole.starts_with('/')) return whole;
  if (whole != path) return placed(whole);  // a symbolic link to a place not made yet
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return whole;
  return placed(path.substr(0, slash)) + path.substr(slash);
}

// A name the record gives a screen's file: six digits or more, "-line" or "-key", ".txt" or
// ".pbm".
bool is_record_name(const std::string& name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits < 6) return false;
  const std::string rest = name.substr(digits);
  return rest == "-line.txt" || rest == "-key.txt" || rest == "-line.pbm" || rest == "-key.pbm";
}

}  // namespace

std::string record_file_refusal(const std::vector<NamedFile>& files,
                                const std::string& record_dir) {
  const std::string dir = placed(record_dir) + "/";
  for (const NamedFile& f : files) {
    if (!f.output) continue;
    const std::string path = placed(f.path);
    if (path.compare(0, dir.size(), dir) != 0 || !is_record_name(path.substr(dir.size()))) {
      continue;
    }
    return f.option + " '" + f.path + "' is a screen's file of --record '" + record_dir +
           "': an output never writes over an input or another output";
  }
  return "";
}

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
