// The screen as text and as a PBM image, the forms in which recorded screens are written.
#pragma once

#include <string>

#include "common/model/machine.h"

namespace basrt {

// 25 rows as read by char_at, code 0 as a blank, trailing blanks dropped, each row ended by LF.
std::string screen_text(const Machine& m);

// The 640 x 200 bitmap as binary PBM (P4), 1 = foreground.
std::string screen_pbm(const Machine& m);

}  // namespace basrt
