// The one list of exit statuses, as --help of each program, the README and both manual pages
// show it: every place has exactly the rows of the table, in its order and in its words.
#include "common/app/exit_status.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/ecosystem/support.h"

namespace {

using Rows = std::vector<std::pair<int, std::string>>;

Rows table_rows() {
  Rows rows;
  for (const auto& row : basrt::kExitStatuses)
    rows.emplace_back(row.status, std::string(row.meaning));
  return rows;
}

// "  130  interrupted ..." lines after "Exit status:" up to the next empty line.
Rows help_rows(const std::string& help) {
  Rows rows;
  std::istringstream in(help.substr(help.find("Exit status:\n") + 13));
  std::string line;
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream fields(line);
    int status = -1;
    fields >> status >> std::ws;
    std::string meaning;
    std::getline(fields, meaning);
    rows.emplace_back(status, meaning);
  }
  return rows;
}

// The rows "| 130 | interrupted ... |" of the table headed "| status | meaning |".
Rows readme_rows(const std::string& readme) {
  Rows rows;
  const auto lines = eco::split_lines(readme);
  size_t i = 0;
  while (i < lines.size() && lines[i] != "| status | meaning |") ++i;
  for (i += 2; i < lines.size() && lines[i].rfind("| ", 0) == 0; ++i) {
    const std::string& l = lines[i];
    const size_t bar = l.find(" | ", 2);
    if (bar == std::string::npos || l.size() < bar + 5) break;
    rows.emplace_back(std::stoi(l.substr(2, bar - 2)), l.substr(bar + 3, l.size() - bar - 5));
  }
  return rows;
}

std::string unescape_roff(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  return text;
}

// The tagged paragraphs ".TP / .B 130 / text..." of the EXIT STATUS section, the text joined.
Rows manual_rows(const std::string& page) {
  Rows rows;
  const auto lines = eco::split_lines(page);
  size_t i = 0;
  while (i < lines.size() && lines[i] != ".SH EXIT STATUS") ++i;
  for (++i; i + 1 < lines.size() && lines[i] == ".TP" && lines[i + 1].rfind(".B ", 0) == 0;) {
    const int status = std::stoi(lines[i + 1].substr(3));
    std::string meaning;
    for (i += 2; i < lines.size() && lines[i][0] != '.'; ++i) {
      meaning += (meaning.empty() ? "" : " ") + unescape_roff(lines[i]);
    }
    rows.emplace_back(status, meaning);
  }
  return rows;
}

TEST(ExitStatuses, HelpReadmeAndManualPagesListTheTable) {
  const Rows table = table_rows();
  ASSERT_FALSE(table.empty());
  for (const std::string& program : {eco::kRangecalc, eco::kZdesign}) {
    const auto help = subprocess::run({program, "--help"}, "");
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help_rows(help.out), table) << program << " --help:\n" << help.out;
  }
  EXPECT_EQ(readme_rows(subprocess::read_file(eco::kSourceDir + "/README.md")), table)
      << "README.md";
  for (const std::string page : {"rangecalc.1", "zdesign.1"}) {
    EXPECT_EQ(manual_rows(subprocess::read_file(eco::kSourceDir + "/docs/" + page)), table) << page;
  }
}

TEST(ExitStatuses, TheTableIsInOrderAndEachMeaningFitsALineOfHelp) {
  int last = -1;
  for (const auto& row : basrt::kExitStatuses) {
    EXPECT_GT(row.status, last) << row.meaning;
    EXPECT_LE(row.meaning.size(), 66u) << row.meaning;
    EXPECT_FALSE(row.meaning.empty()) << row.status;
    last = row.status;
  }
}

}  // namespace
