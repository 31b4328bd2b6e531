// The matched network handed on as a Touchstone file: what the design's accepted impedances say,
// with the sections kept so far, written whole so that a reader never sees half a file.
#pragma once

#include <string>
#include <vector>

#include "zdesign/design.h"

namespace zdesign {

// The section of the last trial in the words of the section menu, with the values it was given:
// " 1 SERIES C: 100 PF".
std::string describe_kept_section(const Design& d);

// The whole file: comment lines naming `program`, the design's z0, the sections in `kept` (from
// the load outward) and `written_at`, then the accepted impedances r_cur, x_cur at every design
// frequency.
std::string network_file_text(const Design& d, const std::string& program,
                              const std::vector<std::string>& kept, const std::string& written_at);

// Checks before the start that the file at `path` can be kept up to date, and returns where it
// is written: `path`, or the regular file a symbolic link leads to (so that the link stays a
// link). Refused, with "" returned after `why` is set: anything but a regular file there (a
// directory, a device, a FIFO, a link that leads nowhere), or a directory where no file can be
// made beside it, as every write does.
std::string network_file_target(const std::string& path, std::string& why);

// Replaces the file at `path` by `bytes`: written beside it under a temporary name, then renamed
// over it, so the file is always complete and a failure leaves the previous version. Returns ""
// or what went wrong.
std::string replace_file(const std::string& path, const std::string& bytes);

}  // namespace zdesign
