// An output file that a program keeps up to date while it runs (zdesign's network files,
// rangecalc's plot): checked once before the start, then replaced whole at every write.
#pragma once

#include <string>

#include "common/devices/file_io.h"

namespace basrt {

// Checks before the start that the file at `path` can be kept up to date, and returns where it
// is written: `path`, or the regular file a symbolic link leads to (so that the link stays a
// link). Refused, with "" returned after `why` is set: anything but a regular file there (a
// directory, a device, a FIFO, a link that leads nowhere), or a directory where no file can be
// made beside it, as every write does.
std::string output_file_target(const std::string& path, std::string& why);

// Replaces the file at `path` by `bytes`, written whole (file_io.h): the file is always complete,
// keeps its mode, and a failure leaves the previous version. Returns "" or what went wrong.
std::string replace_output_file(const std::string& path, const std::string& bytes);

// The same with the file's bytes put a piece at a time as they are made (file_io.h).
std::string replace_output_file_streamed(const std::string& path, const FileFill& fill);

}  // namespace basrt
