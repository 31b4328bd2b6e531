// The lines of the section menu naming the thirteen matching sections, choice 1 first.
#pragma once

namespace zdesign {

inline constexpr const char* kSectionMenuLines[] = {
    " 1 SERIES C",
    " 2 SERIES L",
    " 3 SERIES TUNED (SERIES L-C)",
    " 4 SERIES TUNED (PARALLEL L-C)",
    " 5 SERIES TRANSMISSION LINE",
    " 6 SHUNT  C",
    " 7 SHUNT  L",
    " 8 SHUNT  TUNED (SERIES L-C)",
    " 9 SHUNT  TUNED (PARALLEL L-C)",
    "10 SHUNT  TRANSMISSION LINE",
    "11 TRANSFORMER",
    "12 SERIES R",
    "13 SHUNT  R",
};

}  // namespace zdesign
