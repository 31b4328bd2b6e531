// The PDF printer: where the printer's bytes land on the 66 x 80 pages, a known report set in a
// PDF and extracted again with pdftotext, the ink inside the margins on A4 and Letter as pdftoppm
// renders it, the file complete after every line (also cut anywhere in its last update, or stopped
// at its size limit), no file ever replaced, and the sheet chosen by --paper or the system.
#include "common/devices/pdf_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/devices/paper.h"
#include "common/frontend/scripted.h"
#include "tests/ecosystem/support.h"

namespace {

using Pages = std::vector<std::vector<std::string>>;
using basrt::Paper;

std::vector<std::string> page_of(std::vector<std::string> lines) {
  lines.resize(66);
  return lines;
}

// The sheets the changed lines make, with blank sheets for pages passed over.
Pages sheets_of(const std::vector<basrt::PrintedLine>& changed) {
  Pages pages;
  for (const auto& c : changed) {
    if (pages.size() <= static_cast<size_t>(c.page)) {
      pages.resize(static_cast<size_t>(c.page) + 1, std::vector<std::string>(66));
    }
    pages[static_cast<size_t>(c.page)][static_cast<size_t>(c.line)] = c.text;
  }
  return pages;
}

TEST(PdfPaper, LineEndsResetAndPages) {
  struct Case {
    std::string name;
    std::string bytes;
    Pages pages;
  };
  std::string sixty_seven;
  for (int i = 1; i <= 67; ++i) sixty_seven += "L" + std::to_string(i) + "\r\n";
  std::vector<std::string> first_page;
  for (int i = 1; i <= 66; ++i) first_page.push_back("L" + std::to_string(i));
  std::vector<std::string> full_to_the_last_line(65);
  full_to_the_last_line.push_back(std::string(80, 'W'));
  const std::vector<Case> cases = {
      {"lines", "A\r\n  B\r\n", {page_of({"A", "  B"})}},
      {"reset leaves no mark", "\x1b@\r\nX\r\n", {page_of({"", "X"})}},
      {"reset inside a line", "AB\x1b@CD\r\n", {page_of({"ABCD"})}},
      {"lone LF returns the carriage", "AB\nC", {page_of({"AB", "C"})}},
      {"CR overprints", "ABC\rX Z\r\n", {page_of({"XBZ"})}},
      {"the 67th line starts a page", sixty_seven, {first_page, page_of({"L67"})}},
      {"form feed", "A\r\n\fB\r\n\f\f", {page_of({"A"}), page_of({"B"})}},
      {"a page fed past stays blank", "A\f\fB", {page_of({"A"}), page_of({}), page_of({"B"})}},
      {"past column 80", std::string(81, 'W'), {page_of({std::string(80, 'W'), "W"})}},
      {"past column 80 of the last line",
       std::string(65, '\n') + std::string(81, 'W'),
       {full_to_the_last_line, page_of({"W"})}},
      {"other control bytes",
       "A\x07\x01"
       "B\xe9"
       "C\r\n",
       {page_of({"AB C"})}},
      {"only a reset", "\x1b@\r\n", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    basrt::PrinterPaper paper;
    // Fed in two parts, as the console passes whole lines: nothing depends on the split.
    const size_t half = c.bytes.size() / 2;
    auto changed = paper.feed(c.bytes.substr(0, half));
    const auto rest = paper.feed(c.bytes.substr(half));
    changed.insert(changed.end(), rest.begin(), rest.end());
    EXPECT_EQ(sheets_of(changed), c.pages) << c.name;
  }
}

TEST(PdfPaper, AFeedNamesEachChangedLineOnceWithItsWholeText) {
  basrt::PrinterPaper paper;
  EXPECT_EQ(paper.feed("AB\r\n"), (std::vector<basrt::PrintedLine>{{0, 0, "AB"}}));
  // Struck over, blanks and all: the line reads as the paper does, and only it changed.
  EXPECT_EQ(paper.feed("\r\nX  Y\rZ\r  Q\r\n"), (std::vector<basrt::PrintedLine>{{0, 2, "Z QY"}}));
}

TEST(PdfPaper, OnlyPdfPathsArePdf) {
  EXPECT_TRUE(basrt::is_pdf_path("report.pdf"));
  EXPECT_TRUE(basrt::is_pdf_path("/tmp/A.PDF"));
  EXPECT_FALSE(basrt::is_pdf_path("zdesign.prn"));
  EXPECT_FALSE(basrt::is_pdf_path("pdf"));
  EXPECT_FALSE(basrt::is_pdf_path(".pdf.txt"));
}

// The range report as the printer gets it, with its margin, double blanks and rule lines, and
// enough lines after it to run onto a second page.
const std::vector<std::string> kReport = {
    "       ---------------------------------------",
    "",
    "",
    "       TITLE:  LINK  TO  THE  HILL (NORTH) \\ 2",
    "",
    "       VHF PROPAGATION:  FREQ = 145.000 MHZ",
    "",
    "       TRANSMITTER POWER OUT:  40.0 DBM",
    "                             10.00 WATTS",
    "",
    "       RECEIVER SENSITIVITY: -107.00 DBM",
    "                                1.00 UV",
    "",
    "       LOWER ANTENNA :   3.00 DBI @ 50 FT",
    "       UPPER ANTENNA:    0.00 DBI @ 10000 FT",
    std::string("X  Y  Z") + std::string(71, ' ') + "80",
};

TEST(PdfPrinter, AKnownReportExtractsAsThePrintedLinesOnBothSheets) {
  for (const Paper paper : {Paper::letter, Paper::a4}) {
    const std::string path = subprocess::make_temp_dir() + "/report.pdf";
    auto sink = basrt::make_pdf_printer(path, paper);
    auto source = basrt::make_string_source("");
    basrt::ScriptedFrontend keyboard(*source, {});
    basrt::Console con(keyboard, *sink);
    con.lprint("\x1b@");
    con.lprint_end_line();
    std::vector<std::string> printed;
    for (int copy = 0; copy < 5; ++copy) {
      for (const auto& line : kReport) {
        con.lprint(line);
        con.lprint_end_line();
        printed.push_back(line);
      }
    }
    con.flush_printer();
    // 1 reset line + 80 report lines: 66 on the first page, 15 on the second.
    printed.insert(printed.begin(), "");
    eco::expect_pdf_shows(
        path, {{printed.begin(), printed.begin() + 66}, {printed.begin() + 66, printed.end()}});
  }
}

void print(basrt::PrinterSink& sink, const std::vector<std::string>& lines) {
  for (const auto& line : lines) ASSERT_EQ(sink.write(line + "\r\n"), 0) << line;
}

TEST(PdfPrinter, TheFileIsACompleteDocumentAfterEveryLine) {
  const std::string path = subprocess::make_temp_dir() + "/lines.pdf";
  auto sink = basrt::make_pdf_printer(path);
  EXPECT_FALSE(eco::exists(path));  // created with the first line, like the printer file
  std::vector<std::string> so_far;
  for (const std::string line : {"FIRST  LINE", "", "THIRD LINE"}) {
    print(*sink, {line});
    so_far.push_back(line);
    eco::expect_pdf_shows(path, {so_far});
  }
  // Nothing is left beside it.
  EXPECT_EQ(eco::list_dir(path.substr(0, path.rfind('/'))), std::vector<std::string>{"lines.pdf"});
}

TEST(PdfPrinter, ControlBytesAloneMakeOneBlankSheet) {
  const std::string path = subprocess::make_temp_dir() + "/reset.pdf";
  auto sink = basrt::make_pdf_printer(path);
  ASSERT_EQ(sink->write("\x1b@\r\n"), 0);
  eco::expect_pdf_shows(path, {{}});
}

// Enough sheets for a page tree of three levels, blank sheets among them, each page in its place.
TEST(PdfPrinter, ManyPagesKeepTheirOrder) {
  const std::string path = subprocess::make_temp_dir() + "/long.pdf";
  auto sink = basrt::make_pdf_printer(path);
  Pages expected;
  for (int page = 1; page <= 150; ++page) {
    if (page % 7 == 0) {
      ASSERT_EQ(sink->write("\f"), 0);
      expected.push_back({});
      continue;
    }
    const std::string head = "PAGE " + std::to_string(page);
    print(*sink, {head, "", "    LAST LINE OF " + head});
    ASSERT_EQ(sink->write("\f"), 0);
    expected.push_back({head, "", "    LAST LINE OF " + head});
  }
  print(*sink, {"THE END"});
  expected.push_back({"THE END"});
  eco::expect_pdf_shows(path, expected);
}

// A reader of a file whose last update was cut short (the program killed while it wrote, the
// machine stopped before the disk had it all) finds the last complete trailer: the document
// before that update, or the one with it.
TEST(PdfPrinter, AFileCutInItsLastUpdateReadsAsTheDocumentBefore) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string path = dir + "/cut.pdf";
  auto sink = basrt::make_pdf_printer(path);
  std::vector<std::string> lines;
  for (int i = 1; i <= 66; ++i) lines.push_back("LINE " + std::to_string(i) + " (A) \\ B");
  print(*sink, lines);
  const std::string before = subprocess::read_file(path);
  // The 67th line starts a page: the largest kind of update, with the page tree in it.
  print(*sink, {"LINE 67"});
  const std::string after = subprocess::read_file(path);
  ASSERT_EQ(after.substr(0, before.size()), before);
  const Pages old_pages = {lines};
  const Pages new_pages = {lines, {"LINE 67"}};
  for (size_t cut = before.size(); cut < after.size(); cut += (after.size() - before.size()) / 13) {
    eco::write_file(dir + "/part.pdf", after.substr(0, cut));
    const auto shown = eco::pdf_pages(dir + "/part.pdf");
    EXPECT_TRUE(shown == old_pages || shown == new_pages) << "cut at " << cut - before.size();
  }
}

TEST(PdfPrinter, AFileThatAppearedSinceTheStartIsNotReplaced) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string path = dir + "/taken.pdf";
  auto sink = basrt::make_pdf_printer(path);
  eco::write_file(path, "someone else's document");
  EXPECT_EQ(sink->write("LINE\r\n"), 57);
  EXPECT_EQ(subprocess::read_file(path), "someone else's document");
  EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"taken.pdf"});
}

