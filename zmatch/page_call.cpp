// The solver as one call for a page that links it beside zdesign: zmatch's arguments in, its
// answer out as one JSON object, so that the page's Match panel shows the ranked solutions and
// types the chosen one's keys into the dialog.
#include <sstream>
#include <string>
#include <vector>

#include "common/devices/json_text.h"
#include "zmatch/zmatch.h"

namespace {

std::string keys_of_sections(const rf::match::Solution& s) {
  std::string text;
  for (const rf::KeptSection& k : s.sections) {
    text += std::to_string(k.section->choice) + "\n";
    for (const std::string& answer : k.section->answers(k.values)) text += answer + "\n";
    text += "1\n";  // keep & proceed
  }
  return text;
}

}  // namespace

// `args`: zmatch's arguments, one a line (no --json, --keys or --pick: the answer holds them
// all). Returns {"status", "error", "solutions" (zmatch --json's array), "keys" (zmatch's keys of
// each ranked solution), "section_keys" (the same from the section menu on)}; valid until the
// next call.
extern "C" const char* radiocalc_match(const char* args) {
  static std::string answer;
  std::vector<std::string> words;
  std::istringstream lines(args ? args : "");
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) words.push_back(line);
  }
  zmatch::Options o;
  const std::vector<basrt::BoundOption> options = zmatch::bind_options(o);
  std::vector<char*> argv{const_cast<char*>("zmatch")};
  for (std::string& w : words) argv.push_back(w.data());
  std::string why;
  int status = 0;
  std::string solutions = "[]";
  std::string keys = "[";
  std::string section_keys = "[";
  try {
    const auto parsed =
        basrt::parse_command_line(static_cast<int>(argv.size()), argv.data(), options, why);
    std::optional<zmatch::Request> request;
    if (parsed) request = zmatch::read_request(o, why);
    if (!request) {
      status = 2;
    } else {
      const rf::match::Answer a = rf::match::solve(request->problem);
      solutions = zmatch::json_text(*request, a);
      for (std::size_t i = 0; i < a.ranked.size(); ++i) {
        keys += (i ? "," : "") + basrt::json_string(zmatch::keys_text(*request, a.ranked[i]));
        section_keys += (i ? "," : "") + basrt::json_string(keys_of_sections(a.ranked[i]));
      }
      for (const std::string& note : request->notes) why += (why.empty() ? "" : " ") + note;
    }
  } catch (const std::exception& e) {
    status = 70;
    why = e.what();
  }
  answer = "{\"status\":" + std::to_string(status) + ",\"error\":" + basrt::json_string(why) +
           ",\"solutions\":" + solutions + ",\"keys\":" + keys +
           "],\"section_keys\":" + section_keys + "]}";
  return answer.c_str();
}
