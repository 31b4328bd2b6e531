// How a fuzz target reports a broken property: on standard error, then abort(), which libFuzzer
// counts as a crash and saves the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void abort_on_failure(const std::string& failure) {
  if (failure.empty()) return;
  std::fprintf(stderr, "\nproperty broken: %s\n", failure.c_str());
  std::abort();
}
