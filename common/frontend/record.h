// --record DIR: the screen at every wait for input, as DIR/NNNNNN-line.txt or NNNNNN-key.txt
// (counting from 000001), in graphics mode preceded by NNNNNN-line.pbm / NNNNNN-key.pbm, and
// NNNNNN-bench.txt when the program publishes a pane beside the screen (zdesign --bench). Each
// file is written under another name and renamed, so it appears whole; the .txt comes last. A
// file that cannot be written raises DeviceFault.
#pragma once

#include <string>

#include "common/frontend.h"

namespace basrt {

class RecordObserver : public WaitObserver {
 public:
  explicit RecordObserver(std::string directory);
  void on_wait(const Machine& m, WaitKind kind) override;

 private:
  std::string directory_;
  unsigned count_ = 0;
};

// Why files cannot be made in `directory` ("" when they can), tried by making one and taking
// it away: permissions, a read-only file system or a directory such as /proc/self that takes
// no files all show, for root too.
std::string record_directory_fault(const std::string& directory);

}  // namespace basrt
