#include "tests/support/cases.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/session.h"

namespace cases {

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string visible(const std::string& line) {
  std::string out;
  for (const char c : line) {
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

}  // namespace

std::vector<Case> list(const std::string& dir) {
  std::vector<Case> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".keys") continue;
    const fs::path folder = entry.path().parent_path() / entry.path().stem();
    found.push_back(Case{entry.path().stem().string(), entry.path().string(), folder.string()});
  }
  std::sort(
      found.begin(), found.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
  return found;
}

std::string test_name(const Case& c) {
  std::string name = c.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

std::string check(const basrt::ProgramBody& body, const Case& c) {
  if (!fs::is_directory(c.expected_dir)) return c.expected_dir + ": no folder of expected files\n";
  const session::Result run = session::run(body, read_file(c.keys_path));
  std::string report;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(c.expected_dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int expected_status = 0;
  for (const fs::path& path : files) {
    const std::string file = path.filename().string();
    const std::string expected = read_file(path);
    if (file == "status") {
      expected_status = std::stoi(expected);
    } else if (file == "printer.prn") {
      if (run.printer != expected)
        report += "printer.prn differs:\n" + line_diff(expected, run.printer);
    } else if (file == "final.txt") {
      if (run.final_text != expected)
        report += "final.txt differs:\n" + line_diff(expected, run.final_text);
    } else if (file.size() > 6 && std::all_of(file.begin(), file.begin() + 6, ::isdigit)) {
      report += check_screen(run, file, expected);
    } else {
      report += file + ": not a file a case may hold\n";
    }
  }
  if (run.status != expected_status) {
    report += "exit status " + std::to_string(run.status) + ", expected " +
              std::to_string(expected_status) + "; standard error: " + run.errors + "\n";
  }
  return report;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.keys_path;
}

std::string line_diff(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> a = split_lines(expected);
  const std::vector<std::string> b = split_lines(actual);
  // Longest common subsequence of lines, then a walk that prints the edit.
  std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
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
  if (expected.size() != actual.size() && a == b) out << "(the texts differ in their line ends)\n";
  return out.str();
}

}  // namespace cases
