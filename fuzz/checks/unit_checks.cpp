// The byte-level property checks. Expected values are worked out here on their own terms (the
// C library's correctly rounded conversions, long double arithmetic), not by calling the code under
// test a second way.
#include "fuzz/checks/unit_checks.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/frontend/scripted.h"
#include "common/frontend/terminal/key_decoder.h"
#include "common/line_items.h"
#include "common/model/machine.h"
#include "common/number_format.h"
#include "common/printer.h"

namespace reliability {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Makes any bytes printable for a report. Quotes and backslashes are escaped too, so an escape
// cannot be confused with typed text; an Esc shows as \x1b. Only the first 120 bytes are shown,
// with dots after them when there are more.
std::string show(std::string_view text) {
  std::string out = "\"";
  for (const char c : text.substr(0, 120)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127 && b != '"' && b != '\\') {
      out.push_back(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", b);
      out += buf;
    }
  }
  return out + (text.size() > 120 ? "...\"" : "\"");
}

// Nine significant digits tell any two different singles apart, so a report never shows two equal
// numbers for a mismatch.
std::string show_float(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// --- line items ---------------------------------------------------------------------------------

// sign? (digits [. digits?] | . digits) ([EeDd] sign? digits)?
bool is_number_text(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Counts the digits on both sides of the point together, so "5." and ".5" pass and a lone "."
  // fails.
  size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t exp_begin = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    // An exponent letter must be followed by a digit: "1E+" as a whole is no number, and a reader
    // given it should have stopped after the "1".
    if (i == exp_begin) return false;
  }
  return i == t.size();
}

// The nearest single of a number text, the largest single of its sign beyond the range.
float nearest_single(std::string_view number_text) {
  std::string t(number_text);
  for (char& c : t) {
    // `strtof` does not know the D exponent, so "1D3" is handed over as "1e3". The copy in `t`
    // also supplies the terminating null that a string_view lacks.
    if (c == 'D' || c == 'd') c = 'e';
  }
  const float v = std::strtof(t.c_str(), nullptr);
  // "-1E39" lies beyond the range and comes back as minus infinity; the expected value is then
  // -FLT_MAX.
  if (std::isinf(v)) return std::copysign(FLT_MAX, v);
  return v;
}

// Checks one number read from the start of `text`. The bound on `used` must come first, because
// the tests after it index and cut the text with it.
std::string check_prefix(std::string_view text) {
  size_t used = 0;
  const float value = basrt::parse_number_prefix(text, &used);
  const std::string where = " reading " + show(text);
  if (!std::isfinite(value)) return "non-finite number " + show_float(value) + where;
  if (used > text.size()) return "read past the end" + where;
  // For "12A" the reader must use 2 characters; stopping after 1 would leave the digit 2 behind
  // and be reported here.
  if (used < text.size() && is_digit(text[used])) return "number stops before a digit" + where;
  if (used == 0) return value == 0 ? "" : "no number read but " + show_float(value) + where;
  const std::string_view prefix = text.substr(0, used);
  if (!is_number_text(prefix)) return "read " + show(prefix) + ", which is no number" + where;
  const float expected = nearest_single(prefix);
  // Written as a negated equality so that a NaN on either side would count as a mismatch. Zeros of
  // either sign are equal.
  if (!(value == expected)) {
    return "read " + show_float(value) + " for " + show(prefix) + ", nearest single " +
           show_float(expected);
  }
  return "";
}

// Checks a line in two ways: through LineItems in sequence, then by reading each item's number
// directly from its place in the line.
std::string check_items(std::string_view line) {
  size_t commas = 0;
  for (const char c : line) commas += c == ',';
  basrt::LineItems numbers(line);
  basrt::LineItems texts(line);
  // Asks for one item more than the line has, to cover reading past its end: "1,2" has one comma
  // and two items, and k runs over 0, 1 and 2.
  for (size_t k = 0; k <= commas + 1; ++k) {
    const float v = numbers.next_number();
    if (!std::isfinite(v)) return "item " + std::to_string(k) + " is " + show_float(v);
    if (texts.next_text().size() > line.size()) return "text item longer than its line";
  }
  // Each item's number as it starts after its comma and blanks.
  size_t checked = 0;
  // The cap of 64 items bounds the work, since each pass hands on the whole rest of the line and a
  // long run of commas would make that quadratic.
  for (size_t start = 0; start <= line.size() && checked < 64; ++checked) {
    size_t p = start;
    while (p < line.size() && line[p] == ' ') ++p;
    // The text is not cut at the next comma, so this also shows that the reader stops there by
    // itself; a comma within the prefix would fail `is_number_text`.
    if (std::string f = check_prefix(line.substr(p)); !f.empty()) return f;
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return "";
}

// The lines the line input must return for these keys: CR, LF and CR LF end a line; Backspace and
// Delete remove the last character, Esc all of them; printable ASCII is kept up to 255; the rest
// is ignored. A line cut off by the end of the keys is not returned.
std::vector<std::string> expected_lines(std::string_view keys) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto b = static_cast<unsigned char>(keys[i]);
    if (b == '\r' || b == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise add an empty line. An LF followed by a
      // CR still ends two lines.
      if (b == '\r' && i + 1 < keys.size() && keys[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else if (b == 8 || b == 127) {
      if (!line.empty()) line.pop_back();
    } else if (b == 27) {
      line.clear();
    } else if (b >= 32 && b <= 126 && line.size() < 255) {
      line.push_back(static_cast<char>(b));
    }
  }
  return lines;
}

// Runs the console's line input on the keys and compares its lines with those from
// `expected_lines`. The loop has no other normal end than InputEnded; a line cut off by it is
// never pushed, just as `expected_lines` leaves it out.
std::string check_line_input(std::string_view keys) {
  auto source = basrt::make_string_source(std::string(keys));
  std::ostringstream final_screen;
  basrt::ScriptedOptions options;
  options.final_screen = &final_screen;
  basrt::ScriptedFrontend frontend(*source, options);
  basrt::MemoryPrinterSink printer;
  basrt::Console console(frontend, printer);
  console.key_line_off();
  std::vector<std::string> lines;
  try {
    for (;;) {
      // Alternates a prompt with none, so that lines starting at column 1 and lines starting
      // further right are both covered.
      lines.push_back(console.input_line(lines.size() % 2 ? "" : "WHAT IS VALUE (IN PF)"));
      const basrt::Cursor& c = console.machine().cursor;
      if (c.col != 1 || c.pending_wrap) return "line input left the cursor off column 1";
      if (c.row < 1 || c.row > basrt::kRows) return "line input left the cursor off the screen";
    }
  } catch (const basrt::InputEnded&) {
  }
  const std::vector<std::string> expected = expected_lines(keys);
  if (lines != expected) {
    for (size_t i = 0; i < std::min(lines.size(), expected.size()); ++i) {
      if (lines[i] != expected[i]) {
        return "line " + std::to_string(i) + " read as " + show(lines[i]) + ", typed " +
               show(expected[i]);
      }
    }
    // Reached when the shorter list is a prefix of the longer one, so only the counts differ.
    return std::to_string(lines.size()) + " lines read, " + std::to_string(expected.size()) +
           " typed";
  }
  return "";
}

// --- number formats -----------------------------------------------------------------------------

// The free format: sign place, then whole digits, a fixed form without 0 before the point, or
// d[.ddd]E+nnn; one blank after. Returns "" when `text` has that shape.
std::string check_free_shape(std::string_view text, float v) {
  const std::string what = "free format " + show(text) + " of " + show_float(v);
  // The shortest valid text has three characters: the sign place, one digit and the closing blank.
  // This also makes the indexing and cutting below valid.
  if (text.size() < 3 || text.back() != ' ') return what + " lacks its blank";
  if (text[0] != (v < 0 ? '-' : ' ')) return what + " has the wrong sign place";
  const std::string_view body = text.substr(1, text.size() - 2);
  const size_t e = body.find('E');
  // Without an E, `e` is npos and the mantissa is the whole body.
  const std::string_view mantissa = body.substr(0, e);
  const size_t point = mantissa.find('.');
  size_t digits = 0;
  for (size_t i = 0; i < mantissa.size(); ++i) {
    // Only the first point is passed over; a second one is reported as a stray character.
    if (i == point) continue;
    if (!is_digit(mantissa[i])) return what + " has a stray character";
    ++digits;
  }
  if (digits == 0) return what + " has no digits";
  if (e != std::string_view::npos) {
    const std::string_view exponent = body.substr(e + 1);
    // The exponent is a sign and exactly three digits, as in "1.5E+010".
    if (exponent.size() != 4 || (exponent[0] != '+' && exponent[0] != '-') ||
        !is_digit(exponent[1]) || !is_digit(exponent[2]) || !is_digit(exponent[3])) {
      return what + " has a malformed exponent";
    }
    if (point != std::string_view::npos && point != 1) return what + " has one digit before E";
  }
  // These limits apply only with a point. A whole number such as 100 may end in zeros, and its
  // digits are not counted against the 16.
  if (point != std::string_view::npos) {
    if (digits > 16) return what + " shows more than 16 digits";
    if (mantissa.back() == '0') return what + " keeps a trailing zero";
    // In the fixed form ".5" passes and "0.5" does not.
    if (e == std::string_view::npos && point > 0 && mantissa[0] == '0') {
      return what + " has a 0 before the point";
    }
  }
  return "";
}

// The numeric field of a pattern, from `begin` up to but not including `end`; `begin` stays npos
// when there is none. Commas count as integer positions because each takes a column: "##,###.##"
// has 6 integer positions and 2 decimals, and is 9 wide.
struct Field {
  size_t begin = std::string_view::npos;
  size_t end = 0;
  int integer_positions = 0;
  int decimals = 0;
  bool has_point = false;
  bool grouped = false;
};

// The field: from the first `#` (or a point directly before a `#`) over `#`, commas left of the
// point, and one point.
Field find_field(std::string_view p) {
  Field f;
  for (size_t i = 0; i < p.size() && f.begin == std::string_view::npos; ++i) {
    // A point opens a field only if a `#` follows at once; in "NO. ##" the point is literal text
    // and the field starts at the first `#`.
    if (p[i] == '#' || (p[i] == '.' && i + 1 < p.size() && p[i + 1] == '#')) f.begin = i;
  }
  if (f.begin == std::string_view::npos) return f;
  size_t i = f.begin;
  for (; i < p.size(); ++i) {
    if (p[i] == '#') {
      ++(f.has_point ? f.decimals : f.integer_positions);
    } else if (p[i] == ',' && !f.has_point) {
      ++f.integer_positions;
      f.grouped = true;
    } else if (p[i] == '.' && !f.has_point) {
      // Only the first point belongs to the field. After it, a comma or another point falls to the
      // last branch and starts the literal text that follows.
      f.has_point = true;
    } else {
      break;
    }
  }
  f.end = i;
  return f;
}

// Integer digits that the value `r` needs in a field with `room` integer positions.
int integer_digits(long double r, int room) {
  // Below 1 the field shows a single 0 if it has room for one: "#.##" needs one digit and ".##"
  // none.
  if (r < 1) return room > 0 ? 1 : 0;
  char buf[64];
  // The floor comes first because printing without decimals rounds: 9.7 would become "10" and
  // count two digits instead of one. The largest single has 39 digits, well within the buffer.
  std::snprintf(buf, sizeof buf, "%.0Lf", floorl(r));
  return static_cast<int>(std::string_view(buf).size());
}

// Commas only in a grouped field, between groups of three digits.
bool well_grouped(std::string_view digits) {
  const size_t first = digits.find(',');
  if (first == std::string_view::npos) return true;
  if (first == 0 || first > 3) return false;
  // Steps from comma to comma. In "1,234,567" they stand at 1 and 5, and the next step, 9, is the
  // end. In "1,2345" position 5 holds a digit, so the text fails.
  for (size_t i = first; i < digits.size(); i += 4) {
    if (digits[i] != ',' || i + 4 > digits.size()) return false;
    for (size_t k = 1; k <= 3; ++k) {
      if (!is_digit(digits[i + k])) return false;
    }
  }
  return true;
}

// Takes the output apart from outside to inside: literal text, then the overflow form, then width,
// point, sign, grouping and finally the value. Later steps index by what earlier ones have
// established, so their order matters.
std::string check_field(std::string_view pattern, const Field& f, float v, std::string_view out) {
  const std::string what =
      "pattern " + show(pattern) + " of " + show_float(v) + " gave " + show(out);
  const std::string_view before = pattern.substr(0, f.begin);
  const std::string_view after = pattern.substr(f.end);
  // The length test must come first: it keeps the subtraction from wrapping and the two literal
  // parts from overlapping in a short output.
  if (out.size() < before.size() + after.size() || out.substr(0, before.size()) != before ||
      out.substr(out.size() - after.size()) != after) {
    return what + ": literal text changed";
  }
  const std::string_view mid = out.substr(before.size(), out.size() - before.size() - after.size());
  const long double a = fabsl(static_cast<long double>(v));
  // Half a unit of the last decimal place, about 0.005 for two decimals, with a little slack for
  // the long double arithmetic and a share that grows with the value.
  const long double tol = 0.5L * powl(10.0L, -f.decimals) * (1 + 1e-12L) + a * 1e-15L;
  const int sign = v < 0 ? 1 : 0;
  std::string overflow = basrt::format_free(v);
  // The overflow form is "%" and the free format without its leading blank but with its closing
  // one: "%12345 " for 12345 and "%-5 " for -5.
  overflow = "%" + (overflow[0] == ' ' ? overflow.substr(1) : overflow);
  if (mid == overflow) {
    // A minus sign takes an integer position. The tolerance is added here and subtracted in the
    // later fit test, so a value next to a rounding edge is not blamed: 99.996 in "##.##" gives
    // about 100.001, three digits, and the overflow form is accepted.
    if (sign + integer_digits(a + tol, f.integer_positions) <= f.integer_positions) {
      return what + ": overflow form although the digits fit";
    }
    return "";
  }
  if (mid.size() != f.end - f.begin) return what + ": field width changed";
  if (sign + integer_digits(std::max(0.0L, a - tol), f.integer_positions) > f.integer_positions) {
    return what + ": digits shown although they do not fit";
  }
  const size_t first = mid.find_first_not_of(' ');
  if (first == std::string_view::npos) return what + ": empty field";
  std::string_view number = mid.substr(first);
  if (f.has_point) {
    // Each `#` and comma left of the point is one column, so the point's index equals the number
    // of integer positions. The width test above keeps that index inside `mid`.
    const size_t point = static_cast<size_t>(f.integer_positions);
    if (mid[point] != '.' || mid.size() - point - 1 != static_cast<size_t>(f.decimals)) {
      return what + ": point out of place";
    }
  }
  if (sign && number[0] != '-') return what + ": sign lost";
  const std::string_view digits = number.substr(sign);
  const std::string_view whole = digits.substr(0, digits.find('.'));
  if (!f.grouped && whole.find(',') != std::string_view::npos) return what + ": comma without ','";
  if (!well_grouped(whole)) return what + ": bad grouping";
  std::string plain;
  for (const char c : number) {
    if (c != ',') plain.push_back(c);
  }
  // Starts after the sign of a negative value only, so a "-" shown for a value that is not
  // negative is caught as a stray character.
  for (size_t i = sign; i < plain.size(); ++i) {
    if (!is_digit(plain[i]) && plain[i] != '.') return what + ": stray character";
  }
  const long double shown = strtold(plain.c_str(), nullptr);
  // Compares with the sign included. The commas were taken out first because `strtold` would stop
  // at one and read "1,234" as 1.
  if (fabsl(shown - static_cast<long double>(v)) > tol) return what + ": digits off the value";
  return "";
}

std::string check_pattern(std::string_view pattern, float v) {
  const std::string out = basrt::format_pattern(pattern, v);
  const Field f = find_field(pattern);
  if (f.begin == std::string_view::npos) {
    // With no field, the pattern is plain text and the number follows it in the free format.
    if (out != std::string(pattern) + basrt::format_free(v)) {
      return "pattern without a field " + show(pattern) + " gave " + show(out);
    }
    return "";
  }
  return check_field(pattern, f, v, out);
}

// --- key decoder --------------------------------------------------------------------------------

bool is_known_key(int key) {
  // A line feed must never come out as a key, since the decoder reports it as Enter. Special keys
  // are tested as one range, which relies on the Up key having the lowest code and F12 the
  // highest.
  return (key >= 0 && key < 128 && key != '\n') || (key >= basrt::kKeyUp && key <= basrt::kKeyF12);
}

void append(std::vector<int>& to, const std::vector<int>& keys) {
  to.insert(to.end(), keys.begin(), keys.end());
}

std::string show_keys(const std::vector<int>& keys) {
  std::string out;
  for (size_t i = 0; i < keys.size() && i < 40; ++i) out += basrt::key_name(keys[i]) + " ";
  return out;
}

// Terminal input the decoder must swallow whole or turn into special keys only, built from
// `data`: CSI and SS3 sequences, UTF-8 characters beyond ASCII and Alt with a character.
std::string swallowed_input(const uint8_t* data, size_t size) {
  std::string out;
  size_t i = 0;
  // Gives 0 once the data is used up, so a sequence begun near the end is still completed. Each
  // round of the loop takes at least one byte, so the loop ends.
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t kind = next() % 4;
    const uint8_t n = static_cast<uint8_t>(next() % 40);
    if (kind == 0) {  // ESC [ parameters intermediates final
      out += "\x1b[";
      // Up to 39 parameter bytes from 0x30 to 0x3f, then at times one intermediate byte from 0x20
      // to 0x2f, and a final byte from 0x40 to 0x7e. Most of these are printable, so a decoder
      // that gave up on a sequence early would type its remainder.
      for (uint8_t k = 0; k < n; ++k) out.push_back(static_cast<char>(0x30 + next() % 16));
      if (next() % 4 == 0) out.push_back(static_cast<char>(0x20 + next() % 16));
      out.push_back(static_cast<char>(0x40 + next() % 63));
    } else if (kind == 1) {  // ESC O and a cursor, function or Enter key's letter
      static constexpr char kFinals[] = "ABCDHFPQRSM";
      out += "\x1bO";
      // The modulus is the number of letters, so the string's terminating null is never picked.
      out.push_back(kFinals[n % 11]);
    } else if (kind == 2) {  // one UTF-8 character of two, three or four bytes
      const int length = 2 + n % 3;
      // The lead byte fits the length: 0xc2 to 0xdf for two bytes, 0xe0 to 0xef for three, 0xf0 to
      // 0xf4 for four. The bytes after it are drawn independently, so forms that UTF-8 forbids,
      // such as e0 80 80, occur as well.
      const int lead = length == 2   ? 0xc2 + next() % 30
                       : length == 3 ? 0xe0 + next() % 16
                                     : 0xf0 + next() % 5;
      out.push_back(static_cast<char>(lead));
      for (int k = 1; k < length; ++k) out.push_back(static_cast<char>(0x80 + next() % 64));
    } else {  // Alt with a printable character
      char c = static_cast<char>(0x20 + n % 95);
      if (c == '[' || c == 'O') c = 'a';
      out += "\x1b";
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// Uses the same bytes twice, first as the text of one line and then as keys typed at the console.
std::string check_line_items(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::string f = check_items(bytes); !f.empty()) return f;
  return check_line_input(bytes);
}

std::string check_number_format(const uint8_t* data, size_t size) {
  if (size < 4) return "";
  float v = 0;
  // Copying the bits reaches every single, including subnormals, infinities and NaNs.
  std::memcpy(&v, data, sizeof v);
  const std::string_view pattern(reinterpret_cast<const char*>(data) + 4, size - 4);
  if (!std::isfinite(v)) {
    // Never stored by a program; formatting one must still be safe.
    (void)basrt::format_free(v);
    (void)basrt::format_pattern(pattern, v);
    return "";
  }
  const std::string free = basrt::format_free(v);
  // The shape comes before the pattern check, which takes the first character of the free format
  // and so needs it not to be empty.
  if (std::string f = check_free_shape(free, v); !f.empty()) return f;
  // Exact equality is required, so the free format must show enough digits to identify the single;
  // a negative zero may come back as plain zero.
  const float back = basrt::LineItems(free).next_number();
  if (!(back == v)) return "free format " + show(free) + " reads back as " + show_float(back);
  return check_pattern(pattern, v);
}

std::string check_key_decoder(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  basrt::KeyDecoder whole;
  std::vector<int> at_once = whole.feed(bytes);
  // An Esc at the end of the bytes may still be waiting for more input. Both decoders are expired
  // once at the end, so both give up what they hold before the comparison.
  append(at_once, whole.expire());

  basrt::KeyDecoder single;
  std::vector<int> one_by_one;
  for (const char c : bytes) append(one_by_one, single.feed(std::string_view(&c, 1)));
  append(one_by_one, single.expire());
  if (at_once != one_by_one) {
    return "keys depend on the reads: at once " + show_keys(at_once) + "/ byte by byte " +
           show_keys(one_by_one);
  }
  if (at_once.size() > bytes.size()) return "more keys than bytes: " + show_keys(at_once);
  for (const int key : at_once) {
    if (!is_known_key(key)) return "unknown key " + std::to_string(key);
  }

  bool plain = true;
  // Bytes of 0x80 and up and Esc can start sequences, so the one-to-one rule below is tested only
  // on input without them.
  for (const char c : bytes) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != 27;
  if (plain) {
    std::vector<int> expected;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      // A CR LF pair is one Enter. In "\r\n\n" the second LF follows an LF, not a CR, so the
      // result is two Enters.
      if (c == '\n' && i > 0 && bytes[i - 1] == '\r') continue;
      expected.push_back(c == '\r' || c == '\n' ? int{basrt::kKeyEnter} : int{c});
    }
    if (expected != at_once) return "plain ASCII changed: " + show_keys(at_once);
  }

  // Reads of varying length, with the Esc wait running out between some of them.
  basrt::KeyDecoder timed;
  size_t keys = 0;
  for (size_t i = 0; i < bytes.size();) {
    // The data sets its own splits: each read takes 1 to 7 bytes by its first byte, and an odd
    // first byte also lets the wait run out. A read that starts at an Esc, 27, takes up to 7 bytes
    // and then expires.
    const size_t n = std::min(bytes.size() - i, static_cast<size_t>(data[i] % 7) + 1);
    std::vector<int> got = timed.feed(bytes.substr(i, n));
    if (data[i] & 1) {
      append(got, timed.expire());
      if (timed.pending()) return "still pending after expire";
    }
    // These keys are not compared with `at_once`, because a wait that runs out inside a sequence
    // may rightly change what the bytes mean. Only the kind and the number of keys are checked.
    for (const int key : got) {
      if (!is_known_key(key)) return "unknown key " + std::to_string(key) + " with the Esc wait";
    }
    keys += got.size();
    i += n;
  }
  if (keys > bytes.size()) return "more keys than bytes with the Esc wait";

  // Sequences, Alt combinations and UTF-8 never type a character of their own.
  const std::string hidden = swallowed_input(data, size);
  basrt::KeyDecoder quiet;
  std::vector<int> got = quiet.feed(hidden);
  append(got, quiet.expire());
  for (const int key : got) {
    // Special and control keys may come out of a sequence; only printable characters, 32 to 126,
    // may not.
    if (key >= 32 && key <= 126) {
      return "a sequence typed '" + std::string(1, static_cast<char>(key)) + "': " + show(hidden);
    }
  }
  return "";
}

}  // namespace reliability
