// Helpers of the ecosystem tests: files and directories, the programs under test, PNG and PBM
// images read back, and text extracted from a PDF.
#pragma once

#include <string>
#include <vector>

#include "subprocess.h"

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

// The text of each page of a PDF as pdftotext lays it out at the printer's fixed pitch, with
// the three-column left margin taken off. Fails the test when pdftotext is missing or fails.
std::vector<std::vector<std::string>> pdf_pages(const std::string& path);

// The lines of a printer byte stream: split at CR LF, the printer reset ESC @ taken out,
// trailing blanks dropped.
std::vector<std::string> printed_lines(const std::string& bytes);

// Drops empty lines at the start and end (pdftotext does not show them).
std::vector<std::string> trim_blank_ends(std::vector<std::string> lines);

}  // namespace eco