TEST(PdfPrinter, AMissingDirectoryIsAPrinterFault) {
  auto sink = basrt::make_pdf_printer(subprocess::make_temp_dir() + "/no/such/dir/x.pdf");
  EXPECT_EQ(sink->write("LINE\r\n"), 57);
}

// --- the sheet
// ------------------------------------------------------------------------------------

// A page rendered by pdftoppm, as grey pixels at `dpi`.
eco::Grey render_first_page(const std::string& pdf, int dpi) {
  const std::string out = pdf + "-page";
  const auto r = subprocess::run(
      {PDFTOPPM, "-r", std::to_string(dpi), "-gray", "-singlefile", "-f", "1", "-l", "1", pdf, out},
      "");
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(out + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, top = 0;
  in >> magic >> width >> height >> top;
  in.get();
  eco::Grey grey;
  if (magic != "P5" || top != 255) return grey;
  grey.px.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  in.read(reinterpret_cast<char*>(grey.px.data()), static_cast<std::streamsize>(grey.px.size()));
  if (in) grey.width = width, grey.height = height;
  return grey;
}

struct InkBox {
  int left, top, right, bottom;  // pixels, inclusive
};

InkBox ink_box(const eco::Grey& page) {
  InkBox box{page.width, page.height, -1, -1};
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.at(x, y) >= 128) continue;
      box = {std::min(box.left, x),
             std::min(box.top, y),
             std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  return box;
}

// A page full to the last column and line, every character from 33 to 126 at the edges, on each
// sheet: the ink keeps 0.4 in from every edge, fills the sheet inside about an inch, and reads
// back as printed.
TEST(PdfSheet, AFullPageKeepsItsInkInsideTheMarginsOnA4AndLetter) {
  struct Sheet {
    Paper paper;
    double width_in, height_in;
  };
  const Sheet sheets[] = {{Paper::letter, 8.5, 11}, {Paper::a4, 210 / 25.4, 297 / 25.4}};
  std::vector<std::string> page;
  for (int line = 0; line < 66; ++line) {
    std::string text;
    for (int column = 0; column < 80; ++column)
      text += static_cast<char>(33 + (line * 80 + column) % 94);
    page.push_back(text);
  }
  constexpr int kDpi = 100;
  for (const Sheet& sheet : sheets) {
    const std::string path = subprocess::make_temp_dir() + "/full.pdf";
    auto sink = basrt::make_pdf_printer(path, sheet.paper);
    print(*sink, page);
    eco::expect_pdf_shows(path, {page});
    const eco::Grey image = render_first_page(path, kDpi);
    ASSERT_NEAR(image.width, sheet.width_in * kDpi, 1);
    ASSERT_NEAR(image.height, sheet.height_in * kDpi, 1);
    const InkBox ink = ink_box(image);
    const double margin = 0.4 * kDpi;
    char edges[120];
    std::snprintf(edges,
                  sizeof edges,
                  "ink from the edges: left %.2f in, top %.2f, right %.2f, bottom %.2f",
                  ink.left / double(kDpi),
                  ink.top / double(kDpi),
                  (image.width - 1 - ink.right) / double(kDpi),
                  (image.height - 1 - ink.bottom) / double(kDpi));
    SCOPED_TRACE(edges);
    EXPECT_GE(ink.left, margin);
    EXPECT_GE(ink.top, margin);
    EXPECT_LT(ink.right, image.width - margin);
    EXPECT_LT(ink.bottom, image.height - margin);
    EXPECT_GT(ink.right - ink.left, image.width - 2.0 * kDpi);
    EXPECT_GT(ink.bottom - ink.top, image.height - 2.0 * kDpi);
  }
}

TEST(PdfSheet, TheSystemsPaperSettingInItsOrder) {
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/a4", "# the paper of this office\n\n  A4  \n");
  eco::write_file(dir + "/letter", "letter\n");
  eco::write_file(dir + "/legal", "legal\n");
  const std::string none = dir + "/missing";
  struct Case {
    std::string papersize, file, locale;
    Paper expected;
  };
  const Case cases[] = {
      {"", none, "", Paper::letter},           // nothing says: Letter
      {"a4", dir + "/letter", "", Paper::a4},  // PAPERSIZE first
      {"LETTER", dir + "/a4", "", Paper::letter},
      {"", dir + "/a4", "", Paper::a4},  // then the file, comments and blanks aside
      {"", dir + "/letter", "", Paper::letter},
      {"tabloid", dir + "/a4", "", Paper::a4},  // a paper we do not print on says nothing
      {"", dir + "/legal", "", Paper::letter},
      {"", none, "C", Paper::letter},  // C and POSIX carry A4 that nobody chose
      {"", none, "POSIX", Paper::letter},
      {"", none, "C.UTF-8", Paper::letter},
      {"", none, "xx_NO.NOWHERE", Paper::letter},  // a locale that is not installed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(basrt::default_paper({c.papersize, c.file, c.locale}), c.expected)
        << c.papersize << " | " << c.file << " | " << c.locale;
  }
}

// --- through the command line
// ---------------------------------------------------------------------

// The width of the first page of a PDF, from its page object.
std::string sheet_width(const std::string& pdf) {
  const std::string bytes = subprocess::read_file(pdf);
  const size_t at = bytes.find("/MediaBox[0 0 ");
  if (at == std::string::npos) return "";
  const size_t from = at + 14;
  return bytes.substr(from, bytes.find(' ', from) - from);
}

// A locale of our own, so that LC_PAPER can be tried without installing any.
std::string compiled_locales() {
  const std::string dir = subprocess::make_temp_dir();
  for (const std::string name : {"en_US", "de_DE"}) {
    const auto r = subprocess::run(
        {"/usr/bin/localedef", "-i", name, "-f", "ANSI_X3.4-1968", dir + "/" + name}, "");
    EXPECT_TRUE(eco::exists(dir + "/" + name + "/LC_PAPER")) << r.out << r.err;
  }
  return dir;
}

TEST(PaperOption, TheSheetComesFromTheOptionElseFromTheSystem) {
  const std::string locales = compiled_locales();
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/empty", "");
  eco::write_file(dir + "/a4", "a4\n");
  // The C library keeps a locale it loaded from LOCPATH for good (its search path included), which
  // a sanitizer build would report as a leak of the program.
  eco::write_file(dir + "/lsan-suppressions", "leak:__argz_add_sep\nleak:__argz_create_sep\n");
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> options;
    std::string width;
  };
  const std::string no_file = "PAPERCONF=" + dir + "/empty";
  const Case cases[] = {
      {{no_file}, {}, "612.00"},
      {{no_file}, {"--paper", "a4"}, "595.28"},
      {{no_file, "PAPERSIZE=a4"}, {"--paper=letter"}, "612.00"},
      {{"PAPERCONF=" + dir + "/a4"}, {}, "595.28"},
      {{no_file, "PAPERSIZE=A4"}, {}, "595.28"},
      {{no_file, "LC_PAPER=de_DE"}, {}, "595.28"},
      {{no_file, "LC_PAPER=en_US"}, {}, "612.00"},
      {{no_file, "LANG=de_DE"}, {}, "595.28"},
      {{no_file, "LC_ALL=en_US", "LC_PAPER=de_DE"}, {}, "612.00"},
      {{"PAPERCONF=" + dir + "/a4", "LC_PAPER=en_US"}, {}, "595.28"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string pdf = "paper-" + std::to_string(++n) + ".pdf";
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-u",
                                     "PAPERSIZE",
                                     "-u",
                                     "LC_ALL",
                                     "-u",
                                     "LC_PAPER",
                                     "-u",
                                     "LANG",
                                     "LOCPATH=" + locales,
                                     "LSAN_OPTIONS=suppressions=" + dir + "/lsan-suppressions"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.insert(argv.end(), {eco::kChartDemo, "--printer", pdf});
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto r = subprocess::run(argv, "xTITLE\n0\nx", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sheet_width(dir + "/" + pdf), c.width) << pdf;
  }
}

TEST(PaperOption, OnlyA4AndLetter) {
  const std::string dir = subprocess::make_temp_dir();
  for (const std::string bad : {"legal", "A5", ""}) {
    const auto r =
        subprocess::run({eco::kChartDemo, "--printer", "x.pdf", "--paper", bad}, "", dir);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--paper"), std::string::npos) << r.err;
  }
  EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{});
}

