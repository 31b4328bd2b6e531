// The paper setting of the system: libpaper's PAPERSIZE, PAPERCONF and /etc/papersize, then the
// locale's LC_PAPER as the C library gives it (the sheet's width and height in millimetres).
#include "common/devices/paper.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace basrt {

std::optional<Paper> paper_from_name(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "a4") return Paper::a4;
  if (lower == "letter") return Paper::letter;
  return std::nullopt;
}

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The papersize file holds a paper name; blanks and anything from '#' to the line end are
// passed over. Only its start is read, in one read that never waits: the name is in the first
// short line, and PAPERCONF may name anything (a FIFO nobody writes, /dev/zero, a terminal).
constexpr size_t kPaperFileBytes = 4096;

std::optional<Paper> paper_from_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char bytes[kPaperFileBytes];
  ssize_t n = 0;
  do {
    n = ::read(fd, bytes, sizeof bytes);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  std::istringstream in(std::string(bytes, static_cast<size_t>(n)));
  std::string line;
  while (std::getline(in, line)) {
    line.erase(std::min(line.find('#'), line.size()));
    std::istringstream words(line);
    std::string name;
    if (words >> name) return paper_from_name(name);
  }
  return std::nullopt;
}

#if !defined(LC_PAPER_MASK)
// A C library without the locales' paper (WebAssembly's): the page's setting chooses.
std::optional<Paper> paper_from_locale(const std::string&) {
  return std::nullopt;
}
#else
// The C and POSIX locales carry A4 by definition, not by anybody's choice, so they say nothing.
bool names_a_chosen_locale(const std::string& name) {
  return !name.empty() && name != "C" && name != "POSIX" && name.rfind("C.", 0) != 0;
}

// The C library stores the numbers in the place of the string pointer.
unsigned paper_millimetres(nl_item item, locale_t locale) {
  union {
    char* text;
    unsigned number;
  } value{};
  value.text = ::nl_langinfo_l(item, locale);
  return value.number;
}

std::optional<Paper> paper_from_locale(const std::string& name) {
  if (!names_a_chosen_locale(name)) return std::nullopt;
  const locale_t locale = ::newlocale(LC_PAPER_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  const unsigned width = paper_millimetres(_NL_PAPER_WIDTH, locale);
  const unsigned height = paper_millimetres(_NL_PAPER_HEIGHT, locale);
  ::freelocale(locale);
  if (width == 210 && height == 297) return Paper::a4;
  if (width == 216 && height == 279) return Paper::letter;
  return std::nullopt;
}
#endif

}  // namespace

PaperSettings paper_settings_from_environment() {
  PaperSettings s;
  s.papersize = environment("PAPERSIZE");
  if (const std::string conf = environment("PAPERCONF"); !conf.empty()) s.paper_file = conf;
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    s.locale = environment(name);
    if (!s.locale.empty()) break;
  }
  return s;
}

Paper default_paper(const PaperSettings& settings) {
  if (const auto paper = paper_from_name(settings.papersize)) return *paper;
  if (const auto paper = paper_from_file(settings.paper_file)) return *paper;
  if (const auto paper = paper_from_locale(settings.locale)) return *paper;
  return Paper::letter;
}

}  // namespace basrt
