// The PDF printer: the paper model, the document through libharu, and the file kept whole.
#include "common/devices/pdf_printer.h"

#include <fcntl.h>
#include <hpdf.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace basrt {

// --- the paper ----------------------------------------------------------------------------------

void PrinterPaper::feed(std::string_view bytes) {
  for (const char c : bytes) {
    fed_ = true;
    const auto byte = static_cast<uint8_t>(c);
    if (escape_) {
      // ESC and the command byte after it (ESC @, the reset) leave no mark; nothing we print
      // needs the other commands, which are passed over the same way.
      escape_ = false;
      continue;
    }
    switch (byte) {
      case 27: escape_ = true; break;
      case '\r': column_ = 0; break;
      case '\n': line_feed(); break;
      case 12: form_feed(); break;
      default:
        if (byte >= 32 && byte <= 126) put(c);
        else if (byte >= 128) put(' ');  // a character Courier cannot show still takes its place
        break;
    }
  }
}

void PrinterPaper::put(char c) {
  if (column_ >= kPageColumns) line_feed();
  const size_t page = static_cast<size_t>(page_);
  if (pages_.size() <= page) pages_.resize(page + 1, std::vector<std::string>(kPageLines));
  std::string& text = pages_[page][static_cast<size_t>(line_)];
  const auto at = static_cast<size_t>(column_);
  if (text.size() <= at) text.resize(at + 1, ' ');
  // Printing over a mark keeps it, as a second strike on paper would; a blank adds nothing.
  if (c != ' ') text[at] = c;
  ++column_;
}

void PrinterPaper::line_feed() {
  column_ = 0;
  if (++line_ >= kPageLines) form_feed();
}

void PrinterPaper::form_feed() {
  column_ = 0;
  line_ = 0;
  ++page_;
}

std::vector<std::vector<std::string>> PrinterPaper::pages() const {
  std::vector<std::vector<std::string>> out = pages_;
  for (auto& page : out) {
    if (page.empty()) page.resize(kPageLines);
    for (auto& line : page) {
      const size_t end = line.find_last_not_of(' ');
      line.resize(end == std::string::npos ? 0 : end + 1);
    }
  }
  // Pages fed past before the last marked one are there as blank sheets; a page fed past after
  // it was never printed on. A stream of control bytes alone still makes one blank sheet.
  if (out.empty() && fed_) out.emplace_back(kPageLines);
  return out;
}

// --- the document -------------------------------------------------------------------------------

namespace {

// US Letter; 12-point Courier is 7.2 points wide (10 per inch) and 66 lines of 12 points fill
// the 11-inch page.
constexpr HPDF_REAL kPageWidth = 612;
constexpr HPDF_REAL kPageHeight = 792;
constexpr HPDF_REAL kFontSize = 12;
constexpr HPDF_REAL kLineHeight = 12;
constexpr HPDF_REAL kLeftMargin = 21.6f;  // three columns: the 8.5-inch page holds 85
constexpr HPDF_REAL kBaseline = 9;     // from the top of a line to its baseline

struct HaruError {
  HPDF_STATUS error = 0;
  HPDF_STATUS detail = 0;
};

void on_haru_error(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* e = static_cast<HaruError*>(user);
  if (e->error == 0) *e = {error, detail};
}

class HaruDoc {
 public:
  explicit HaruDoc(HaruError& error) : doc_(HPDF_New(on_haru_error, &error)) {
    if (!doc_) throw std::runtime_error("libharu cannot create a document");
  }
  ~HaruDoc() { HPDF_Free(doc_); }
  HaruDoc(const HaruDoc&) = delete;
  HaruDoc& operator=(const HaruDoc&) = delete;
  HPDF_Doc get() const { return doc_; }

 private:
  HPDF_Doc doc_;
};

void render_page(HPDF_Doc doc, HPDF_Font font, const std::vector<std::string>& lines) {
  HPDF_Page page = HPDF_AddPage(doc);
  HPDF_Page_SetWidth(page, kPageWidth);
  HPDF_Page_SetHeight(page, kPageHeight);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, font, kFontSize);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const auto top = kPageHeight - static_cast<HPDF_REAL>(i) * kLineHeight;
    HPDF_Page_TextOut(page, kLeftMargin, top - kBaseline, lines[i].c_str());
  }
  HPDF_Page_EndText(page);
}

}  // namespace

std::string render_pdf(const std::vector<std::vector<std::string>>& pages) {
  HaruError error;
  HaruDoc doc(error);
  HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
  HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "basrt printer");
  HPDF_Font font = HPDF_GetFont(doc.get(), "Courier", nullptr);
  for (const auto& page : pages) render_page(doc.get(), font, page);
  HPDF_SaveToStream(doc.get());
  std::string bytes(HPDF_GetStreamSize(doc.get()), '\0');
  auto size = static_cast<HPDF_UINT32>(bytes.size());
  HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
  bytes.resize(size);
  if (error.error != 0) {
    char text[80];
    std::snprintf(text, sizeof text, "libharu error 0x%04X (detail %u)",
                  static_cast<unsigned>(error.error), static_cast<unsigned>(error.detail));
    throw std::runtime_error(text);
  }
  return bytes;
}

bool is_pdf_path(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view tail = path.substr(path.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return tail[0] == '.' && lower(tail[1]) == 'p' && lower(tail[2]) == 'd' && lower(tail[3]) == 'f';
}

// --- the file -----------------------------------------------------------------------------------

namespace {

constexpr int kOutOfPaper = 27;
constexpr int kOtherFault = 57;

int error_number_for(int err) {
  return (err == ENOSPC || err == EDQUOT) ? kOutOfPaper : kOtherFault;
}

class PdfPrinterSink : public PrinterSink {
 public:
  explicit PdfPrinterSink(std::string path) : path_(std::move(path)) {}

  int write(std::string_view bytes) override {
    paper_.feed(bytes);
    std::string document;
    try {
      document = render_pdf(paper_.pages());
    } catch (const std::exception& e) {
      return fault(kOtherFault, path_ + ": " + e.what());
    }
    return replace_file(document);
  }

 private:
  int fault_of(int err) { return fault(error_number_for(err), path_ + ": " + std::strerror(err)); }

  // Writes the document beside the file and moves it into place in one step.
  int replace_file(const std::string& document) {
    std::string temporary = path_ + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fault_of(errno);
    int error = 0;
    for (size_t done = 0; done < document.size() && error == 0;) {
      const ssize_t n = ::write(fd, document.data() + done, document.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else if (n < 0 && errno != EINTR) error = fault_of(errno);
    }
    if (::fchmod(fd, 0644) != 0 && error == 0) error = fault_of(errno);
    if (::close(fd) != 0 && error == 0) error = fault_of(errno);
    if (error == 0) error = move_into_place(temporary);
    if (error != 0) ::unlink(temporary.c_str());
    return error;
  }

  // The first time the name must still be free: a link fails rather than replace a file.
  int move_into_place(const std::string& temporary) {
    if (!created_) {
      if (::link(temporary.c_str(), path_.c_str()) != 0) return fault_of(errno);
      ::unlink(temporary.c_str());
      created_ = true;
      return 0;
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) return fault_of(errno);
    return 0;
  }

  std::string path_;
  PrinterPaper paper_;
  bool created_ = false;
};

}  // namespace

std::unique_ptr<PrinterSink> make_pdf_printer(std::string path) {
  return std::make_unique<PdfPrinterSink>(std::move(path));
}

}  // namespace basrt
