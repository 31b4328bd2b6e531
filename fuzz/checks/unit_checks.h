// Property checks of the byte-level pieces, shared by the fuzz targets and the replay tests. Each
// takes any bytes and returns "" when every property holds, or a description of the first one that
// does not. None of them may crash, hang or trip a sanitizer on any input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reliability {

// Line items: every number item of any line is finite and within the single range, reads a prefix
// of the form sign, digits, point, digits, exponent that cannot be extended by a digit, and
// converts it to the nearest single. The line input over the same bytes as keys returns exactly
// the lines that its editing rules give.
std::string check_line_items(const uint8_t* data, size_t size);

// Number formats: the first four bytes are a single, the rest a pattern. The free format of a
// finite single has its documented shape and reads back as the same single; a pattern gives its
// literal text around a field of the field's width whose digits are the value rounded to the
// field's decimal places, or the overflow form, and the overflow form only when the digits do not
// fit.
std::string check_number_format(const uint8_t* data, size_t size);

// Key decoder: the keys do not depend on how the bytes are split into reads; every key is a byte
// or a known special key; there are never more keys than bytes (and one Esc); plain ASCII comes
// through as itself; nothing is left pending after expire(); escape sequences, Alt combinations
// and UTF-8 characters built from the same bytes never type a printable character.
std::string check_key_decoder(const uint8_t* data, size_t size);

}  // namespace reliability
