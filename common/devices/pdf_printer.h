// The printer as a PDF file: the byte stream laid out on pages of 66 lines by 80 columns, as on
// 11-inch fan-fold paper, set in Courier on A4 or US Letter inside margins a real printer can
// reach. CR returns the carriage, LF feeds a line and returns it, FF ejects the page, ESC @
// resets the printer (no mark on the paper); other control bytes and codes outside 32..126 print
// nothing. Every printed line is added to the file as a PDF incremental update (the line, new
// pages, the page tree where it changed, and a cross-reference section), so the file on disk is
// always a complete document and a line costs the same however long the document has grown. An
// existing file is never replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/devices/paper.h"
#include "common/printer.h"

namespace basrt {

inline constexpr int kPageLines = 66;
inline constexpr int kPageColumns = 80;

// A line of the paper as it now reads: page and line counted from 0, trailing blanks dropped.
struct PrintedLine {
  int page = 0;
  int line = 0;
  std::string text;
  bool operator==(const PrintedLine&) const = default;
};

// Where the printer's bytes put characters. Only the page under the carriage is kept: the
// carriage never goes back to a page it has left.
class PrinterPaper {
 public:
  // The lines these bytes changed, in the order the carriage reached them, each once.
  std::vector<PrintedLine> feed(std::string_view bytes);

 private:
  void put(char c, std::vector<PrintedLine>& changed);
  void line_feed();
  void form_feed();

  std::vector<std::string> lines_ = std::vector<std::string>(kPageLines);
  int page_ = 0;    // the page the carriage is on
  int line_ = 0;    // 0..65 on the current page
  int column_ = 0;  // 0..79
  bool escape_ = false;
};

// Where the text sits on the sheet, in points (1/72 inch) from its lower left corner.
struct PageLayout {
  double width = 0;
  double height = 0;
  double font_size = 0;  // Courier: every character is 0.6 of it wide
  double line_pitch = 0;
  double left = 0;            // the left edge of column 1
  double first_baseline = 0;  // the baseline of line 1
  double column_pitch() const { return font_size * 0.6; }
};

PageLayout page_layout(Paper paper);

// The document as a chain of incremental updates. `append` gives the bytes that, written at
// offset `at` of the file (its end), make it show `lines` as well; the first call makes the
// header and the first sheet, which is there even before anything marks it.
class PdfDocument {
 public:
  explicit PdfDocument(PageLayout layout);
  std::string append(const std::vector<PrintedLine>& lines, std::uint64_t at);

 private:
  struct TreeNode {
    int object = 0;
    std::vector<int> kids;
    int count = 0;  // pages below it
  };
  class Update;

  void start(Update& update);
  void add_page(Update& update);
  void make_room(Update& update, size_t level);
  void put_node(Update& update, size_t level) const;
  int allocate() { return next_object_++; }

  PageLayout layout_;
  int next_object_ = 1;
  std::uint64_t last_xref_ = 0;  // 0 before the first update
  int pages_ = 0;
  std::vector<int> line_objects_;  // the last page's 66 line streams
  // The page tree's right edge: [0] the node that takes the next page, back() the root.
  std::vector<TreeNode> spine_;
  bool catalog_changed_ = false;
};

// True for a printer path that names a PDF file (ends in ".pdf", any case).
bool is_pdf_path(std::string_view path);

// A printer sink that keeps `path` a PDF of everything printed so far, on sheets of `paper`.
// The file is created with the first line and never replaces a file that appeared in the
// meantime (a fault, 57). Like the plain printer file, each line is handed to the system at once
// but not forced to the disk (no fsync, which would cost a disk round trip per line): a file
// left cut short in its last update, by a kill or a crash, reads as the document before it.
std::unique_ptr<PrinterSink> make_pdf_printer(std::string path, Paper paper = Paper::letter);

}  // namespace basrt
