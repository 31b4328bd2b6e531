// The PDF printer: the paper model, the document as incremental updates, and the file that
// takes them.
#include "common/devices/pdf_printer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "common/devices/file_io.h"

namespace basrt {

// --- the paper ----------------------------------------------------------------------------------

std::vector<PrintedLine> PrinterPaper::feed(std::string_view bytes) {
  std::vector<PrintedLine> changed;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (escape_) {
      // ESC and the command byte after it (ESC @, the reset) leave no mark; nothing we print
      // needs the other commands, which are passed over the same way.
      escape_ = false;
      continue;
    }
    switch (byte) {
      case 27:
        escape_ = true;
        break;
      case '\r':
        column_ = 0;
        break;
      case '\n':
        line_feed();
        break;
      case 12:
        form_feed();
        break;
      default:
        if (byte >= 32 && byte <= 126)
          put(c, changed);
        else if (byte >= 128)
          put(' ', changed);  // a character Courier cannot show still takes its place
        break;
    }
  }
  return changed;
}

void PrinterPaper::put(char c, std::vector<PrintedLine>& changed) {
  if (column_ >= kPageColumns) line_feed();
  const auto at = static_cast<size_t>(column_++);
  if (c == ' ') return;  // a blank leaves no mark, on its own or over one
  std::string& text = lines_[static_cast<size_t>(line_)];
  if (text.size() <= at) text.resize(at + 1, ' ');
  // Printing over a mark keeps the last one struck.
  text[at] = c;
  if (changed.empty() || changed.back().page != page_ || changed.back().line != line_) {
    changed.push_back({page_, line_, text});
  } else {
    changed.back().text = text;
  }
}

void PrinterPaper::line_feed() {
  column_ = 0;
  if (++line_ >= kPageLines) form_feed();
}

void PrinterPaper::form_feed() {
  column_ = 0;
  line_ = 0;
  ++page_;
  for (auto& line : lines_) line.clear();
}

// --- the sheet ----------------------------------------------------------------------------------

namespace {

// Courier's glyph box as a share of the font size (its ascender, descender and the overhang of
// the widest glyphs), so that the ink, not only the character cells, keeps the margins.
constexpr double kInkAbove = 0.805;
constexpr double kInkBelow = 0.25;

// 80 columns and 66 lines in the middle of the sheet. The font and the line pitch are the
// largest that leave half an inch of paper on every side of the ink (a real printer cannot
// reach the outer 0.25 in or so).
PageLayout centred(double width, double height, double font_size, double line_pitch) {
  PageLayout l;
  l.width = width;
  l.height = height;
  l.font_size = font_size;
  l.line_pitch = line_pitch;
  l.left = (width - kPageColumns * l.column_pitch()) / 2;
  const double ink_height = (kPageLines - 1) * line_pitch + (kInkAbove + kInkBelow) * font_size;
  l.first_baseline = height - (height - ink_height) / 2 - kInkAbove * font_size;
  return l;
}

}  // namespace

PageLayout page_layout(Paper paper) {
  // A4 is 210 x 297 mm; Letter 8.5 x 11 in.
  if (paper == Paper::a4) return centred(595.28, 841.89, 10.8, 11.6);
  return centred(612, 792, 10.8, 10.9);
}

// --- the document -------------------------------------------------------------------------------

