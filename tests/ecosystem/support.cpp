/*
 * Turns what the programs under test leave behind (files, images, PDFs, printer streams) into
 * plain values that a test can compare. A PDF is read along two routes: one puts each word into a
 * grid of characters from its coordinates, the other takes pdftotext's own layout and cuts the
 * margin off. Both first ask for the sheet's layout, since the pitches and the margin depend on
 * the paper. expect_pdf_shows brings the two together and holds them against one list of expected
 * pages, after adapting that list to what each route can show.
 */
#include "tests/ecosystem/support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/devices/pdf_printer.h"
#include "tests/support/pdf_readers.h"

namespace eco {

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// stat follows symbolic links, so a link that leads nowhere counts as not existing.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& dir) {
  return subprocess::list_dir(dir);
}

// Empty lines are kept: "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines at all, and a
// CR stays part of its line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

Grey read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Grey grey;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return grey;
  // Has to come before PNG_IMAGE_SIZE, which works out the buffer from the format: reading the
  // header set the file's own format, and this one asks for a single byte per pixel.
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
  // The row stride of 0 means rows packed without padding, as Grey::at expects. libpng releases
  // its own state in this call whether it succeeds or fails, so nothing is left to free.
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return grey;
  grey.width = static_cast<int>(image.width);
  grey.height = static_cast<int>(image.height);
  grey.px = std::move(px);
  return grey;
}

// A 1 in a PBM is black, whereas in the grey of read_png black is 0. The size is set only after
// the whole raster has been read, so a short file gives an empty image. A header with a comment in
// it does not parse and gives an empty image too.
Grey read_pbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  in.get();  // the single whitespace before the raster
  Grey grey;
  if (magic != "P4" || width <= 0 || height <= 0) return grey;
  // Each row is padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
  const int row_bytes = (width + 7) / 8;
  std::vector<char> raster(static_cast<size_t>(row_bytes * height));
  if (!in.read(raster.data(), static_cast<std::streamsize>(raster.size()))) return grey;
  grey.width = width;
  grey.height = height;
  grey.px.resize(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto byte =
          static_cast<unsigned char>(raster[static_cast<size_t>(y * row_bytes + x / 8)]);
      // The leftmost pixel is the highest bit: x = 10 is in the row's second byte, shifted down by
      // 7 - 2 = 5.
      grey.px[static_cast<size_t>(y * width + x)] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return grey;
}

namespace {

// Returns a value, so it cannot use ASSERT: a failure is recorded by EXPECT and the caller goes on
// with whatever text there is, perhaps none.
subprocess::Outcome run_pdftotext(std::vector<std::string> args) {
  const std::string pdftotext = PDFTOTEXT;
  EXPECT_FALSE(pdftotext.empty()) << "pdftotext is missing: tools/setup.sh installs poppler-utils";
  if (pdftotext.empty()) return {};
  args.insert(args.begin(), pdftotext);
  const auto r = subprocess::run(args, "");
  EXPECT_EQ(r.status, 0) << r.err;
  return r;
}

std::string unescape_html(std::string text) {
  // The ampersand comes last, so that text which itself reads "&lt;" (sent as "&amp;lt;") is not
  // unescaped twice into "<".
  const std::vector<std::pair<std::string, std::string>> entities = {{"&lt;", "<"},
                                                                     {"&gt;", ">"},
                                                                     {"&quot;", "\""},
                                                                     {"&apos;", "'"},
                                                                     {"&#39;", "'"},
                                                                     {"&amp;", "&"}};
  for (const auto& [entity, c] : entities) {
    // The search goes on behind the character just put in; from `at` itself, "&amp;amp;" would
    // shrink to "&" instead of "&amp;".
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), c);
    }
  }
  return text;
}

// Grows the grid as needed and overwrites in place, so words may come in any order and none shifts
// another: "AB" at column 0 and "C" at column 5 give "AB   C". Where two words overlap, the later
// one wins.
void put_word(std::vector<std::string>& lines, size_t line, size_t column,
              const std::string& word) {
  if (lines.size() <= line) lines.resize(line + 1);
  std::string& text = lines[line];
  if (text.size() < column + word.size()) text.resize(column + word.size(), ' ');
  text.replace(column, word.size(), word);
}

// The printer's layout on the sheet of the document's first page.
basrt::PageLayout sheet_layout(const std::string& path) {
  const auto r = run_pdftotext({"-bbox", "-l", "1", path, "-"});
  const std::smatch page = [&] {
    std::smatch m;
    std::regex_search(r.out, m, std::regex(R"re(<page width="([0-9.]+)")re"));
    return m;
  }();
  // Letter is 612 points wide (8.5 inches of 72) and A4 about 595, so one point of tolerance tells
  // them apart. Output without a page element counts as A4.
  const bool letter = !page.empty() && std::abs(std::stod(page[1]) - 612) < 1;
  return basrt::page_layout(letter ? basrt::Paper::letter : basrt::Paper::a4);
}

}  // namespace

