// --record DIR: the screen at every wait for input, as DIR/NNNNNN-line.txt or NNNNNN-key.txt
// (counting from 000001), in graphics mode preceded by NNNNNN-line.pbm / NNNNNN-key.pbm. Each
// file is written under another name and renamed, so it appears whole; the .txt comes last.
#pragma once

#include <string>

#include "common/frontend/frontend.h"

namespace basrt {

class RecordObserver : public WaitObserver {
 public:
  explicit RecordObserver(std::string directory);
  void on_wait(const Machine& m, WaitKind kind) override;

 private:
  std::string directory_;
  unsigned count_ = 0;
};

}  // namespace basrt
