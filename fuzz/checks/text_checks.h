// Checks on what a user sees: screen text and printer bytes must never show an infinite or NaN
// value, in any spelling a number conversion might produce ("inf", "-INF", "nan", "Infinity",
// "1.#INF", "-1.#IND", "1.#QNAN"). Typed text could spell such a word on its own, so the keys of a
// checked session pass through `filter_typed_words` first, which keeps them from doing so.
#pragma once

#include <string>
#include <string_view>

namespace reliability {

// The first spelling of a non-finite value in `text`, with what surrounds it; "" when there is
// none. A word counts only standing alone (bounded by non-letters), so "RESONANCE" passes.
std::string find_non_finite(std::string_view text);

// `keys` with every printable byte dropped that would let the line being typed end in "inf",
// "nan", "#in", "#qn" or "#sn" (in any case). The line is followed as the line input edits it
// (Backspace and Delete remove, Esc empties, CR or LF ends it, 255 characters at most), so no
// echoed text can spell a word that find_non_finite reports.
std::string filter_typed_words(std::string_view keys);

}  // namespace reliability
