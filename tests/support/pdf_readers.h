// PDF files as strict readers see them: qpdf --check, mupdf (mutool info) and pypdf in strict mode,
// run by tests/support/pdf_readers.py. Used by every test that reads back what the PDF printer
// wrote.
#pragma once

#include <string>

namespace pdf_readers {

// Which earlier documents of the file are checked besides the whole one: none, the document after
// every update, or a sample (the first 30 updates and those where the page tree grows).
enum class Cuts { kNone, kEvery, kSample };

// "" when all three readers open the PDF at `path` (and the chosen earlier documents) without a
// warning and count the same pages, `pages` of them in the whole file when it is not negative;
// else what they said.
std::string complaints(const std::string& path, Cuts cuts = Cuts::kNone, int pages = -1);

}  // namespace pdf_readers