TEST(PaperOption, HelpAndManualPagesNameIt) {
  for (const std::string& program : {eco::kZdesign, eco::kRangecalc}) {
    const auto r = subprocess::run({program, "--help"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[--paper a4|letter]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  --paper a4|letter\n                  the sheet of a .pdf printer"),
              std::string::npos)
        << r.out;
  }
  for (const std::string page : {"zdesign.1", "rangecalc.1"}) {
    const std::string text = subprocess::read_file(eco::kSourceDir + "/docs/" + page);
    EXPECT_NE(text.find(".BR \"\\-\\-paper a4\" | letter"), std::string::npos) << page;
    EXPECT_NE(text.find("PAPERSIZE"), std::string::npos) << page;
  }
}

// The file may grow only so far: the update that does not fit is taken out again, the program
// reports the fault, and the file reads as a complete document of the lines before it.
TEST(PaperOption, AFileAtItsSizeLimitEndsWithItsLastCompleteDocument) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string keys = "xTITLE\n300\nx";
  ASSERT_EQ(subprocess::run({eco::kChartDemo, "--printer", "all.prn"}, keys, dir).status, 0);
  const std::vector<std::string> printed =
      eco::printed_lines(subprocess::read_file(dir + "/all.prn"));
  // The shell's ulimit counts 512-byte blocks.
  const auto r = subprocess::run({"/bin/sh",
                                  "-c",
                                  "ulimit -f 40; exec \"$0\" --printer p.pdf --paper letter",
                                  eco::kChartDemo},
                                 keys,
                                 dir);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Error 57  at pgm-ctr: "), std::string::npos) << r.out;
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/p.pdf").c_str(), &st), 0);
  EXPECT_LE(st.st_size, 40 * 512);
  const auto pages = eco::pdf_pages(dir + "/p.pdf");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GT(pages[0].size(), 10u);
  ASSERT_LT(pages[0].size(), printed.size());
  const std::vector<std::string> fitted(
      printed.begin(), printed.begin() + static_cast<std::ptrdiff_t>(pages[0].size()));
  EXPECT_EQ(pages[0], fitted);
}

}  // namespace
