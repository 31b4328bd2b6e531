// Placeholder: the line items are being written.
#include "line_items.h"

#include <cstdlib>

namespace basrt {

float parse_number_prefix(std::string_view text, size_t* used) {
  std::string s(text);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (used) *used = static_cast<size_t>(end - s.c_str());
  return v;
}

float LineItems::next_number() {
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  size_t used = 0;
  const float v = parse_number_prefix(line_.substr(pos_), &used);
  pos_ += used;
  while (pos_ < line_.size() && line_[pos_] != ',') ++pos_;
  if (pos_ < line_.size()) ++pos_;
  return v;
}

std::string LineItems::next_text() {
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  const size_t start = pos_;
  while (pos_ < line_.size() && line_[pos_] != ',') ++pos_;
  std::string t(line_.substr(start, pos_ - start));
  if (pos_ < line_.size()) ++pos_;
  return t;
}

}  // namespace basrt
