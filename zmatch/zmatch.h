// zmatch, the matching solver as a command: a load (typed or measured), the design frequencies
// and the band, then every network of zdesign's sections that matches it, ranked, as a table or
// JSON, and the keys that make zdesign build the chosen one.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/app/command_line.h"
#include "rf/match.h"

namespace zmatch {

// The values of zmatch's options as given.
struct Options {
  std::optional<std::string> load;      // --load FILE
  std::optional<std::string> z;         // --z R,X
  std::optional<std::string> at;        // --at MHZ[,MHZ...]
  std::optional<std::string> band;      // --band F1:F2
  std::optional<std::string> z0;        // --z0 OHMS
  std::optional<std::string> topology;  // --topology l,pi,t,stub,qw,l2
  std::optional<std::string> q;         // --q Q
  std::optional<std::string> values;    // --values exact|E12|E24|E48|E96
  std::optional<std::string> keys;      // --keys OUT.keys
  std::optional<std::string> pick;      // --pick N
  bool json = false;
  bool help = false;
  bool version = false;
};

// zmatch's options, each declared once and bound to its field of `o`.
std::vector<basrt::BoundOption> bind_options(Options& o);

// What the options ask for, checked and read: the problem for the solver, and what the table and
// the keys need besides.
struct Request {
  rf::match::Problem problem;
  std::optional<std::string> load_file;  // the --load file as named
  std::optional<std::pair<double, double>> band_mhz;
  std::optional<std::string> keys_path;
  int pick = 1;
  bool json = false;
  std::vector<std::string> notes;  // for standard error: frequencies chosen, points left out
};

// Reads and checks `o`: the load file or --z, the frequencies, the band and the rest. nullopt
// after `why` is set, for a refusal at start (status 2).
std::optional<Request> read_request(const Options& o, std::string& why);

// The ranked table for standard output.
std::string table_text(const Request& r, const rf::match::Answer& a);

// The same as a JSON array: one object a solution, best first, then one object for each topology
// without a solution ("rank": null, "no_solution": why).
std::string json_text(const Request& r, const rf::match::Answer& a);

// The keys that make `zdesign --keys` answer the start-up questions in text mode, the
// characteristic impedance and (for a typed load) the load entry, then add and keep each section
// of `s`, and stop at the section menu; one key line a line.
std::string keys_text(const Request& r, const rf::match::Solution& s);

// The whole command: parses argv, solves, writes standard output, the keys file and the messages;
// returns the exit status.
int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace zmatch
