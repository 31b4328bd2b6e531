// The keys file, as --keys replays it and --keys-log writes it: raw key bytes, Enter as a line
// end (LF, CR LF or a lone CR, the one rule of line_ends.h), keys that send no byte left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace basrt {

// The keys that the bytes of a keys file stand for.
std::vector<int> keys_from_bytes(std::string_view bytes);

// The bytes that stand for `key` in a keys file ("" for a key that sends no byte).
std::string key_bytes(int key);

}  // namespace basrt
