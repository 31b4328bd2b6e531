// The PDF printer: where the printer's bytes land on the 66 x 80 pages, a known report set in a
// PDF and extracted again with pdftotext, the file complete after every line, and no file ever
// replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/frontend/scripted.h"
#include "common/devices/pdf_printer.h"
#include "tests/ecosystem/support.h"

namespace {

using Pages = std::vector<std::vector<std::string>>;

std::vector<std::string> page_of(std::vector<std::string> lines) {
  lines.resize(66);
  return lines;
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
      {"other control bytes", "A\x07\x01" "B\xe9" "C\r\n", {page_of({"AB C"})}},
      {"only a reset", "\x1b@\r\n", {page_of({})}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    basrt::PrinterPaper paper;
    // Fed in two parts, as the console passes whole lines: nothing depends on the split.
    const size_t half = c.bytes.size() / 2;
    paper.feed(c.bytes.substr(0, half));
    paper.feed(c.bytes.substr(half));
    EXPECT_EQ(paper.pages(), c.pages) << c.name;
  }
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
    "       TITLE:  LINK  TO  THE  HILL",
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

TEST(PdfPrinter, AKnownReportExtractsAsThePrintedLines) {
  const std::string path = subprocess::make_temp_dir() + "/report.pdf";
  auto sink = basrt::make_pdf_printer(path);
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
  eco::expect_pdf_shows(path, {{printed.begin(), printed.begin() + 66}, {printed.begin() + 66, printed.end()}});
}

TEST(PdfPrinter, TheFileIsACompleteDocumentAfterEveryLine) {
  const std::string path = subprocess::make_temp_dir() + "/lines.pdf";
  auto sink = basrt::make_pdf_printer(path);
  EXPECT_FALSE(eco::exists(path));  // created with the first line, like the printer file
  std::vector<std::string> so_far;
  for (const std::string line : {"FIRST  LINE", "", "THIRD LINE"}) {
    ASSERT_EQ(sink->write(line + "\r\n"), 0);
    so_far.push_back(line);
    eco::expect_pdf_shows(path, {so_far});
  }
  // Nothing is left beside it.
  EXPECT_EQ(eco::list_dir(path.substr(0, path.rfind('/'))), std::vector<std::string>{"lines.pdf"});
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

}  // namespace
