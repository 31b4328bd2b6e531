// Small pieces of writing files whole, shared by the devices that do: the recorded screens and
// zdesign's network file. Each returns the errno of a failure (0 or "" when all went well), so
// that its caller names the file and the fault in its own words.
#pragma once

#include <string>
#include <string_view>

namespace basrt {

// Writes every byte of `bytes` to `fd`, again after an interrupted write; 0 or the errno.
int write_all(int fd, std::string_view bytes);

// Makes a file from `pattern` (ending in XXXXXX, as mkstemp takes it) and removes it again: ""
// when a file can be made there, else the system's reason. A start-up check of a place the
// program will write to later.
std::string probe_new_file(std::string pattern);

}  // namespace basrt
