/*
 * Replays a case's typed keys through a program and compares what comes out with a folder of
 * expected files. check() has options_of() turn the options file into values, sending each output
 * file to a temporary directory, then sets the program up, runs the session and passes the result
 * to check_run(). That goes through the expected folder and picks a comparison by each file's
 * name. The comparisons return text, empty on agreement, and check_run() joins it into one report.
 * options_of() must come before check_run(), since it fills the map that tells output files from
 * the rest.
 */
#include "tests/support/cases.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/devices/screen_text.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"

namespace cases {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR and control bytes as they are, so comparisons are byte for byte. A file
// that cannot be opened reads as empty text, so callers that care test for existence first.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// getline drops the LF but keeps a CR. "a\nb" and "a\nb\n" both give two lines, so a missing final
// LF cannot be seen in the result.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string visible(const std::string& line) {
  std::string out;
  for (const char c : line) {
    // Without the cast a byte from 0x80 up could be negative where char is signed, and would print
    // as FFFFFFC4 instead of C4.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// Compares one expected screen file, named as --record names it, with that wait of the run.
std::string check_screen(const session::Result& run, const std::string& file,
                         const std::string& expected) {
  // The names count waits from 1, the vector from 0: "000003-key.txt" is waits[2]. check_run() has
  // already made sure of the six digits, without which stoi could throw.
  const int index = std::stoi(file.substr(0, 6)) - 1;
  const bool key = file.find("-key.txt") != std::string::npos;
  if (index < 0 || index >= static_cast<int>(run.waits.size())) {
    return file + ": the run waited only " + std::to_string(run.waits.size()) + " times\n";
  }
  const session::Wait& w = run.waits[static_cast<size_t>(index)];
  if ((w.kind == basrt::WaitKind::kKey) != key) {
    return file + ": that wait was a " + (key ? "line input" : "key wait") + "\n";
  }
  if (w.text == expected) return "";
  return file + " differs:\n" + line_diff(expected, w.text);
}

// The bitmap at one wait against its expected PBM: the count of pixels that differ and the first.
std::string check_bitmap(const session::Result& run, const std::string& file,
                         const std::string& expected) {
  const int index = std::stoi(file.substr(0, 6)) - 1;
  if (index < 0 || index >= static_cast<int>(run.waits.size())) {
    return file + ": the run waited only " + std::to_string(run.waits.size()) + " times\n";
  }
  const std::string actual = basrt::screen_pbm(run.waits[static_cast<size_t>(index)].machine);
  if (actual == expected) return "";
  // Equal sizes let the loop below index both texts with one counter.
  if (actual.size() != expected.size()) return file + " differs in its size\n";
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      // The XOR leaves a 1 for each differing pixel. PBM keeps the leftmost pixel of a byte in its
      // highest bit, so bit 7 is offset 0 and bit 0 is offset 7.
      if (((actual[i] ^ expected[i]) >> bit & 1) && differing++ == 0) first = i * 8 + 7 - bit;
    }
  }
  // The header is 11 bytes, 88 bits, and 640 pixels fill 80 whole bytes with no padding, so plain
  // division finds the place: bit 1371 is pixel 1283, which is x 3, y 2.
  const size_t header = std::string("P4\n640 200\n").size() * 8;
  return file + " differs in " + std::to_string(differing) + " pixels, the first at " +
         std::to_string((first - header) % 640) + "," + std::to_string((first - header) / 640) +
         "\n";
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A data line of an expected Touchstone file against the written one: the frequency as written,
// each number to within 2e-6 (the program computes in single precision, the expected file does
// not).
bool same_data(const std::string& expected, const std::string& actual) {
  const auto e = words_of(expected);
  const auto a = words_of(actual);
  if (e.size() != a.size() || e.empty() || e[0] != a[0]) return false;
  for (size_t i = 1; i < e.size(); ++i) {
    // Written as a negated <= so that a NaN on either side counts as a difference. 0.333333
    // against 0.333334 passes, against 0.333336 it fails.
    if (!(std::fabs(std::stod(e[i]) - std::stod(a[i])) <= 2e-6)) return false;
  }
  return true;
}

// A Touchstone file written by an option, against its expected form: comments and the option line
// exactly, but for the time after "! WRITTEN"; the data to the digits above.
std::string check_touchstone(const std::string& file, const std::string& expected,
                             const std::string& actual) {
  const auto e = split_lines(expected);
  const auto a = split_lines(actual);
  bool same = e.size() == a.size();
  // Files of unequal length skip the loop, which keeps a[i] in range; the first mismatch ends it.
  for (size_t i = 0; same && i < e.size(); ++i) {
    // This has to come before the general "!" case, which would compare the time as well.
    if (e[i].rfind("! WRITTEN ", 0) == 0) {
      same = a[i].rfind("! WRITTEN ", 0) == 0;
    } else if (e[i].rfind("!", 0) == 0 || e[i].rfind("#", 0) == 0) {
      same = e[i] == a[i];
    } else {
      same = same_data(e[i], a[i]);
    }
  }
  return same ? "" : file + " differs:\n" + line_diff(expected, actual);
}

bool is_touchstone(const std::string& file) {
  const auto dot = file.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
  return ext == ".s1p" || ext == ".s2p";
}

// The options of NAME.args, an output's value turned into its file in `out_dir` (and named in
// `outputs`), a path with "/" taken from the cases folder.
basrt::ProgramOptionValues options_of(const Case& c, const std::string& out_dir,
                                      std::map<std::string, std::string>& outputs) {
  basrt::ProgramOptionValues values;
  if (c.args_path.empty()) return values;
  const fs::path cases_dir = fs::path(c.keys_path).parent_path();
  for (const auto& line : split_lines(read_file(c.args_path))) {
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    // An empty value must be ruled out first: joined to the folder it names the folder itself,
    // which exists, and an option without a value would become an output.
    if (!value.empty() && fs::exists(fs::path(c.expected_dir) / value)) {
      outputs[value] = out_dir + "/" + value;
      value = outputs[value];
    } else if (value.find('/') != std::string::npos) {
      // "../../../examples/a.s1p" from tests/p/cases becomes examples/a.s1p, by text alone without
      // looking at the disk.
      value = (cases_dir / value).lexically_normal().string();
    }
    values[name] = value;
  }
  return values;
}

std::string check_run(const session::Result& run, const Case& c,
                      const std::map<std::string, std::string>& outputs) {
  std::string report;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(c.expected_dir)) files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report stable and puts the zero-padded waits
  // in order.
  std::sort(files.begin(), files.end());
  int expected_status = 0;
  for (const fs::path& path : files) {
    const std::string file = path.filename().string();
    const std::string expected = read_file(path);
    const bool numbered = file.size() > 6 && std::all_of(file.begin(), file.begin() + 6, ::isdigit);
    // Outputs are looked up first, so a file that an option writes is compared as such even if its
    // name would fit a later branch.
    if (const auto out = outputs.find(file); out != outputs.end()) {
      if (!fs::exists(out->second)) {
        report += file + ": the run did not write it\n";
      } else if (is_touchstone(file)) {
        report += check_touchstone(file, expected, read_file(out->second));
      } else if (read_file(out->second) != expected) {
        report += file + " differs\n";
      }
    } else if (file == "status") {
      expected_status = std::stoi(expected);
    } else if (file == "printer.prn") {
      if (run.printer != expected)
        report += "printer.prn differs:\n" + line_diff(expected, run.printer);
    } else if (file == "final.txt") {
      if (run.final_text != expected)
        report += "final.txt differs:\n" + line_diff(expected, run.final_text);
    } else if (numbered && path.extension() == ".pbm") {
      report += check_bitmap(run, file, expected);
    } else if (numbered) {
      report += check_screen(run, file, expected);
    } else {
      // An unknown name is reported, so a misspelt expected file cannot pass unnoticed.
      report += file + ": not a file a case may hold\n";
    }
  }
  // Checked after the loop, when a "status" file has had its chance to replace the 0.
  if (run.status != expected_status) {
    report += "exit status " + std::to_string(run.status) + ", expected " +
              std::to_string(expected_status) + "; standard error: " + run.errors + "\n";
  }
  return report;
}

}  // namespace

