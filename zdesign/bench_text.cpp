/*
 * Turns a design report into lines of text for a narrow pane. bench_lines passes one vector
 * through add_network, add_points and add_band, and each appends below what is already there, so
 * the order of the calls is the order on the screen. Text lines are trimmed by cut. The plot rows
 * come from braille_vswr, which places each frequency and VSWR as a dot in a grid and packs every
 * 2 by 4 block of dots into one character.
 */
#include "zdesign/bench_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zdesign/plots/plot_style.h"

namespace zdesign {

namespace {

using plots::db_text;
using plots::mhz_text;
using plots::vswr_text;

// Counts bytes, so it suits only ASCII lines, where a byte is a column.
std::string cut(std::string line) {
  if (line.size() > static_cast<size_t>(kBenchColumns)) line.resize(kBenchColumns);
  return line;
}

// A braille cell's character from its dots: bit (2 * row + column) of `dots` per dot,
// rows 0..3 from the top, columns 0..1.
std::string braille_char(unsigned dots) {
  // The braille numbering: dots 1-3 down the left, 4-6 down the right, 7 and 8 at the bottom.
  static constexpr unsigned kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  // U+2800 is the blank braille cell, and each raised dot adds its bit. The result always takes
  // three bytes in UTF-8: dots = 1 gives U+2801, written E2 A0 81.
  unsigned code = 0x2800;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 2; ++c) {
      if (dots & (1u << (2 * r + c))) code |= kBit[r][c];
    }
  }
  std::string out;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

void add_network(std::vector<std::string>& out, const rf::DesignReport& r) {
  out.push_back(cut(plots::network_line(r)));
  if (!r.kept.empty() || r.trial)
    out.push_back(r.trial ? "FROM THE LOAD, > ON TRIAL" : "FROM THE LOAD");
  for (const rf::KeptSection& k : r.kept) out.push_back(cut(" " + rf::describe(k)));
  if (r.trial && r.trial->section != nullptr) out.push_back(cut(">" + rf::describe(*r.trial)));
}

void add_points(std::vector<std::string>& out, const rf::DesignReport& r) {
  out.push_back("   MHZ   |G|   VSWR  RL DB  ML DB");
  for (const rf::DesignPoint& p : r.points) {
    char line[80];
    // The widths 8 + 5 + 6 + 6 + 6 and four blanks make exactly 35 columns. The caps keep a huge
    // or infinite value from widening its field.
    std::snprintf(line,
                  sizeof line,
                  "%8s %5.3f %6s %6s %6s",
                  mhz_text(p.freq_mhz).c_str(),
                  std::min(p.quality.gamma, 9.999),
                  vswr_text(std::min(p.quality.vswr, 999.0)).c_str(),
                  db_text(std::min(p.quality.return_loss_db, 999.0)).c_str(),
                  db_text(std::min(p.quality.mismatch_loss_db, 999.0)).c_str());
    out.push_back(cut(line));
  }
}

// The result is not trimmed here; the caller cuts it, so a long list loses its last ranges.
std::string ranges_line(const char* label, const std::vector<rf::FrequencyRange>& ranges) {
  std::string line = label;
  if (ranges.empty()) return line + " NONE";
  for (const rf::FrequencyRange& g : ranges) {
    line += " " + mhz_text(g.low_mhz) + "-" + mhz_text(g.high_mhz);
  }
  return line;
}

void add_band(std::vector<std::string>& out, const rf::DesignReport& r) {
  if (!r.band_quality || r.band_network.empty()) return;
  const rf::BandQuality& q = *r.band_quality;
  if (q.worst_vswr) {
    out.push_back(
        cut("WORST VSWR " + vswr_text(*q.worst_vswr) + " AT " + mhz_text(q.worst_at_mhz)));
  }
  out.push_back(cut(ranges_line("VSWR<=2:", q.within_2)));
  out.push_back(cut(ranges_line("VSWR<=1.5:", q.within_1_5)));
  std::vector<double> mhz, vswr;
  const double z0 = rf::quality_z0(r.z0);
  for (const rf::BandPoint& p : r.band_network) {
    mhz.push_back(p.freq_mhz);
    // NAN marks a frequency without an impedance, which braille_vswr then leaves out.
    vswr.push_back(p.z ? rf::quality_of(*p.z, z0).vswr : NAN);
  }
  out.push_back(cut("VSWR 1 TO 3, " + mhz_text(mhz.front()) + "-" + mhz_text(mhz.back()) + " MHZ"));
  // These rows bypass cut, because 35 braille characters are 105 bytes. The 3 passed as top must
  // agree with the heading above.
  for (const std::string& row : braille_vswr(mhz, vswr, 3, kBenchColumns, 4)) out.push_back(row);
}

}  // namespace

std::vector<std::string> braille_vswr(const std::vector<double>& mhz,
                                      const std::vector<double>& vswr, double top, int columns,
                                      int rows) {
  const int width = 2 * columns;
  const int height = 4 * rows;
  std::vector<unsigned> dots(static_cast<size_t>(columns * rows), 0);
  const auto [lo, hi] = std::minmax_element(mhz.begin(), mhz.end());
  const double low = mhz.empty() ? 0 : *lo;
  const double span = mhz.empty() ? 0 : *hi - low;
  for (size_t k = 0; k < mhz.size() && k < vswr.size(); ++k) {
    // Only NaN is skipped; an infinite VSWR goes on to the clamp and lands on the top row.
    if (!std::isfinite(vswr[k]) && !std::isinf(vswr[k])) continue;
    // With a single frequency the span is 0, and the dot goes to the middle instead of dividing by
    // zero.
    const int x =
        span > 0 ? static_cast<int>(std::lround((mhz[k] - low) / span * (width - 1))) : width / 2;
    const double v = std::clamp(vswr[k], 1.0, top);
    // Row 0 is the top, hence the subtraction. With 4 rows and top 3, VSWR 2 gives 7.5, rounded to
    // 8, so y = 7: the lowest dot of the second row. The division needs top above 1.
    const int y = height - 1 - static_cast<int>(std::lround((v - 1) / (top - 1) * (height - 1)));
    const size_t cell = static_cast<size_t>((y / 4) * columns + x / 2);
    dots[cell] |= 1u << (2 * (y % 4) + x % 2);
  }
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c)
      line += braille_char(dots[static_cast<size_t>(r * columns + c)]);
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> bench_lines(const rf::DesignReport& r) {
  std::vector<std::string> out;
  add_network(out, r);
  add_points(out, r);
  add_band(out, r);
  return out;
}

}  // namespace zdesign
