// The native floating-point texts: the C++ library's own, shortest and round-tripping.
#include "common/float_chars.h"

namespace basrt {

std::to_chars_result float_to_chars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}

std::to_chars_result float_to_chars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}

std::from_chars_result float_from_chars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

}  // namespace basrt
