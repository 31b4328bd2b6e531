// The printer as a PDF file: the byte stream laid out on pages of 66 lines by 80 columns, as on
// 11-inch fan-fold paper at 6 lines and 10 characters per inch, and set in the built-in Courier
// font (libharu). CR returns the carriage, LF feeds a line and returns it, FF ejects the page,
// ESC @ resets the printer (no mark on the paper); other control bytes and codes outside 32..126
// print nothing. After every line the whole file is rewritten under another name and renamed into
// place, so the file on disk is always a complete document. An existing file is never replaced.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/printer.h"

namespace basrt {

inline constexpr int kPageLines = 66;
inline constexpr int kPageColumns = 80;

// Where the printer's bytes have put characters. Each page is 66 lines of up to 80 characters,
// trailing blanks dropped.
class PrinterPaper {
 public:
  void feed(std::string_view bytes);

  // The pages up to the last one with a mark on it (at least one page once anything was fed).
  std::vector<std::vector<std::string>> pages() const;

 private:
  void put(char c);
  void line_feed();
  void form_feed();

  std::vector<std::vector<std::string>> pages_;
  int page_ = 0;    // the page the carriage is on
  int line_ = 0;    // 0..65 on the current page
  int column_ = 0;  // 0..79
  bool escape_ = false;
  bool fed_ = false;
};

// The pages as the bytes of a PDF document (US Letter, Courier 12 point). Throws
// std::runtime_error when libharu fails.
std::string render_pdf(const std::vector<std::vector<std::string>>& pages);

// True for a printer path that names a PDF file (ends in ".pdf", any case).
bool is_pdf_path(std::string_view path);

// A printer sink that keeps `path` a PDF of everything printed so far. The file is created with
// the first line and never replaces a file that appeared in the meantime (a fault, 57).
std::unique_ptr<PrinterSink> make_pdf_printer(std::string path);

}  // namespace basrt
