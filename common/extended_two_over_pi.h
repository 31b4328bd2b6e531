// The binary expansion of 2/pi for the argument reduction of the software extended type.
#pragma once

#include <cstdint>

namespace basrt::detail {

inline constexpr int kTwoOverPiWords = 264;
extern const std::uint64_t kTwoOverPi[kTwoOverPiWords];

}  // namespace basrt::detail
