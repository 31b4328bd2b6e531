// Writing recorded screens, each file whole (common/devices/file_io). A file that cannot be
// written is a device fault: the session ends with it named, rather than run
// on with a record that has a hole.
#include "common/frontend/record.h"

#include <cstdio>
#include <cstring>

#include "common/devices/device_fault.h"
#include "common/devices/file_io.h"
#include "common/devices/screen_text.h"

namespace basrt {

namespace {

// A file that cannot be finished leaves nothing half-written behind.
void write_whole(const std::string& path, const std::string& bytes) {
  if (const int error = write_file_whole(path, bytes)) {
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
  if (!m.pane.empty()) {
    std::string pane;
    for (const std::string& line : m.pane) pane += line + "\n";
    std::snprintf(name, sizeof name, "%06u-bench.txt", count_);
    write_whole(directory_ + "/" + name, pane);
  }
  write_whole(base + ".txt", screen_text(m));
}

std::string record_directory_fault(const std::string& directory) {
  return probe_beside(directory + "/.record-probe");
}

}  // namespace basrt
