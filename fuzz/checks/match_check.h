// Property check of the matching solver over any load, shared by its fuzz target and the replay
// tests. Returns "" when every property holds, else the first one broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reliability {

// The bytes as a problem: a load (R above 0, X of either sign, each over many decades), one to
// three design frequencies, z0, the topologies, a loaded Q and a value series. The solver gives
// ranked solutions whose every value is finite, with a VSWR at each design frequency that is 1 or
// more, best first; each solution exact at a frequency (and not tuned, with exact values) has a
// VSWR there within single-precision rounding of 1; every topology asked is either solved or named
// with a reason.
std::string check_match(const uint8_t* data, size_t size);

}  // namespace reliability
