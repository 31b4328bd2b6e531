// Writing recorded screens: each file under a temporary name first, then renamed into place.
#include "common/frontend/record.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "common/devices/screen_text.h"

namespace basrt {

namespace {

// A file that cannot be finished is taken away again, so that nothing half-written is left.
void write_whole(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw std::runtime_error("cannot write " + temporary);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot rename " + temporary + " to " + path);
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

}  // namespace basrt
