// The devices that the command line binds, under the fuzzer: a keys file of any bytes, read in
// blocks of a size the input picks, keys typed after it, the keys log, the record directory and
// the file printer, stacked as the command line stacks them around zdesign, in-process. The run
// on real files must match the same session with every device in memory: the same status, the
// printer file byte for byte, one whole record file per wait numbered from 000001 with nothing
// half-written left, and a keys log that holds exactly the keys typed; replaying the keys file
// and then the log types the same session again, screen for screen.
//
// And the printer port over any text: the bytes on a file printer are those in memory, every
// line ends in CR LF and takes at most 80 columns (control bytes and the byte after an ESC take
// none), and a line end comes only where the text asks for one or the next text would pass
// column 80.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reliability {

// Input: one byte for the block size (1 + byte % 64), then the keys file up to the first byte
// 0xFF, then the typed keys. Returns "" when every property held.
std::string check_device_binding(const uint8_t* data, size_t size);

// Input: printer operations, each a byte (text, end line, tab, number) and its operands.
std::string check_file_printer(const uint8_t* data, size_t size);

}  // namespace reliability
