// A test driver of the matching solver: a load (typed or from a Touchstone file), the design
// frequencies and the options of zmatch, and the answer as JSON on standard output, with every
// section's values as stored and the time the solve took. The Python peers of the tests read it.
//
//   match_driver (--z R,X | --load FILE) --at F[,F...] [--band F1:F2] [--z0 OHMS]
//                [--topology l,pi,...] [--q Q] [--values E24]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "rf/load_file.h"
#include "rf/match.h"
#include "rf/match_network.h"
#include "rf/match_tune.h"

namespace {

using rf::match::LoadAt;
using rf::match::Problem;

// Empty parts in the middle are kept, but one after a final separator is not: "a,,b" gives three
// parts, "a," gives one. Empty text gives no parts at all, which the .at() calls in run() turn
// into an exception.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  return parts;
}

// JSON has no infinity or NaN, so these become null. Nine significant digits are enough to recover
// any float exactly.
std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The values the band optimiser may move from this solution, and their ranges.
void print_free_values(const rf::match::Solution& s, double z0) {
  rf::match::Network n;
  // free_values works on network elements, so each kept section is converted in order. One element
  // per section means that the printed "section" index also points into the solution's "sections"
  // array.
  for (const rf::KeptSection& k : s.sections) n.push_back(rf::match::element_of(k));
  const std::vector<rf::match::FreeValue> free = rf::match::free_values(n, z0, s.exact_at_mhz);
  std::cout << ", \"free\": [";
  for (size_t i = 0; i < free.size(); ++i) {
    std::cout << (i ? ", " : "") << "{\"section\": " << free[i].element << ", \"what\": \""
              << (free[i].impedance ? "line_z0" : "value") << "\", \"low\": " << number(free[i].low)
              << ", \"high\": " << number(free[i].high) << "}";
  }
  std::cout << "]";
}

void print_solution(const rf::match::Solution& s, double z0) {
  std::cout << "{\"topology\": \"" << rf::match::topology_name(s.topology)
            << "\", \"exact_at_mhz\": " << number(s.exact_at_mhz)
            << ", \"tuned\": " << (s.tuned ? "true" : "false") << ", \"sections\": [";
  for (size_t i = 0; i < s.sections.size(); ++i) {
    const rf::KeptSection& k = s.sections[i];
    const rf::SectionValues& v = k.values;
    std::cout << (i ? ", " : "") << "{\"choice\": " << k.section->choice
              << ", \"cap_pf\": " << number(v.cap_pf) << ", \"ind_uh\": " << number(v.ind_uh)
              << ", \"line_z0\": " << number(v.line_z0)
              << ", \"vel_factor\": " << number(v.vel_factor)
              << ", \"length_in\": " << number(v.length_in) << ", \"stub_type\": \"" << v.stub_type
              << "\", \"text\": \"" << rf::describe(k) << "\"}";
  }
  std::cout << "], \"vswr\": [";
  for (size_t i = 0; i < s.vswr.size(); ++i) std::cout << (i ? ", " : "") << number(s.vswr[i]);
  // A solution without a band figure prints null here, so the key is present in every solution.
  std::cout << "], \"band_vswr\": " << (s.band_vswr ? number(*s.band_vswr) : "null")
            << ", \"loaded_q\": " << number(s.loaded_q);
  print_free_values(s, z0);
  std::cout << "}";
}

// Reads the options, builds the design and band points, solves, then prints. Nothing reaches
// standard output before solve() has returned, so a bad number or a refused problem leaves it
// empty.
int run(int argc, char** argv) {
  Problem p;
  std::string load_file, band;
  std::vector<double> at;
  std::string z_text;
  // Options come in name and value pairs; the bound keeps argv[i + 1] on a real argument.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--z") z_text = value;
    if (option == "--load") load_file = value;
    if (option == "--at") {
      for (const std::string& f : split(value, ',')) at.push_back(std::stod(f));
    }
    if (option == "--band") band = value;
    if (option == "--z0") p.z0 = std::stod(value);
    if (option == "--q") p.q = std::stod(value);
    if (option == "--values") p.values = *rf::match::series_of(value);
    if (option == "--topology") {
      for (const std::string& t : split(value, ','))
        p.topologies.push_back(*rf::match::topology_of(t));
    }
  }
  // Without --topology, every topology is tried.
  if (p.topologies.empty()) p.topologies = rf::match::all_topologies();
  if (!z_text.empty()) {
    const std::vector<std::string> rx = split(z_text, ',');
    const float r = std::stof(rx.at(0)), x = std::stof(rx.at(1));
    // A typed load has the same impedance at each frequency: "25,10" at 146,148 gives two design
    // points, both 25 + j10. This branch leaves p.band empty, even if --band was given.
    for (double f : at) p.design.push_back({static_cast<float>(f), {r, x}});
  } else {
    const rf::LoadChoice choice = rf::read_load_file(load_file, at, !band.empty());
    for (const rf::LoadPoint& l : choice.points)
      p.design.push_back({l.freq_mhz, {l.r_ohms, l.x_ohms}});
    if (!band.empty()) {
      const std::vector<std::string> ends = split(band, ':');
      const double low = std::stod(ends.at(0)), high = std::stod(ends.at(1));
      for (const rf::BandSample& s : choice.band) {
        // Both ends of the band are included: with 144:148, samples at 144 and 148 stay and one at
        // 143.9 is dropped. Samples marked open are left out as well.
        if (s.open || s.freq_mhz < low || s.freq_mhz > high) continue;
        p.band.push_back({s.freq_mhz, {s.load.r, s.load.x}});
      }
    }
  }
  // Only solve() is timed, so reading the load file and printing do not count. The steady clock
  // cannot jump when the system time is set.
  const auto start = std::chrono::steady_clock::now();
  const rf::match::Answer a = rf::match::solve(p);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Counts the band samples left after the filter above, not those in the file.
  std::cout << "{\"seconds\": " << number(seconds) << ", \"band_points\": " << p.band.size()
            << ",\n \"ranked\": [";
  for (size_t i = 0; i < a.ranked.size(); ++i) {
    // The separator goes before each entry but the first, since JSON allows no comma after the
    // last one.
    std::cout << (i ? ",\n  " : "\n  ");
    print_solution(a.ranked[i], p.z0);
  }
  std::cout << "],\n \"none\": [";
  // Topologies that gave no solution are listed with their reason, so a reader can tell them from
  // ones that were not asked for.
  for (size_t i = 0; i < a.none.size(); ++i) {
    std::cout << (i ? ", " : "") << "{\"topology\": \""
              << rf::match::topology_name(a.none[i].topology) << "\", \"why\": \"" << a.none[i].why
              << "\"}";
  }
  std::cout << "]}\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Exceptions from number parsing, .at() or the solver end here as a message on standard error
    // and status 2, which a calling script can tell from the 0 of a finished run.
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "match_driver: " << e.what() << "\n";
    return 2;
  }
}
