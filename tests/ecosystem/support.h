// Helpers of the ecosystem tests: files and directories, the programs under test, PNG and PBM
// images read back, and text extracted from a PDF.
#pragma once

#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace eco {

inline const std::string kChartDemo = CHART_DEMO;
inline const std::string kZdesign = ZDESIGN;
inline const std::string kRangecalc = RANGECALC;
inline const std::string kSourceDir = SOURCE_DIR;

void write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
std::vector<std::string> list_dir(const std::string& dir);  // sorted, without . and ..

// Splits at LF (a final LF ends the last line, it does not start another).
std::vector<std::string> split_lines(const std::string& text);

// A grey image, one byte per pixel.
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> px;
  int at(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
};

// Reads a PNG through libpng (as 8-bit grey); an empty image when it cannot.
Grey read_png(const std::string& path);

// Reads a binary PBM (P4) as 0/1 pixels; an empty image when it cannot.
Grey read_pbm(const std::string& path);

// The text of each page of a PDF rebuilt exactly from the positions pdftotext reports for its
// words (-bbox): the line from the word's height on the line pitch of the printer's layout for
// that sheet (A4 or Letter, told by the page width), the column from its left edge on the column
// pitch after the left margin. Each page as its lines, trailing empty lines dropped. Fails the
// test when pdftotext is missing or fails.
std::vector<std::vector<std::string>> pdf_pages(const std::string& path);

// The pages as pdftotext lays them out itself (-layout, at the printer's fixed pitch), the margin
// taken off. Its layout shows at most four empty lines in a row.
std::vector<std::vector<std::string>> pdf_layout_pages(const std::string& path);

// Runs of more than four empty lines cut to four, as pdftotext's layout shows them.
std::vector<std::string> cap_blank_runs(const std::vector<std::string>& lines);

// The lines of a printer byte stream: split at CR LF, the printer reset ESC @ taken out,
// trailing blanks dropped.
std::vector<std::string> printed_lines(const std::string& bytes);

// Drops empty lines at the start and end (pdftotext does not show them).
std::vector<std::string> trim_blank_ends(std::vector<std::string> lines);

// Expects the PDF to show `pages`, each given as its printed lines: exactly, line for line and
// column for column (trailing empty lines aside), and as pdftotext lays it out with -layout; and
// the strict readers to open it without a warning (each of its updates is read on the way).
void expect_pdf_shows(const std::string& path, const std::vector<std::vector<std::string>>& pages);

// The printed lines cut into pages of 66.
std::vector<std::vector<std::string>> into_pages(const std::vector<std::string>& lines);

}  // namespace eco
