/*
 * Turns command-line text into ranked matching networks. The options are parsed into an Options,
 * checked into a Request, solved by rf::match, and the Answer is written as a table or JSON; with
 * --keys, one chosen solution also becomes a file of key lines for zdesign. The helpers that read
 * options report a refusal by an empty or false result with the reason in why, which run_parsed
 * prints before ending with the usage status. Exceptions pass through to run, which turns them
 * into a message and a status. Load impedances and z0 are rounded to single precision on the way
 * in, so the solver works on the numbers that the keys will type.
 */
#include "zmatch/zmatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "common/app/app.h"
#include "common/app/kept_output.h"
#include "common/app/same_file.h"
#include "rf/load_file.h"
#include "rf/number_text.h"

namespace zmatch {

namespace {

using rf::match::Answer;
using rf::match::Problem;
using rf::match::Solution;

constexpr const char* kName = "zmatch";

// The statuses zmatch ends with; the others belong to the dialogs.
constexpr int kStatuses[] = {basrt::kExitOk,
                             basrt::kExitUsage,
                             basrt::kExitDeviceFault,
                             basrt::kExitOutOfMemory,
                             basrt::kExitInternal};

// The load file's messages name zdesign's --load-at, which is zmatch's --at.
std::string in_own_words(std::string why) {
  const std::string from = "--load-at";
  // The search resumes 4 characters on, just past the "--at" put in, so a message that names the
  // option twice has both places changed.
  for (size_t at = why.find(from); at != std::string::npos; at = why.find(from, at + 4)) {
    why.replace(at, from.size(), "--at");
  }
  return why;
}

// A number written whole: "50", "-12.5", "1e-06"; nullopt for anything else.
std::optional<double> whole_number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod skips leading blanks, so "30, -12.5" splits into two good numbers. It stops at the
  // first character it can't use: for "50x" end points at the x, short of the text's end, and the
  // number is refused. The isfinite test refuses "inf", "nan" and overflow such as "1e999".
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Returns one part more than there are separators and keeps empty parts: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. Callers can therefore test the number of parts to
// find missing or surplus fields.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(by); at != std::string::npos; at = text.find(by, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The load a user gives as "R,X" in ohms.
std::optional<std::complex<double>> typed_load(const std::string& text, std::string& why) {
  const auto parts = split(text, ',');
  std::optional<double> r, x;
  // With any other number of parts r and x stay empty, so "30" and "30,1,2" end in the same
  // refusal as a part that is not a number.
  if (parts.size() == 2) {
    r = whole_number(parts[0]);
    x = whole_number(parts[1]);
  }
  if (!r || !x) {
    why = "--z takes the load as R,X in ohms (30,-12.5), not '" + text + "'";
    return std::nullopt;
  }
  return std::complex<double>(*r, *x);
}

// The load as the dialog stores it: each part a single.
std::complex<double> as_stored(double r, double x) {
  // Narrowing to float and widening again drops the digits a single can't hold: 0.1 becomes about
  // 0.100000001. A resistance too small for a single, such as 1e-50, becomes 0 and is then refused
  // by check_resistance.
  return {static_cast<double>(static_cast<float>(r)), static_cast<double>(static_cast<float>(x))};
}

// Writes the sign apart from the magnitude, so that a reactance of -12.5 with 30 ohms reads "30 -
// j12.5 ohms" and not "+ j-12.5".
std::string ohms_text(std::complex<double> z) {
  char text[64];
  std::snprintf(text,
                sizeof text,
                "%.6g %c j%.6g ohms",
                z.real(),
                z.imag() < 0 ? '-' : '+',
                std::fabs(z.imag()));
  return text;
}

std::string vswr_text(double v) {
  // A value that is not finite is written as "inf", whatever the C library would print for it.
  // Below 100 there are four decimals (1.5 gives "1.5000"); from 100 on there are four significant
  // digits (250.26 gives "250.3"), which keeps the text within the table's columns.
  if (!std::isfinite(v)) return "inf";
  char text[32];
  std::snprintf(text, sizeof text, v < 100 ? "%.4f" : "%.4g", v);
  return text;
}

// Refuses a load that no passive network matches: only a resistance above 0 can be brought to
// z0 without loss.
bool check_resistance(const rf::match::LoadAt& load, std::string& why) {
  if (load.z.real() > 0) return true;
  why = "the load at " + rf::mhz_digits(load.freq_mhz) + " MHz is " + ohms_text(load.z) + ": " +
        (load.z.real() == 0 ? "a purely reactive load" : "a negative resistance") +
        " cannot be matched by a passive network";
  return false;
}

// Splits at the colon and needs exactly two numbers. Equal ends are refused, so 146:146 is no
// band, and so is a reversed pair such as 148:144.
std::optional<std::pair<double, double>> read_band(const std::string& text, std::string& why) {
  const auto parts = split(text, ':');
  std::optional<double> a, b;
  if (parts.size() == 2) {
    a = whole_number(parts[0]);
    b = whole_number(parts[1]);
  }
  if (!a || !b || *a <= 0 || *b <= *a) {
    why = "--band takes F1:F2 in MHz with 0 < F1 < F2, not '" + text + "'";
    return std::nullopt;
  }
  return std::make_pair(*a, *b);
}

std::optional<std::vector<rf::match::Topology>> read_topologies(const std::string& text,
                                                                std::string& why) {
  std::vector<rf::match::Topology> list;
  for (const std::string& name : split(text, ',')) {
    const auto t = rf::match::topology_of(name);
    if (!t) {
      why = "--topology takes names from l, pi, t, stub, qw, l2, not '" + name + "'";
      return std::nullopt;
    }
    // A repeated name is dropped and the first place kept: "l,pi,l" gives L and pi, so the solver
    // is not handed the same topology twice.
    if (std::find(list.begin(), list.end(), *t) == list.end()) list.push_back(*t);
  }
  return list;
}

// The design loads and the band from the file of --load.
bool read_file_loads(const std::string& path, const std::vector<double>& at_mhz, Request& r,
                     std::string& why) {
  rf::LoadChoice choice;
  try {
    // The last argument says whether band samples are wanted, so r.band_mhz must be set before
    // this function is called. Only LoadError becomes a refusal here; other exceptions go up to
    // run.
    choice = rf::read_load_file(path, at_mhz, r.band_mhz.has_value());
  } catch (const rf::LoadError& e) {
    why = in_own_words(e.what());
    return false;
  }
  for (const rf::LoadPoint& p : choice.points) {
    r.problem.design.push_back({p.freq_mhz, as_stored(p.r_ohms, p.x_ohms)});
  }
  if (!r.band_mhz) return true;
  size_t open = 0;
  for (const rf::BandSample& s : choice.band) {
    // Both ends of the band belong to it: with 144:148 the samples at 144 and 148 MHz are kept.
    if (s.freq_mhz < r.band_mhz->first || s.freq_mhz > r.band_mhz->second) continue;
    // An open sample has no finite impedance to give the solver. It is counted for the note and
    // kept out of the problem.
    if (s.open) {
      ++open;
      continue;
    }
    r.problem.band.push_back({s.freq_mhz, as_stored(s.load.r, s.load.x)});
  }
  if (open > 0) {
    r.notes.push_back(std::to_string(open) +
                      " point(s) of the band with no finite impedance in the file left out");
  }
  // The solver would have nothing to judge the band by, so an empty list is a refusal. It is also
  // empty if the samples inside the band were all open.
  if (r.problem.band.empty()) {
    why = "--band " + rf::mhz_digits(r.band_mhz->first) + ":" + rf::mhz_digits(r.band_mhz->second) +
          " holds no frequency of '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace

// The returned entries write into the fields of o when the command line is parsed, so o must
// outlive them and stay in place. The kInput and kOutput marks come back with the parsed files,
// where run_parsed uses them to compare the paths before anything is written.
std::vector<basrt::BoundOption> bind_options(Options& o) {
  using basrt::FileUse;
  using basrt::text_into;
  return {
      {{.name = "--load",
        .value = "FILE",
        .help = {"the load from the Touchstone file FILE (.s1p, or port 1 of",
                 "an .s2p), interpolated at the design frequencies"},
        .file = FileUse::kInput},
       text_into(o.load)},
      {{"--z", "R,X", {"the load typed in ohms, the same at every design frequency"}},
       text_into(o.z)},
      {{"--at", "MHZ[,MHZ...]", {"the design frequencies in MHz, one to ten (needed)"}},
       text_into(o.at)},
      {{"--band",
        "F1:F2",
        {"with --load, judge each solution by its worst VSWR over the",
         "file's frequencies from F1 to F2 MHz and tune its values there"}},
       text_into(o.band)},
      {{"--z0", "OHMS", {"the characteristic impedance to match to (default 50)"}},
       text_into(o.z0)},
      {{"--topology",
        "l,pi,t,stub,qw,l2",
        {"the kinds of network to solve (default all): L networks, pi and",
         "T of loaded Q --q, a line and a stub, a line and a quarter wave,",
         "two L networks through the geometric-mean resistance"}},
       text_into(o.topology)},
      {{"--q", "Q", {"the loaded Q of the pi and T (default the least plus one)"}}, text_into(o.q)},
      {{"--values",
        "exact|E12|E24|E48|E96",
        {"capacitors and inductors at any value (exact, the default) or",
         "each from that standard series, the VSWR of the values shown"}},
       text_into(o.values)},
      {{"--json", "", {"the ranked solutions as JSON (see zmatch(1))"}}, basrt::flag_into(o.json)},
      {{.name = "--keys",
        .value = "OUT.keys",
        .help = {"write the keys that make 'zdesign --keys OUT.keys' build",
                 "solution --pick N (with the same --load and --load-at)"},
        .file = FileUse::kOutput},
       text_into(o.keys)},
      {{"--pick", "N", {"with --keys, the rank of the solution to build (default 1)"}},
       text_into(o.pick)},
      {{"--help", "", {"show this help and exit"}, false, "-h"}, basrt::flag_into(o.help)},
      {{"--version", "", {"show the version and the licence and exit"}},
       basrt::flag_into(o.version)},
  };
}

// Checks run in a fixed order and stop at the first refusal, so why holds one reason. The band is
// read before the load file, because read_file_loads takes its range from the request, and the
// resistance check comes last, when the design loads are known from either source.
std::optional<Request> read_request(const Options& o, std::string& why) {
  Request r;
  r.json = o.json;
  // The two are equal when both options are given or neither is; the message then tells the two
  // cases apart by looking at o.load.
  if (o.load.has_value() == o.z.has_value()) {
    why = o.load ? "give the load once: --load FILE or --z R,X, not both"
                 : "no load: give --load FILE or --z R,X";
    return std::nullopt;
  }
  if (!o.at) {
    why = "no design frequency: give --at MHZ[,MHZ...]";
    return std::nullopt;
  }
  const auto at_mhz = rf::parse_frequency_list(*o.at, why);
  if (!at_mhz) {
    why = in_own_words(why);
    return std::nullopt;
  }
  if (o.z0) {
    const auto z0 = whole_number(*o.z0);
    // The value is tested again as a float because that is how it is stored: 1e-50 is above 0 as a
    // double but becomes 0 as a float, and an impedance of 0 must not reach the solver.
    if (!z0 || *z0 <= 0 || static_cast<float>(*z0) <= 0) {
      why = "--z0 takes a characteristic impedance above 0 ohms, not '" + *o.z0 + "'";
      return std::nullopt;
    }
    r.problem.z0 = static_cast<float>(*z0);
  }
  if (o.band) {
    if (!o.load) {
      why = "--band needs --load FILE: a typed load has no band";
      return std::nullopt;
    }
    r.band_mhz = read_band(*o.band, why);
    if (!r.band_mhz) return std::nullopt;
  }
  // The full list stands unless --topology is given, in which case it is replaced, not added to.
  r.problem.topologies = rf::match::all_topologies();
  if (o.topology) {
    const auto list = read_topologies(*o.topology, why);
    if (!list) return std::nullopt;
    r.problem.topologies = *list;
  }
  if (o.q) {
    const auto q = whole_number(*o.q);
    if (!q || *q <= 0) {
      why = "--q takes a loaded Q above 0, not '" + *o.q + "'";
      return std::nullopt;
    }
    r.problem.q = *q;
  }
  if (o.values) {
    const auto series = rf::match::series_of(*o.values);
    if (!series) {
      why = "--values takes exact, E12, E24, E48 or E96, not '" + *o.values + "'";
      return std::nullopt;
    }
    r.problem.values = *series;
  }
  if (o.pick) {
    const auto n = whole_number(*o.pick);
    if (!o.keys) {
      why = "--pick goes with --keys OUT.keys";
      return std::nullopt;
    }
    // The floor test refuses fractions such as 1.5. The upper limit keeps the conversion to int in
    // range; whether the rank exists is known only after solving, so solve_and_write checks that.
    if (!n || *n < 1 || *n != std::floor(*n) || *n > 1000000) {
      why = "--pick takes a rank from 1, not '" + *o.pick + "'";
      return std::nullopt;
    }
    r.pick = static_cast<int>(*n);
  }
  r.keys_path = o.keys;
  if (o.z) {
    const auto z = typed_load(*o.z, why);
    if (!z) return std::nullopt;
    // A typed load has no frequency of its own, so the one impedance is repeated: --z 25,-30 with
    // --at 7,14 makes two design loads of 25 - j30 ohms.
    for (double f : *at_mhz) {
      r.problem.design.push_back({static_cast<float>(f), as_stored(z->real(), z->imag())});
    }
  } else {
    r.load_file = o.load;
    if (!read_file_loads(*o.load, *at_mhz, r, why)) return std::nullopt;
  }
  // Tests the rounded loads, as the solver will see them. One unsuitable load refuses the whole
  // request, even if the others could be matched.
  for (const auto& load : r.problem.design) {
    if (!check_resistance(load, why)) return std::nullopt;
  }
  return r;
}

// Builds the heading and the rows separately, so their column widths must agree: 16 characters for
// rank and topology, 13 for the exact frequency, at least 12 for a VSWR column and 12 for the
// band. A change to one of them needs the same change in the other.
std::string table_text(const Request& r, const Answer& a) {
  std::ostringstream out;
  out << "Load";
  if (r.load_file) out << " from " << std::filesystem::path(*r.load_file).filename().string();
  out << ", matched to " << rf::mhz_digits(r.problem.z0) << " ohms:\n";
  for (const auto& d : r.problem.design) {
    out << "  " << rf::frequency_text(d.freq_mhz, true) << " MHz  " << ohms_text(d.z) << "\n";
  }
  if (r.band_mhz) {
    out << "Band: " << rf::mhz_digits(r.band_mhz->first) << " to "
        << rf::mhz_digits(r.band_mhz->second) << " MHz, " << r.problem.band.size()
        << " points of the file\n";
  }
  if (r.problem.values != rf::match::ValueSeries::kExact) {
    out << "Capacitors and inductors from the " << rf::match::series_name(r.problem.values)
        << " series\n";
  }
  out << "\nrank  topology  exact at     ";
  for (const auto& d : r.problem.design) {
    std::string head = "vswr " + rf::frequency_text(d.freq_mhz, true);
    // The column is the heading plus two blanks, but at least 12 wide: a heading of 9 characters
    // is padded to 12, one of 11 to 13.
    head.resize(std::max<size_t>(head.size() + 2, 12), ' ');
    out << head;
  }
  if (r.band_mhz) out << "band vswr   ";
  out << "loaded q\n";
  for (size_t i = 0; i < a.ranked.size(); ++i) {
    const Solution& s = a.ranked[i];
    char lead[64];
    // The std::string made for the topology name is a temporary that lives until snprintf returns,
    // so the pointer from c_str is valid for the call.
    std::snprintf(lead,
                  sizeof lead,
                  "%4zu  %-8s  ",
                  i + 1,
                  std::string(rf::match::topology_name(s.topology)).c_str());
    // A tuned solution is shown by that word in place of a frequency. The text is padded to 13 to
    // meet the heading, and a longer one still gets one blank after it.
    std::string at = s.tuned ? "tuned" : rf::frequency_text(s.exact_at_mhz, true) + " MHz";
    at.resize(std::max<size_t>(at.size() + 1, 13), ' ');
    out << lead << at;
    for (size_t k = 0; k < r.problem.design.size(); ++k) {
      // The heading is built again only for its length, so that the cell gets the width its column
      // was given above.
      std::string head = "vswr " + rf::frequency_text(r.problem.design[k].freq_mhz, true);
      // A solution with fewer figures than design frequencies gets blank cells, which keep the
      // later columns in place.
      std::string cell = k < s.vswr.size() ? vswr_text(s.vswr[k]) : "";
      cell.resize(std::max<size_t>(head.size() + 2, 12), ' ');
      out << cell;
    }
    if (r.band_mhz) {
      std::string cell = s.band_vswr ? vswr_text(*s.band_vswr) : "";
      cell.resize(12, ' ');
      out << cell;
    }
    char q[32];
    std::snprintf(q, sizeof q, "%.2f", s.loaded_q);
    out << q << "\n";
    for (const rf::KeptSection& k : s.sections) out << "        " << rf::describe(k) << "\n";
  }
  if (a.ranked.empty()) out << "      no network matches this load\n";
  // Topologies without a solution follow the ranked ones and carry a dash where the rank would be,
  // with the solver's reason.
  for (const auto& n : a.none) {
    out << "   -  " << rf::match::topology_name(n.topology) << ": no solution: " << n.why << "\n";
  }
  return out.str();
}

namespace {

// Writes only the values that the section's choice uses, so a reader never meets a figure that has
// no meaning for it. Choices 1 to 5 use the same fields as 6 to 10 in turn, except that 10 adds
// stub_type. A choice outside 1 to 11 is written with res_ohms, so a new kind of section needs its
// own case.
nlohmann::json values_json(const rf::KeptSection& k) {
  const rf::SectionValues& v = k.values;
  nlohmann::json j = nlohmann::json::object();
  switch (k.section->choice) {
    case 1:
    case 6:
      j["cap_pf"] = v.cap_pf;
      break;
    case 2:
    case 7:
      j["ind_uh"] = v.ind_uh;
      break;
    case 3:
    case 4:
    case 8:
    case 9:
      j["cap_pf"] = v.cap_pf;
      j["ind_uh"] = v.ind_uh;
      break;
    case 5:
    case 10:
      j["line_z0"] = v.line_z0;
      j["vel_factor"] = v.vel_factor;
      j["length_in"] = v.length_in;
      if (k.section->choice == 10) j["stub_type"] = v.stub_type;
      break;
    case 11:
      j["step_dir"] = v.step_dir;
      j["ratio"] = v.ratio;
      break;
    default:
      j["res_ohms"] = v.res_ohms;
      break;
  }
  return j;
}

// A figure as JSON: a number, or null where it is not finite (a network with no input
// impedance there).
nlohmann::json number_or_null(double v) {
  return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}

// Removes leading blanks only. A text of nothing but blanks comes back unchanged, since there is
// no first character to start from.
std::string trimmed(std::string_view words) {
  const size_t first = words.find_first_not_of(' ');
  return std::string(first == std::string_view::npos ? words : words.substr(first));
}

}  // namespace

std::string json_text(const Request& r, const Answer& a) {
  nlohmann::json all = nlohmann::json::array();
  for (size_t i = 0; i < a.ranked.size(); ++i) {
    const Solution& s = a.ranked[i];
    nlohmann::json sections = nlohmann::json::array();
    for (const rf::KeptSection& k : s.sections) {
      // The first two characters of menu_words are cut off before trimming. The text must have at
      // least two, because substr throws when the start lies past the end.
      sections.push_back({{"choice", k.section->choice},
                          {"words", trimmed(k.section->menu_words.substr(2))},
                          {"values", values_json(k)},
                          {"text", trimmed(rf::describe(k))}});
    }
    nlohmann::json vswr = nlohmann::json::array();
    // Stops at the shorter of the two lists, so a figure is never paired with a frequency it does
    // not belong to.
    for (size_t f = 0; f < r.problem.design.size() && f < s.vswr.size(); ++f) {
      vswr.push_back(
          {{"freq_mhz", r.problem.design[f].freq_mhz}, {"vswr", number_or_null(s.vswr[f])}});
    }
    // The JSON library reads a brace list of pairs that begin with a string as an object, so the
    // shape of these braces matters. band_vswr is null both when the solution has no band figure
    // and when that figure is not finite.
    all.push_back({{"rank", i + 1},
                   {"topology", rf::match::topology_name(s.topology)},
                   {"exact_at_mhz", s.exact_at_mhz},
                   {"tuned", s.tuned},
                   {"sections", sections},
                   {"vswr", vswr},
                   {"band_vswr", s.band_vswr ? number_or_null(*s.band_vswr) : nullptr},
                   {"loaded_q", number_or_null(s.loaded_q)}});
  }
  // These objects lack the solution fields such as sections and vswr, so a reader should test rank
  // for null first.
  for (const auto& n : a.none) {
    all.push_back({{"rank", nullptr},
                   {"topology", rf::match::topology_name(n.topology)},
                   {"no_solution", n.why}});
  }
  return all.dump(2) + "\n";
}

// The keys are answers given blind, so their order must be that of zdesign's questions. For a
// typed load at one frequency they are 1, z0, the count 1, the frequency, the R,X pair, Y and N,
// and then the sections.
std::string keys_text(const Request& r, const Solution& s) {
  std::vector<std::string> keys;
  keys.push_back("1");  // text only: no chart, no plot questions
  keys.push_back(rf::typed_number(static_cast<float>(r.problem.z0)));
  if (!r.load_file) {
    // The load entry, typed as a user would: the count, then each frequency and "R,X". With a
    // load file zdesign types these itself from the file.
    keys.push_back(std::to_string(r.problem.design.size()));
    for (const auto& d : r.problem.design) {
      keys.push_back(rf::typed_number(static_cast<float>(d.freq_mhz)));
      keys.push_back(rf::typed_number(static_cast<float>(d.z.real())) + "," +
                     rf::typed_number(static_cast<float>(d.z.imag())));
    }
  }
  keys.push_back("Y");  // satisfied with the load
  keys.push_back("N");  // no printed copy of it
  // The sections go in the order the solution lists them, from the load toward the source. Each
  // gives its menu choice, the answers for its values and the key that keeps it.
  for (const rf::KeptSection& k : s.sections) {
    keys.push_back(std::to_string(k.section->choice));
    for (const std::string& answer : k.section->answers(k.values)) keys.push_back(answer);
    keys.push_back("1");  // keep & proceed
  }
  std::string text;
  for (const std::string& k : keys) text += k + "\n";
  return text;
}

namespace {

constexpr const char* kLicenceNotice =
    "Copyright (c) 2026 the radiocalc authors\n"
    "Licence: MIT <https://opensource.org/licenses/MIT>. This is free software: you\n"
    "may use, copy, change and distribute it. It comes with no warranty.\n";

void print_help(std::ostream& out, const std::vector<basrt::CommandLineOption>& options) {
  out << "usage: zmatch (--load FILE | --z R,X) --at MHZ[,MHZ...] [--band F1:F2] [--z0 OHMS]\n"
      << "              [--topology l,pi,t,stub,qw,l2] [--q Q] [--values exact|E12|E24|E48|E96]\n"
      << "              [--json] [--keys OUT.keys] [--pick N]\n"
      << "Solves the impedance match: every network of zdesign's sections that matches a\n"
      << "load, ranked by its VSWR, with the keys that make zdesign build it.\n\n";
  basrt::print_option_rows(out, kName, options);
  out << "\nEach solution lists its sections from the load toward the source in the words\n"
      << "and units of zdesign's section menu; lines have a velocity factor of 1.\n\n"
      << "Exit status:\n";
  for (const basrt::ExitStatusRow& row : basrt::kExitStatuses) {
    // Rows of the shared status table that zmatch does not end with are skipped, so a new status
    // must be added to kStatuses to show up in the help.
    if (std::find(std::begin(kStatuses), std::end(kStatuses), row.status) == std::end(kStatuses))
      continue;
    const std::string number = std::to_string(row.status);
    // Right-aligns the number in five columns: one digit gets four blanks, two digits get three. A
    // status of more than five characters would make the unsigned subtraction wrap.
    out << std::string(5 - number.size(), ' ') << number << "  " << row.meaning << "\n";
  }
  out << "\nExamples:\n"
      << "  zmatch --z 25,-30 --at 14.2\n"
      << "  zmatch --load antenna.s1p --at 146 --band 144:148 --values E24\n"
      << "  zmatch --load antenna.s1p --at 146 --keys match.keys --pick 1\n"
      << "  zdesign --load antenna.s1p --load-at 146 --keys match.keys\n"
      << "See zmatch(1) for more.\n";
}

// What to run to build the chosen solution in zdesign.
std::string zdesign_command(const Request& r) {
  // Needs r.keys_path to be set, since the last line dereferences it. The frequencies are repeated
  // for --load-at because the keys leave the load entry out when a file is used, and zdesign has
  // to take the same points from it.
  std::string command = "zdesign";
  if (r.load_file) {
    std::string at;
    for (const auto& d : r.problem.design) {
      at += (at.empty() ? "" : ",") + rf::typed_number(static_cast<float>(d.freq_mhz));
    }
    command += " --load " + *r.load_file + " --load-at " + at;
  }
  return command + " --keys " + *r.keys_path;
}

// The solutions are written before --pick is checked, so the user sees the ranks even when the
// chosen one does not exist. Finding no solution is still a success unless keys were asked for.
int solve_and_write(const Request& r, const std::optional<basrt::KeptOutput>& keys_file,
                    std::ostream& out, std::ostream& err) {
  const Answer a = rf::match::solve(r.problem);
  for (const std::string& note : r.notes) err << kName << ": " << note << "\n";
  out << (r.json ? json_text(r, a) : table_text(r, a));
  // Sends the solutions on before the messages about the keys, so the two streams appear in that
  // order on a terminal.
  out.flush();
  if (!keys_file) return basrt::kExitOk;
  // With three solutions, --pick 4 ends here. With none, even the default pick of 1 does, which
  // also keeps the index below within the list.
  if (r.pick > static_cast<int>(a.ranked.size())) {
    err << kName << ": --pick " << r.pick << ": there are " << a.ranked.size()
        << " solution(s); no keys written\n";
    return basrt::kExitUsage;
  }
  // Ranks count from 1 and the list from 0. read_request has refused ranks under 1, so the index
  // can't be negative.
  keys_file->write_or_end(keys_text(r, a.ranked[r.pick - 1]));
  err << kName << ": the keys of solution " << r.pick << " are in " << keys_file->path()
      << "; build it with: " << zdesign_command(r) << "\n";
  return basrt::kExitOk;
}

int run_parsed(int argc, char** argv, std::ostream& out, std::ostream& err) {
  Options o;
  const std::vector<basrt::BoundOption> options = bind_options(o);
  std::string why;
  // Parsing fills o through the bound options, so o may be read only after this call.
  const auto parsed = basrt::parse_command_line(argc, argv, options, why);
  if (!parsed) {
    err << kName << ": " << why << "\n"
        << "Try 'zmatch --help'.\n";
    return basrt::kExitUsage;
  }
  // Help and version are answered before read_request, which would otherwise refuse a command line
  // without a load or a frequency.
  if (o.help) {
    print_help(out, basrt::declarations(options));
    return basrt::kExitOk;
  }
  if (o.version) {
    out << kName << " " << RADIOCALC_VERSION << "\n" << kLicenceNotice;
    return basrt::kExitOk;
  }
  std::vector<basrt::NamedFile> files;
  for (const auto& f : parsed->files) {
    files.push_back({f.option, f.path, f.use == basrt::FileUse::kOutput});
  }
  // Compares the named files before the keys file is bound, so that --keys can't overwrite the
  // file that --load reads.
  if (const std::string refusal = basrt::same_file_refusal(files); !refusal.empty()) {
    err << kName << ": " << refusal << "\n";
    return basrt::kExitUsage;
  }
  const auto request = read_request(o, why);
  if (!request) {
    err << kName << ": " << why << "\n";
    return basrt::kExitUsage;
  }
  // Bound only after the request is accepted, so a refused option leaves the keys file alone, and
  // before solving, so a path that can't be used is reported without the wait.
  std::optional<basrt::KeptOutput> keys_file;
  if (request->keys_path) {
    keys_file = basrt::KeptOutput::bind(kName, "keys file", *request->keys_path, err);
    if (!keys_file) return basrt::kExitUsage;
  }
  return solve_and_write(*request, keys_file, out, err);
}

}  // namespace

// The order of the handlers matters: bad_alloc is itself a std::exception and would be reported as
// an internal error if the general handler came first. A ProgramFault brings its own status, which
// is returned unchanged.
int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  try {
    return run_parsed(argc, argv, out, err);
  } catch (const basrt::ProgramFault& fault) {
    err << kName << ": " << fault.what() << "\n";
    return fault.status();
  } catch (const std::bad_alloc&) {
    err << kName << ": out of memory\n";
    return basrt::kExitOutOfMemory;
  } catch (const std::exception& e) {
    err << kName << ": internal error: " << e.what() << "\n";
    return basrt::kExitInternal;
  }
}

}  // namespace zmatch
