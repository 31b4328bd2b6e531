// The test-only way into a console's machine: to set up what a session reaches only the long way
// round (keys the scripted keyboard cannot send, a screen already drawn). Programs never use it;
// they change the machine through the console's services alone.
#pragma once

#include "common/console.h"

namespace basrt {

struct ConsoleSeam {
  static Machine& machine(Console& console) { return console.m_; }
};

}  // namespace basrt
