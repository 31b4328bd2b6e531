// Where the last screen goes when no terminal shows it (standard output is a file or a pipe): the
// screen as text, in the form --record writes, flushed so that it comes out before any message.
#pragma once

#include <iosfwd>

#include "common/model/machine.h"

namespace basrt {

void write_final_screen(std::ostream& out, const Machine& m);

}  // namespace basrt
