// Writing files whole, the one way every device that makes a file does it (the recorded screens,
// zdesign's network file, the PNG dumps, the PDF printer's first page): the bytes go to a
// temporary file beside the target, are forced to the disk, and the temporary takes the target's
// name in one step, so that the name never shows less than a whole file. A file that must not
// replace another takes its name by a hard link, and on a disk without hard links (a FAT or exFAT
// stick) by a rename that replaces nothing, or, where the system has neither, by claiming the
// name with an exclusive create and renaming over the claim (the name then shows an empty file
// for that moment, never a part of one). Each function returns the errno of a failure (0 or ""
// when all went well), so that its caller names the file and the fault in its own words.
//
// A new file gets the mode the umask gives (created 0666, as the shell's `>` does); a file that
// is replaced keeps its permission bits, and its owner and group where the system lets us set
// them (the file's own: a symbolic link put in its place hands on nothing of its target). The
// temporary is removed on every ending: a failure, an exception, and every signal from outside
// that ends the program by default (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// the real-time signals, ...), which wait while a file is being made and then take their usual
// course.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace basrt {

// Writes every byte of `bytes` to `fd`, again after an interrupted write; 0 or the errno. A write
// that takes nothing (returns 0) is a fault, EIO, rather than a loop that never ends.
int write_all(int fd, std::string_view bytes);

// What becomes of a file that already has the target's name.
enum class IfExists {
  kReplace,  // the new file takes its place
  kKeep,     // it stays as it is, and the write fails with EEXIST
};

// Writes `bytes` as the file `path`, whole. With `keep_open`, the file stays open for writing
// after it is in place and *keep_open takes its descriptor (-1 on a failure).
int write_file_whole(const std::string& path, std::string_view bytes,
                     IfExists if_exists = IfExists::kReplace, int* keep_open = nullptr);

// Hands each piece of a file, in order, to the function it is given.
using FileFill = std::function<void(const std::function<void(std::string_view)>& put)>;

// write_file_whole with the bytes made as they are written: `fill` puts the file a piece at a
// time into the temporary, so that a large file is never held whole. The same promises: the name
// shows the previous file until the whole new one is on the disk; after a failed write the
// remaining pieces are passed over and its errno returned; an exception out of `fill` removes the
// temporary and goes on.
int write_file_streamed(const std::string& path, const FileFill& fill,
                        IfExists if_exists = IfExists::kReplace, int* keep_open = nullptr);

// The temporary beside `path` that write_file_whole makes: "" when one can be made there (made
// and removed again), else the system's reason. A start-up check of a place the program will
// write to later; the name it tries is the one the write will use, so it fits wherever a target
// name fits.
std::string probe_beside(const std::string& path);

}  // namespace basrt
