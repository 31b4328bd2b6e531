// The sheet the PDF printer lays its pages on: A4 or US Letter, named on the command line or
// taken from the system's paper setting the way libpaper and the C library keep it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace basrt {

enum class Paper { letter, a4 };

// "a4" or "letter", any case; nothing for another name.
std::optional<Paper> paper_from_name(std::string_view name);

// Where a system says which paper it uses, in the order they are asked.
struct PaperSettings {
  std::string papersize;                      // PAPERSIZE: a paper name
  std::string paper_file = "/etc/papersize";  // PAPERCONF, else the system-wide file
  std::string locale;                         // LC_ALL, LC_PAPER or LANG: the first one set
};

PaperSettings paper_settings_from_environment();

// The first of PAPERSIZE, the paper file's first name, and the paper of a named locale (not C
// or POSIX, whose A4 nobody chose) that is A4 or Letter; Letter when none is.
Paper default_paper(const PaperSettings& settings);

}  // namespace basrt
