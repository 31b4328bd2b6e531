// The PDF printer over a long document: 1,000 of zdesign's screen copies printed one line at a
// time, as the console hands them over. The cost of a copy is what the printer writes for it
// (the bytes of its write calls, from /proc/self/io, which the machine's load does not change):
// the last copies cost no more than twice the early ones, the memory in use stays flat, and the
// file at the end is a complete document of every page.
//
// | row | promise                                   | measure                                  |
// |-----|-------------------------------------------|------------------------------------------|
// | 1   | a printed line costs the same at any length | bytes written per copy, last vs. early |
// | 2   | the printer's memory does not grow          | live heap bytes, copy 100 vs. the end  |
// | 3   | the long document stays whole               | page count and last page by pdftotext  |
//
// And both programs printing 2,000 copies through the command line (zdesign's screen copy,
// rangecalc's report): the document, and the documents it held after its first 30 updates and
// after those where the page tree grew, open in qpdf --check, mupdf and pypdf in strict mode
// without a warning (one copy, after every line: file_promises_test.cpp).
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/devices/pdf_printer.h"
#include "common/printer.h"
#include "fuzz/checks/session_check.h"
#include "tests/reliability/programs.h"
#include "tests/support/pdf_readers.h"
#include "tests/support/subprocess.h"

namespace {

constexpr int kCopies = 1000;

// Bytes this process has handed to write calls so far.
long long bytes_written() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return -1;
}

long long heap_in_use() {
  return static_cast<long long>(::mallinfo2().uordblks);
}

std::string printed_by(const std::string& keys) {
  basrt::MemoryPrinterSink memory;
  reliability::SessionOptions options;
  options.printer = &memory;
  const auto out = reliability::run_checked_session(reliability::Program::kZdesign, keys, options);
  EXPECT_EQ(out.failure, "");
  return memory.bytes();
}

// The lines of one screen copy of zdesign's iteration (2 at the iteration menu), each with its
// CR LF, as the console passes them to the printer.
std::vector<std::string> screen_copy_lines() {
  const std::string before = "1\n50\n1\n100\n25,10\nY\nY\n1\n100\n";
  const std::string without = printed_by(before);
  const std::string with = printed_by(before + "2\n");
  EXPECT_EQ(with.substr(0, without.size()), without);
  const std::string copy = with.substr(without.size());
  std::vector<std::string> lines;
  for (size_t at = 0; at < copy.size();) {
    const size_t end = copy.find("\r\n", at);
    lines.push_back(copy.substr(at, end == std::string::npos ? end : end + 2 - at));
    at = end == std::string::npos ? copy.size() : end + 2;
  }
  return lines;
}

TEST(PdfPrinterSoak, AThousandScreenCopiesCostTheSameEachAndKeepTheDocumentWhole) {
  const std::vector<std::string> copy = screen_copy_lines();
  ASSERT_GT(copy.size(), 8u);
  const std::string path = subprocess::make_temp_dir() + "/copies.pdf";
  auto printer = basrt::make_pdf_printer(path, basrt::Paper::letter);
  std::vector<long long> cost;
  long long heap_early = 0;
  for (int n = 1; n <= kCopies; ++n) {
    const long long start = bytes_written();
    for (const auto& line : copy) ASSERT_EQ(printer->write(line), 0);
    cost.push_back(bytes_written() - start);
    if (n == 100) heap_early = heap_in_use();
  }
  const long long heap_late = heap_in_use();

  // Row 1. The first copy also makes the file; a copy that starts a page carries the new sheet,
  // so copies are compared ten at a time: the last ten against the ten after the first.
  auto ten = [&](size_t from) {
    long long sum = 0;
    for (size_t i = from; i < from + 10; ++i) sum += cost[i];
    return sum;
  };
  EXPECT_GT(cost.front(), 0);
  EXPECT_LE(cost.back(), 2 * cost.front()) << "the last copy against the first";
  EXPECT_LE(ten(kCopies - 10), 2 * ten(1)) << "the last ten copies against copies 2 to 11";
  RecordProperty("bytes_first_copy", std::to_string(cost.front()));
  RecordProperty("bytes_last_copy", std::to_string(cost.back()));

  // Row 2.
  EXPECT_LT(heap_late - heap_early, 64 * 1024);

  // Row 3: every line of every copy made pages of 66; the last page ends with the last copy.
  const size_t lines = copy.size() * kCopies;
  const size_t pages = (lines + 65) / 66;
  const auto info = subprocess::run({PDFINFO, path}, "");
  EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
      << info.out << info.err;
  const auto last = subprocess::run(
      {PDFTOTEXT, "-f", std::to_string(pages), "-l", std::to_string(pages), path, "-"}, "");
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.err, "");
  std::string last_line = copy.back().substr(0, copy.back().size() - 2);
  last_line.erase(0, last_line.find_first_not_of(' '));
  EXPECT_NE(last.out.find(last_line), std::string::npos) << last.out;
}

// `keys` run through the real program print 2,000 copies to a PDF.
void expect_strict_readers_open(reliability::Program program, const std::string& keys,
                                const std::string& end) {
  const std::string dir = subprocess::make_temp_dir();
  const auto run =
      subprocess::run({reliability::binary(program), "--printer", "copies.pdf"}, keys, dir);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, end);
  EXPECT_EQ(pdf_readers::complaints(dir + "/copies.pdf", pdf_readers::Cuts::kSample), "");
}

TEST(PdfPrinterSoak, TwoThousandZdesignScreenCopiesOpenInStrictReaders) {
  std::string keys = reliability::kZdesignPrints + "1\n100\n";
  for (int copy = 0; copy < 2000; ++copy) keys += "2\n";
  expect_strict_readers_open(reliability::Program::kZdesign, keys, "zdesign: input ended\n");
}

TEST(PdfPrinterSoak, TwoThousandRangecalcReportsOpenInStrictReaders) {
  std::string keys = reliability::kRangecalcPrints;
  for (int copy = 1; copy < 2000; ++copy) keys += "P\n";
  expect_strict_readers_open(reliability::Program::kRangecalc, keys, "rangecalc: input ended\n");
}

}  // namespace
