#include "common/devices/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace basrt {

int write_all(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

namespace {

// Every signal that comes from outside and ends the program by default. The faults of the
// program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) cannot wait, and need not: they come
// from no write of a file.
sigset_t ending_signals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signo : {SIGHUP,
                          SIGINT,
                          SIGQUIT,
                          SIGTERM,
                          SIGUSR1,
                          SIGUSR2,
                          SIGPIPE,
                          SIGALRM,
                          SIGXCPU,
                          SIGXFSZ,
                          SIGVTALRM,
                          SIGPROF,
                          SIGIO}) {
    sigaddset(&ending, signo);
  }
#if defined(__linux__)
  for (const int signo : {SIGPWR, SIGSTKFLT}) sigaddset(&ending, signo);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) sigaddset(&ending, signo);
#endif
  return ending;
}

// Holds the ending signals back while it lives. One that arrives meanwhile is delivered when it
// ends, once the temporary is in place or gone, and then ends the program its usual way (its
// default action, with the status 128 + its number, or the terminal front-end's handler).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t ending = ending_signals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

unsigned long long random_bits() {
  unsigned long long bits = 0;
  if (::getentropy(&bits, sizeof bits) == 0) return bits;
  static unsigned long long counter = 0;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<unsigned long long>(now) ^
         (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
}

// The longest name the directory of `path` takes.
size_t name_max(const std::string& directory) {
  const long n = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<size_t>(n) : 255;
}

// The target's own name with a random part and ".part" after it, in the target's directory; the
// name is cut first where the whole would pass the directory's limit, so that any name the
// target may have leaves room for its temporary.
std::string temporary_name(const std::string& path) {
  static constexpr char kDigits[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string tail = ".";
  for (unsigned long long bits = random_bits(); tail.size() < 7; bits /= 62) {
    tail += kDigits[bits % 62];
  }
  tail += ".part";
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t room = name_max(directory);
  if (name.size() + tail.size() > room) name.resize(room > tail.size() ? room - tail.size() : 0);
  return directory + name + tail;
}

// The temporary file while it is being written; removed again unless it took the target's name.
class Temporary {
 public:
  Temporary() = default;
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // 0 or the errno; a name another file took meanwhile is drawn again.
  int make(const std::string& path, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name(path);
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        name_ = std::move(name);
        return 0;
      }
      if (errno != EEXIST && errno != EINTR) return errno;
    }
    return EEXIST;
  }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // The descriptor, no longer closed here.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // The name is the target's now; nothing is left to remove.
  void placed() { name_.clear(); }

 private:
  std::string name_;
  int fd_ = -1;
};

// A replaced file hands its permission bits, and where the system lets us its owner and group,
// to the file that takes its place. Set before any byte is written: the temporary was made 0600,
// so its content is never readable by more than either mode allows.
void take_over(int fd, const struct stat& previous) {
  if (::fchown(fd, previous.st_uid, previous.st_gid) != 0) {
    [[maybe_unused]] const int r = ::fchown(fd, static_cast<uid_t>(-1), previous.st_gid);
  }
  [[maybe_unused]] const int r = ::fchmod(fd, previous.st_mode & 0777);
}

// Where a disk has no hard links (FAT and exFAT say EPERM, others EOPNOTSUPP; a file system that
// lacks the call, ENOSYS), the temporary takes a free name by other means.
bool link_refused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// A rename that fails with EEXIST where the name is taken: 0, the errno, or ENOSYS where the
// system has no such rename (EINVAL: the file system takes no flags, as FUSE file systems).
int rename_no_replace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? ENOSYS : errno;
#else
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

// The last way: the name is claimed by an exclusive create, and the temporary renamed over the
// claim. The name shows an empty file between the two steps, never a part of the content, and a
// file that took the name first stays (EEXIST).
int claim_and_rename(const std::string& from, const std::string& to) {
  const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (claim < 0) return errno;
  ::close(claim);
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  ::unlink(to.c_str());
  return error;
}

// The temporary takes a free name, never one that is taken (EEXIST): a hard link, and where the
// disk has none, a rename that replaces nothing, or a claimed name.
int put_in_free_name(Temporary& temporary, const std::string& path) {
  if (::link(temporary.name().c_str(), path.c_str()) == 0) return 0;  // the temporary's name goes
  if (!link_refused(errno)) return errno;
  int error = rename_no_replace(temporary.name(), path);
  if (error == ENOSYS) error = claim_and_rename(temporary.name(), path);
  if (error == 0) temporary.placed();
  return error;
}

// The temporary takes the target's name: rename replaces what is there; with kKeep it takes
// only a free name.
int put_in_place(Temporary& temporary, const std::string& path, IfExists if_exists) {
  if (if_exists == IfExists::kKeep) return put_in_free_name(temporary, path);
  if (::rename(temporary.name().c_str(), path.c_str()) != 0) return errno;
  temporary.placed();
  return 0;
}

}  // namespace

int write_file_whole(const std::string& path, std::string_view bytes, IfExists if_exists,
                     int* keep_open) {
  return write_file_streamed(
      path, [bytes](const auto& put) { put(bytes); }, if_exists, keep_open);
}

int write_file_streamed(const std::string& path, const FileFill& fill, IfExists if_exists,
                        int* keep_open) {
  if (keep_open != nullptr) *keep_open = -1;
  const EndingSignalsHeld held;
  // The file itself, never what a symbolic link put in its place since the start leads to: the
  // rename replaces the link, and the new file must not take its target's owner and mode.
  struct stat previous {};
  const bool replacing = if_exists == IfExists::kReplace && ::lstat(path.c_str(), &previous) == 0 &&
                         S_ISREG(previous.st_mode);
  Temporary temporary;
  if (const int error = temporary.make(path, replacing ? 0600 : 0666)) return error;
  if (replacing) take_over(temporary.fd(), previous);
  int error = 0;
  fill([&](std::string_view piece) {
    if (error == 0) error = write_all(temporary.fd(), piece);
  });
  if (error == 0 && ::fsync(temporary.fd()) != 0) error = errno;
  // A close that fails (a full disk seen late) is told before the file takes the name.
  if (error == 0 && keep_open == nullptr && ::close(temporary.release()) != 0 && errno != EINTR) {
    error = errno;
  }
  if (error == 0) error = put_in_place(temporary, path, if_exists);
  if (error == 0 && keep_open != nullptr) *keep_open = temporary.release();
  return error;
}

std::string probe_beside(const std::string& path) {
  const EndingSignalsHeld held;
  Temporary temporary;
  if (const int error = temporary.make(path, 0600)) return std::strerror(error);
  return "";
}

}  // namespace basrt
