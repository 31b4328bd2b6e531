// A measured load for the design: the frequencies and impedances of a Touchstone file, chosen
// and turned into the answers a user would type at the load entry.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rf/band.h"

namespace rf {

// A refusal of the file or of the chosen frequencies; the message is complete (file name, line).
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One design frequency as the load entry stores it.
struct LoadPoint {
  float freq_mhz = 0;
  float r_ohms = 0;
  float x_ohms = 0;
};

struct LoadChoice {
  std::vector<LoadPoint> points;  // one to ten
  std::string note;               // for standard error when the program chose the frequencies
  std::vector<BandSample> band;   // every frequency of the file, when it was asked for
};

// Opens the file afresh each time it is called (the file may be read twice).
using StreamOpener = std::function<std::unique_ptr<std::istream>()>;

// Chooses the design frequencies from the file `name`: `at_mhz` when given (each within the
// file's range, the impedance interpolated linearly in the reflection coefficient between the
// neighbouring frequencies); else every frequency when there are at most ten; else ten spread
// evenly from the first frequency to the last. Throws LoadError.
// With `keep_band`, also every frequency of the file into `band`, in the file's order.
LoadChoice choose_loads(const StreamOpener& open, const std::string& name,
                        const std::vector<double>& at_mhz, bool keep_band = false);

// choose_loads on the file at `path`.
LoadChoice read_load_file(const std::string& path, const std::vector<double>& at_mhz,
                          bool keep_band = false);

// The frequencies of "--load-at F1,F2,..." in MHz, one to ten; nullopt after setting `why`.
std::optional<std::vector<double>> parse_frequency_list(const std::string& text, std::string& why);

// What a user types at the load entry for `points`: the count, then each frequency and "R,X".
std::vector<std::string> load_entry_lines(const std::vector<LoadPoint>& points);

}  // namespace rf