std::vector<std::vector<std::string>> pdf_pages(const std::string& path) {
  const basrt::PageLayout sheet = sheet_layout(path);
  // PDF heights run up from the bottom of the sheet, those of -bbox down from the top.
  const double first_baseline_from_top = sheet.height - sheet.first_baseline;
  const auto r = run_pdftotext({"-bbox", path, "-"});
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<std::vector<std::string>> pages;
  size_t at = 0;
  while ((at = r.out.find("<page ", at)) != std::string::npos) {
    // A page without its closing tag runs to the end of the output; `end` is then npos, and the
    // next search ends the loop.
    const size_t end = r.out.find("</page>", at);
    const std::string page = r.out.substr(at, end - at);
    std::vector<std::string> lines;
    for (std::sregex_iterator w(page.begin(), page.end(), word), none; w != none; ++w) {
      const double x = std::stod((*w)[1]);
      // The middle of the word's box lies about a quarter of the font size above the baseline.
      const double middle = (std::stod((*w)[2]) + std::stod((*w)[3])) / 2;
      const long column = std::lround((x - sheet.left) / sheet.column_pitch());
      const long line = std::lround((middle - first_baseline_from_top) / sheet.line_pitch);
      EXPECT_GE(column, 0) << "outside the margin: " << (*w)[4];
      EXPECT_GE(line, 0) << "above the first line: " << (*w)[4];
      // Negative positions have failed the test above; clamping them keeps the cast to size_t from
      // asking for an enormous grid. As the grid grows only as far as a word needs, a page never
      // ends in empty lines, and one without words has no lines.
      put_word(lines,
               static_cast<size_t>(std::max(line, 0L)),
               static_cast<size_t>(std::max(column, 0L)),
               unescape_html((*w)[4]));
    }
    pages.push_back(lines);
    at = end;
  }
  return pages;
}

std::vector<std::vector<std::string>> pdf_layout_pages(const std::string& path) {
  // At the printer's own pitch every character lands in its own column; poppler's free layout
  // would merge the double blanks of the reports.
  const basrt::PageLayout sheet = sheet_layout(path);
  const auto r =
      run_pdftotext({"-layout", "-fixed", std::to_string(sheet.column_pitch()), path, "-"});
  const auto margin = static_cast<size_t>(std::lround(sheet.left / sheet.column_pitch()));
  std::vector<std::vector<std::string>> pages;
  size_t at = 0;
  while (at < r.out.size()) {
    // pdftotext ends each page with a form feed. Text after the last one would count as a page of
    // its own.
    size_t end = r.out.find('\f', at);
    if (end == std::string::npos) end = r.out.size();
    std::vector<std::string> lines = split_lines(r.out.substr(at, end - at));
    for (auto& line : lines) {
      EXPECT_TRUE(line.empty() || line.rfind(std::string(margin, ' '), 0) == 0)
          << "outside the margin: " << line;
      // Lines no longer than the margin, the empty ones among them, become empty; substr would
      // throw on a line shorter than the margin.
      line = line.size() > margin ? line.substr(margin) : "";
    }
    pages.push_back(lines);
    at = end + 1;
  }
  return pages;
}

std::vector<std::string> cap_blank_runs(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  int run = 0;
  for (const auto& line : lines) {
    // The fifth empty line in a row is the first one dropped; a line of blanks is not empty and
    // starts the count again.
    run = line.empty() ? run + 1 : 0;
    if (run <= 4) out.push_back(line);
  }
  return out;
}

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Drops ESC and the one byte after it, whichever it is; the parameters of a longer sequence
    // would stay in the text.
    if (bytes[i] == '\x1b' && i + 1 < bytes.size()) {
      ++i;
    } else if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
      // In a line of blanks only, nothing is found, and npos + 1 wraps round to 0, so the whole
      // line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
      line.clear();
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> trim_blank_ends(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  const auto first = std::find_if(lines.begin(), lines.end(), [](auto& l) { return !l.empty(); });
  // When every line was empty, the loop above has already emptied the list and this erases an
  // empty range.
  lines.erase(lines.begin(), first);
  return lines;
}

void expect_pdf_shows(const std::string& path, const std::vector<std::vector<std::string>>& pages) {
  EXPECT_EQ(pdf_readers::complaints(path, pdf_readers::Cuts::kNone, static_cast<int>(pages.size())),
            "");
  const auto exact = pdf_pages(path);
  const auto layout = pdf_layout_pages(path);
  // ASSERT rather than EXPECT, because the loop below indexes both results by the expected page
  // number.
  ASSERT_EQ(exact.size(), pages.size());
  ASSERT_EQ(layout.size(), pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::string> expected = pages[p];
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    EXPECT_EQ(exact[p], expected) << "page " << p + 1;
    // Trimming comes before capping: blank lines at the ends vanish whatever their number, and
    // only runs between printed lines are cut to four.
    EXPECT_EQ(trim_blank_ends(layout[p]), cap_blank_runs(trim_blank_ends(expected)))
        << "page " << p + 1 << " as laid out";
  }
}

// 70 lines give a page of 66 and one of 4; the last page is not filled up, and no lines give no
// pages.
std::vector<std::vector<std::string>> into_pages(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> pages;
  for (size_t at = 0; at < lines.size(); at += 66) {
    pages.emplace_back(
        lines.begin() + static_cast<std::ptrdiff_t>(at),
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), at + 66)));
  }
  return pages;
}

}  // namespace eco
