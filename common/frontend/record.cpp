// Writing recorded screens: each file under a temporary name first, then renamed into place. A
// file that cannot be written is a device fault: the session ends with it named, rather than run
// on with a record that has a hole.
#include "common/frontend/record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/devices/device_fault.h"
#include "common/devices/file_io.h"
#include "common/devices/screen_text.h"

namespace basrt {

namespace {

// 0, or the errno of the first failure; a close that fails (a full disk seen late) counts too.
int write_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

// A file that cannot be finished is taken away again, so that nothing half-written is left.
void write_whole(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part";
  int error = write_file(temporary, bytes);
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    std::remove(temporary.c_str());
    throw DeviceFault("cannot write record file " + path + ": " + std::strerror(error));
  }
}

}  // namespace

RecordObserver::RecordObserver(std::string directory) : directory_(std::move(directory)) {}

void RecordObserver::on_wait(const Machine& m, WaitKind kind) {
  char name[32];
  std::snprintf(name, sizeof name, "%06u-%s", ++count_, kind == WaitKind::kLine ? "line" : "key");
  const std::string base = directory_ + "/" + name;
  if (m.graphics) write_whole(base + ".pbm", screen_pbm(m));
  write_whole(base + ".txt", screen_text(m));
}

std::string record_directory_fault(const std::string& directory) {
  return probe_new_file(directory + "/.record-probe-XXXXXX");
}

}  // namespace basrt