namespace {

// Children per page-tree node: small enough that the nodes rewritten for a new page stay short,
// large enough that the tree stays shallow (four levels hold 4,096 pages).
constexpr size_t kFanOut = 8;

constexpr int kCatalog = 1;
constexpr int kInfo = 2;
constexpr int kFont = 3;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string ref(int object) {
  return std::to_string(object) + " 0 R";
}

std::string refs(const std::vector<int>& objects) {
  std::string out = "[";
  for (size_t i = 0; i < objects.size(); ++i) out += (i ? " " : "") + ref(objects[i]);
  return out + "]";
}

std::string stream(const std::string& data) {
  return "<</Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

// A string operand: parentheses and backslashes are the only bytes of 32..126 to escape.
std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (const char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace

// The objects of one update, each once however often it changed, then the cross-reference
// section for them and the trailer that links it to the one before.
class PdfDocument::Update {
 public:
  void put(int object, std::string body) { objects_[object] = std::move(body); }

  // Updates `last_xref` to the section this update adds.
  std::string finish(std::uint64_t at, std::uint64_t& last_xref, int size) const {
    std::string out = at == 0 ? "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n" : "";
    std::map<int, std::uint64_t> offsets;
    for (const auto& [object, body] : objects_) {
      offsets[object] = at + out.size();
      out += std::to_string(object) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::uint64_t xref = at + out.size();
    out += "xref\n";
    // Every section starts with the head of the free list: readers that take a section not
    // starting at 0 for a table numbered wrongly (pypdf) then find nothing to correct.
    offsets[0] = 0;
    for (auto run = offsets.begin(); run != offsets.end();) {
      auto end = run;
      int next = run->first;
      while (end != offsets.end() && end->first == next) ++end, ++next;
      out += std::to_string(run->first) + " " + std::to_string(next - run->first) + "\n";
      for (; run != end; ++run) {
        char entry[24];
        if (run->first == 0)
          std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
        else
          std::snprintf(entry,
                        sizeof entry,
                        "%010llu 00000 n \n",
                        static_cast<unsigned long long>(run->second));
        out += entry;
      }
    }
    out += "trailer\n<</Size " + std::to_string(size) + "/Root " + ref(kCatalog) + "/Info " +
           ref(kInfo) + (last_xref ? "/Prev " + std::to_string(last_xref) : "") + ">>\n";
    last_xref = xref;
    return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }

 private:
  std::map<int, std::string> objects_;
};

PdfDocument::PdfDocument(PageLayout layout) : layout_(layout) {}

std::string PdfDocument::append(const std::vector<PrintedLine>& lines, std::uint64_t at) {
  Update update;
  if (spine_.empty()) start(update);
  if (pages_ == 0) add_page(update);
  for (const auto& line : lines) {
    while (line.page >= pages_) add_page(update);
    const double baseline = layout_.first_baseline - line.line * layout_.line_pitch;
    update.put(line_objects_[static_cast<size_t>(line.line)],
               stream("BT /F1 " + number(layout_.font_size) + " Tf " + number(layout_.left) + " " +
                      number(baseline) + " Td " + pdf_string(line.text) + " Tj ET"));
  }
  if (catalog_changed_) {
    update.put(kCatalog, "<</Type/Catalog/Pages " + ref(spine_.back().object) + ">>");
    catalog_changed_ = false;
  }
  return update.finish(at, last_xref_, next_object_);
}

void PdfDocument::start(Update& update) {
  next_object_ = kFont + 1;
  update.put(kInfo, "<</Creator(basrt printer)/Producer(basrt)>>");
  update.put(kFont, "<</Type/Font/Subtype/Type1/BaseFont/Courier/Encoding/WinAnsiEncoding>>");
  spine_.push_back({allocate(), {}, 0});
  catalog_changed_ = true;
}

// A blank sheet at the end: 66 empty line streams, so that a printed line replaces one of them
// and leaves the page itself alone, and the nodes above it with their new counts.
void PdfDocument::add_page(Update& update) {
  make_room(update, 0);
  const int page = allocate();
  line_objects_.clear();
  for (int i = 0; i < kPageLines; ++i) {
    line_objects_.push_back(allocate());
    update.put(line_objects_.back(), stream(""));
  }
  update.put(page,
             "<</Type/Page/Parent " + ref(spine_[0].object) + "/MediaBox[0 0 " +
                 number(layout_.width) + " " + number(layout_.height) + "]/Resources<</Font<</F1 " +
                 ref(kFont) + ">>>>/Contents" + refs(line_objects_) + ">>");
  spine_[0].kids.push_back(page);
  for (auto& node : spine_) ++node.count;
  for (size_t level = 0; level < spine_.size(); ++level) put_node(update, level);
  ++pages_;
}

// A full node at `level` is finished; a new one beside it takes the next child, under a new
// root when the old root was full.
void PdfDocument::make_room(Update& update, size_t level) {
  if (spine_[level].kids.size() < kFanOut) return;
  if (level + 1 == spine_.size()) {
    spine_.push_back({allocate(), {spine_[level].object}, spine_[level].count});
    catalog_changed_ = true;
    put_node(update, level);  // the old root, now with its parent
  }
  make_room(update, level + 1);
  spine_[level] = {allocate(), {}, 0};
  spine_[level + 1].kids.push_back(spine_[level].object);
}

void PdfDocument::put_node(Update& update, size_t level) const {
  const TreeNode& node = spine_[level];
  const std::string parent =
      level + 1 < spine_.size() ? "/Parent " + ref(spine_[level + 1].object) : "";
  update.put(node.object,
             "<</Type/Pages/Kids" + refs(node.kids) + "/Count " + std::to_string(node.count) +
                 parent + ">>");
}

bool is_pdf_path(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view tail = path.substr(path.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return tail[0] == '.' && lower(tail[1]) == 'p' && lower(tail[2]) == 'd' && lower(tail[3]) == 'f';
}

// --- the file -----------------------------------------------------------------------------------

namespace {

// Adds the lines that changed since to those still waiting, a line that changed again once.
void merge(std::vector<PrintedLine>& waiting, std::vector<PrintedLine> changed) {
  for (auto& line : changed) {
    if (!waiting.empty() && waiting.back().page == line.page && waiting.back().line == line.line) {
      waiting.back() = std::move(line);
    } else {
      waiting.push_back(std::move(line));
    }
  }
}

// 0, or the errno of the write that failed.
int write_at(int fd, const std::string& bytes, std::uint64_t at) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n == 0)
      return EIO;
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

class PdfPrinterSink : public PrinterSink {
 public:
  PdfPrinterSink(std::string path, Paper paper)
      : path_(std::move(path)), document_(page_layout(paper)) {}
  ~PdfPrinterSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PdfPrinterSink(const PdfPrinterSink&) = delete;
  PdfPrinterSink& operator=(const PdfPrinterSink&) = delete;

  // The update is built on a copy of the document, kept only once it is in the file; lines
  // that did not get there wait for the next write.
  int write(std::string_view bytes) override {
    if (bytes.empty()) return 0;
    merge(waiting_, paper_.feed(bytes));
    // Bytes that leave no mark (a blank line, a reset) change no page: no update, as an update
    // without objects would be a cross-reference section without entries.
    if (fd_ >= 0 && waiting_.empty()) return 0;
    PdfDocument next = document_;
    const std::string update = next.append(waiting_, size_);
    if (const int error = fd_ < 0 ? create(update) : add(update)) return error;
    document_ = std::move(next);
    size_ += update.size();
    waiting_.clear();
    return 0;
  }

 private:
  // The first update is a whole document, written as a file whole that never replaces one: the
  // name never shows less, and a file that took the name meanwhile stays as it is.
  int create(const std::string& document) {
    const int err = write_file_whole(path_, document, IfExists::kKeep, &fd_);
    return err == 0 ? 0 : fault_of(err);
  }

  // An update that does not get into the file whole is taken out again, so that the file ends
  // with the last complete trailer.
  int add(const std::string& update) {
    const int err = write_at(fd_, update, size_);
    if (err == 0) return 0;
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) return fault_of(errno);
    return fault_of(err);
  }

  int fault_of(int err) { return fault(printer_error_for(err), path_ + ": " + std::strerror(err)); }

  std::string path_;
  PrinterPaper paper_;
  PdfDocument document_;
  std::vector<PrintedLine> waiting_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<PrinterSink> make_pdf_printer(std::string path, Paper paper) {
  return std::make_unique<PdfPrinterSink>(std::move(path), paper);
}

}  // namespace basrt
