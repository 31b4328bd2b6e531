// Keys file bytes to keys and back; Enter is written as LF, the form every reader takes.
#include "common/frontend/keys_file.h"

#include <cstdint>

#include "common/frontend/line_ends.h"
#include "common/model/machine.h"

namespace basrt {

std::vector<int> keys_from_bytes(std::string_view bytes) {
  std::vector<int> keys;
  LineEnds line_ends;
  for (const char c : bytes) {
    if (const auto key = line_ends.key(static_cast<uint8_t>(c))) keys.push_back(*key);
  }
  return keys;
}

std::string key_bytes(int key) {
  if (key == kKeyEnter) return "\n";
  if (key < 0 || key > 255) return "";
  return std::string(1, static_cast<char>(key));
}

}  // namespace basrt
