// The items of a typed line. A number item is read by its longest numeric prefix and converted
// straight from its decimal digits to the nearest single (never through double, which would round
// twice); a text item is read up to the next comma or between double quotes.
#include "common/line_items.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace basrt {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

}  // namespace

float parse_number_prefix(std::string_view text, size_t* used) {
  // The accepted text is rewritten for strtof: the exponent letter D becomes e, and nothing else
  // (hexadecimal, "inf", "nan") can reach the conversion.
  std::string clean;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean.push_back(text[i++]);
  const size_t int_begin = i;
  i = skip_digits(text, i);
  size_t mantissa_digits = i - int_begin;
  clean.append(text.substr(int_begin, i - int_begin));
  if (i < text.size() && text[i] == '.') {
    const size_t frac_begin = i + 1;
    const size_t frac_end = skip_digits(text, frac_begin);
    mantissa_digits += frac_end - frac_begin;
    clean.push_back('.');
    clean.append(text.substr(frac_begin, frac_end - frac_begin));
    i = frac_end;
  }
  if (mantissa_digits == 0) {
    if (used) *used = 0;
    return 0.0f;
  }
  // An exponent counts only with at least one digit: "1E" is 1 followed by an ignored E.
  if (i < text.size() && is_exponent_letter(text[i])) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exp_end = skip_digits(text, j);
    if (exp_end > j) {
      clean.push_back('e');
      clean.append(text.substr(i + 1, exp_end - i - 1));
      i = exp_end;
    }
  }
  if (used) *used = i;
  const float value = std::strtof(clean.c_str(), nullptr);
  if (std::isinf(value)) return std::copysign(FLT_MAX, value);
  // A typed zero is plain zero, also when written "-0".
  if (value == 0.0f) return 0.0f;
  return value;
}

void LineItems::skip_blanks() {
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
}

void LineItems::pass_comma() {
  const size_t comma = line_.find(',', pos_);
  pos_ = comma == std::string::npos ? line_.size() : comma + 1;
}

float LineItems::next_number() {
  skip_blanks();
  size_t used = 0;
  const float value = parse_number_prefix(std::string_view(line_).substr(pos_), &used);
  pos_ += used;
  pass_comma();
  return value;
}

std::string LineItems::next_text() {
  skip_blanks();
  if (pos_ < line_.size() && line_[pos_] == '"') {
    const size_t begin = pos_ + 1;
    const size_t close = line_.find('"', begin);
    if (close == std::string::npos) {
      pos_ = line_.size();
      return line_.substr(begin);
    }
    pos_ = close + 1;
    pass_comma();
    return line_.substr(begin, close - begin);
  }
  const size_t begin = pos_;
  const size_t comma = line_.find(',', begin);
  const size_t end = comma == std::string::npos ? line_.size() : comma;
  pass_comma();
  return line_.substr(begin, end - begin);
}

}  // namespace basrt