// The expected folder is not checked here; check() reports it when it is missing.
std::vector<Case> list(const std::string& dir) {
  std::vector<Case> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".keys") continue;
    const fs::path folder = entry.path().parent_path() / entry.path().stem();
    fs::path args = entry.path();
    args.replace_extension(".args");
    found.push_back(Case{entry.path().stem().string(),
                         entry.path().string(),
                         folder.string(),
                         fs::exists(args) ? args.string() : ""});
  }
  std::sort(
      found.begin(), found.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
  return found;
}

// Names that differ only in punctuation, such as "a-b" and "a_b", give the same test name.
std::string test_name(const Case& c) {
  std::string name = c.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

std::string check(const SetupByName& setup, const Case& c) {
  // Iterating a missing folder in check_run() would throw, so it is reported here instead.
  if (!fs::is_directory(c.expected_dir)) return c.expected_dir + ": no folder of expected files\n";
  const std::string out_dir = subprocess::make_temp_dir();
  std::map<std::string, std::string> outputs;
  const basrt::ProgramOptionValues values = options_of(c, out_dir, outputs);
  std::ostringstream refusal;
  const std::optional<basrt::ProgramBody> body = setup(values, refusal);
  if (!body) return "the options of " + c.args_path + " were refused: " + refusal.str();
  return check_run(session::run(*body, read_file(c.keys_path)), c, outputs);
}

// GoogleTest finds this by argument-dependent lookup and shows the keys path for a case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.keys_path;
}

std::string line_diff(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> a = split_lines(expected);
  const std::vector<std::string> b = split_lines(actual);
  // Longest common subsequence of lines, then a walk that prints the edit.
  std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  // Filled from the ends back: lcs[i][j] is the longest match of a from i and b from j, and the
  // extra row and column of zeros stand for the empty tails.
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  std::ostringstream out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      out << "  " << i + 1 << "\t " << visible(a[i]) << "\n";
      ++i;
      ++j;
    } else if (i < a.size() && (j == b.size() || lcs[i + 1][j] >= lcs[i][j + 1])) {
      out << "- " << i + 1 << "\t " << visible(a[i]) << "\n";
      ++i;
    } else {
      out << "+ " << j + 1 << "\t " << visible(b[j]) << "\n";
      ++j;
    }
  }
  // Equal lines with unequal sizes mean that just one text ends in LF, which the walk above cannot
  // show.
  if (expected.size() != actual.size() && a == b) out << "(the texts differ in their line ends)\n";
  return out.str();
}

}  // namespace cases
