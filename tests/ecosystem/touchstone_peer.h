// scikit-rf as the peer that reads our Touchstone files (tests/ecosystem/skrf_peer.py), and the
// tables of a recorded zdesign session the files are held against.
#pragma once

#include <complex>
#include <map>
#include <string>
#include <vector>

namespace eco {

struct Point {
  double freq_hz;
  std::complex<double> z;
};

// What scikit-rf reads as port 1's impedance from each file ("A.s2p**B.s1p": A cascaded with
// B), by file, run in `dir`.
std::map<std::string, std::vector<Point>> peer_read(const std::vector<std::string>& files,
                                                    const std::string& dir);

// The last iteration table of a section among the screens recorded in `rec`: frequency,
// resistance, reactance per row.
std::vector<std::vector<double>> last_table(const std::string& rec);

}  // namespace eco
