// The items of a typed line: numbers and texts separated by commas. Reading an item never fails:
// a missing number is 0, a missing text is empty, extra items are never read.
#pragma once

#include <string>
#include <string_view>

namespace basrt {

// Reads the longest prefix of `text` that forms a number (sign, digits, point, digits, exponent
// with E or D) and stores it as a single; 0 when there is none. A value beyond the single range
// becomes the largest single of its sign. `used` receives the number of characters read.
float parse_number_prefix(std::string_view text, size_t* used = nullptr);

// Walks the comma-separated items of one typed line.
class LineItems {
 public:
  // Keeps its own copy of the line, so it may be built from a temporary.
  explicit LineItems(std::string_view line) : line_(line) {}

  // The next item as a number: blanks skipped, the number prefix read, the rest up to and
  // including the next comma passed over.
  float next_number();

  // The next item as a text: leading blanks skipped; a quoted item runs to the closing quote (the
  // rest up to the next comma is dropped), otherwise it runs to the next comma, trailing blanks
  // kept.
  std::string next_text();

 private:
  void skip_blanks();
  void pass_comma();  // to just after the next comma, or to the end

  std::string line_;
  size_t pos_ = 0;
};

}  // namespace basrt
