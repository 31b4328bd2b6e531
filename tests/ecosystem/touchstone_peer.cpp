/*
 * Runs the Python peer on Touchstone files and sorts the impedances it prints by file, and picks
 * the final table out of a recorded session, so that a test can hold one against the other.
 */
#include "tests/ecosystem/touchstone_peer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/ecosystem/support.h"

namespace eco {

namespace {

const std::string kPython = "/usr/bin/python3";  // Debian's, of which scikit-rf is a module
const std::string kPeer = kSourceDir + "/tests/ecosystem/skrf_peer.py";

}  // namespace

std::map<std::string, std::vector<Point>> peer_read(const std::vector<std::string>& files,
                                                    const std::string& dir) {
  std::vector<std::string> argv{kPython, kPeer};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto r = subprocess::run(argv, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::vector<Point>> read;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string tag, file;
    double f = 0, re = 0, im = 0;
    // Lines with another tag or an unreadable field are passed over; a file without any point is
    // missing from the map.
    if (in >> tag >> file >> f >> re >> im && tag == "Z") read[file].push_back({f, {re, im}});
  }
  return read;
}

std::vector<std::vector<double>> last_table(const std::string& rec) {
  std::vector<std::vector<double>> table;
  for (const auto& name : list_dir(rec)) {
    const auto rows = split_lines(subprocess::read_file(rec + "/" + name));
    // Eight rows make sure of the heading at index 5 and a first data row at 7.
    if (rows.size() < 8 || rows[5].find("FREQ (MHZ)") == std::string::npos) continue;
    if (rows[0].rfind("ADD ", 0) != 0) continue;  // a section's table, not the load review
    // The names come sorted, so each later table replaces the one before it.
    table.clear();
    for (size_t r = 7; r < rows.size(); ++r) {
      std::istringstream in(rows[r]);
      double f = 0, re = 0, im = 0;
      // The first row that does not start with three numbers ends the table.
      if (!(in >> f >> re >> im)) break;
      table.push_back({f, re, im});
    }
  }
  return table;
}

}  // namespace eco
