// Spotting non-finite values in shown text, and keeping typed text from imitating them.
#include "fuzz/checks/text_checks.h"

#include <array>
#include <cctype>

namespace reliability {

namespace {

bool is_letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Quotes up to 12 characters either side of the match. The test on `at` keeps the unsigned
// subtraction from wrapping: a match at 3 starts the quote at 0.
std::string context(std::string_view text, size_t at, size_t length) {
  const size_t begin = at >= 12 ? at - 12 : 0;
  const size_t end = std::min(text.size(), at + length + 12);
  return "'" + std::string(text.substr(begin, end - begin)) + "'";
}

constexpr std::array<std::string_view, 3> kWords = {"infinity", "inf", "nan"};
// Matched anywhere, with no look at the neighbours. The word scan would miss "#qnan", where a
// letter stands before "nan", and "#ind", which holds none of the words.
constexpr std::array<std::string_view, 4> kMarks = {"#inf", "#ind", "#qnan", "#snan"};
// Cut short enough to stop several spellings at once: "#in" blocks both "#inf" and "#ind", and
// "inf" blocks "infinity" too.
constexpr std::array<std::string_view, 5> kTypedEndings = {"inf", "nan", "#in", "#qn", "#sn"};

}  // namespace

std::string find_non_finite(std::string_view text) {
  // Lowering keeps the length, so a position found in `low` also holds in `text`, and the report
  // shows the original case.
  const std::string low = lower(text);
  for (const std::string_view mark : kMarks) {
    if (const size_t at = low.find(mark); at != std::string::npos) {
      return context(text, at, mark.size());
    }
  }
  for (size_t at = 0; at < low.size(); ++at) {
    // Only letters bind, so "1inf" is reported while "xinf" is not.
    if (at > 0 && is_letter(low[at - 1])) continue;
    for (const std::string_view word : kWords) {
      if (low.compare(at, word.size(), word) != 0) continue;
      const size_t end = at + word.size();
      // "info" passes here. For "infinity" the shorter "inf" is turned down at this test, but the
      // full word has its own entry.
      if (end < low.size() && is_letter(low[end])) continue;
      return context(text, at, word.size());
    }
  }
  return "";
}

std::string filter_typed_words(std::string_view keys) {
  constexpr size_t kMaxLine = 255;
  std::string out;
  std::string line;  // lower case, as the line input would hold it (or longer, never shorter)
  for (const char c : keys) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n' || byte == 27) {
      line.clear();
    } else if (byte == 8 || byte == 127) {
      // The editing key itself is still copied to `out` below; otherwise the program's line and
      // this copy would drift apart.
      if (!line.empty()) line.pop_back();
    } else if (byte >= 32 && byte <= 126) {
      if (line.size() >= kMaxLine) continue;  // the line input would ignore it anyway
      const std::string candidate = line + static_cast<char>(std::tolower(byte));
      bool spells = false;
      for (const std::string_view ending : kTypedEndings) {
        spells = spells ||
                 (candidate.size() >= ending.size() &&
                  candidate.compare(candidate.size() - ending.size(), ending.size(), ending) == 0);
      }
      // A dropped byte enters neither `out` nor `line`. After "in" each further "f" is dropped,
      // while an "o" is kept and makes the line "ino".
      if (spells) continue;
      line = candidate;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace reliability
