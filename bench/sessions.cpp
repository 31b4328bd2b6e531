// The answers of the harness's sessions. The values change from round to round, so that every
// table and result screen shows new digits, as in real use.
#include "bench/sessions.h"

#include <cstdio>

namespace bench {

namespace {

// Each text becomes a step with `line` set, so both renderings below end it: a carriage return as
// a key of its own on the terminal, a newline in the scripted input.
void lines(Steps& steps, std::initializer_list<std::string> texts) {
  for (const std::string& t : texts) steps.push_back(Step{t, true});
}

}  // namespace

// A line of n characters yields n + 1 keys, Enter included, while any other step stays one key
// however long its text is. `idle_before_key` in a plan counts these keys, not the steps.
std::vector<Key> terminal_keys(const Steps& steps) {
  std::vector<Key> keys;
  for (const Step& s : steps) {
    if (s.line) {
      type_line(keys, s.text);
    } else {
      keys.push_back(Key{s.text, KeyKind::kOther});
    }
  }
  return keys;
}

// The same steps for a run without a terminal: lines end in a newline instead of the CR key, and
// single-key steps go in with nothing after them.
std::string scripted_input(const Steps& steps) {
  std::string bytes;
  for (const Step& s : steps) bytes += s.line ? s.text + "\n" : s.text;
  return bytes;
}

Steps demo_steps() {
  Steps steps;
  lines(steps, {"WORLD"});
  steps.push_back(Step{" ", false});
  return steps;
}

Steps zdesign_text_steps(int cycles) {
  Steps steps;
  lines(steps, {"1", "50", "3", "145", "50,-25", "146", "45,-20", "147", "40,-15", "Y", "N"});
  static const char* const kSections[] = {"1", "2", "6"};
  for (int c = 0; c < cycles; ++c) {
    const int kind = c % 3;
    // Cycle 0 sends section 1 with 20, cycle 1 section 2 with 0.11, cycle 2 section 6 with 34. The
    // fraction stays within 0.10 to 0.89, as 10 + c % 80 always has two digits; the whole numbers
    // stay within 20 to 519.
    const std::string value =
        kind == 1 ? "0." + std::to_string(10 + c % 80) : std::to_string(20 + (c * 7) % 500);
    lines(steps, {kSections[kind], value, "3"});
  }
  lines(steps, {"14", "N"});
  return steps;
}

// Steps pushed with `false` are bare key presses without Enter; turning one into a line would put
// an extra CR into the input and shift every later answer.
Steps zdesign_chart_steps(int cycles) {
  Steps steps;
  lines(steps, {"2", "S", "50", "2", "145", "50,-25", "146", "45,-20", "Y", "N", "Y"});
  steps.push_back(Step{" ", false});  // after the load's plot
  lines(steps, {"1", "47", "4"});
  steps.push_back(Step{" ", false});
  lines(steps, {"5"});
  steps.push_back(Step{" ", false});
  lines(steps, {"6", "2"});
  steps.push_back(Step{" ", false});
  lines(steps, {"1"});
  // Then the same rounds as on the text screen, here drawn into the graphics screen.
  static const char* const kSections[] = {"1", "2", "6"};
  for (int c = 0; c < cycles; ++c) {
    const int kind = c % 3;
    const std::string value =
        kind == 1 ? "0." + std::to_string(10 + c % 80) : std::to_string(20 + (c * 7) % 500);
    lines(steps, {kSections[kind], value, "3"});
  }
  lines(steps, {"14", "N"});
  return steps;
}

Steps rangecalc_steps(int cycles) {
  Steps steps;
  lines(steps,
        {"L", "B", "L", "", "N", "TEST LINK", "V", "125", "40", "-100", "0", "0", "0", "1", "1"});
  for (int c = 0; c < cycles; ++c) {
    const std::string freq = std::to_string(100 + (c * 13) % 76);
    const std::string power = std::to_string(30 + c % 20);
    const std::string sens = std::to_string(-90 - c % 30);
    const int low = 1 + c % 8;  // the upper antenna is never below the lower one
    const std::string lower = std::to_string(low);
    // The offset is taken modulo 16 - low, which is 8 to 15 and so never zero, and this keeps the
    // upper value between `low` and 15. For c = 3, low is 4 and 21 % 12 = 9, giving 13.
    const std::string upper = std::to_string(low + (c * 7) % (16 - low));
    const std::string gain = std::to_string(c % 10);
    lines(steps, {"F", freq, "X", power, sens, "H", lower, upper, "G", gain});
    lines(steps, {gain, "1"});  // gain of the upper antenna and the line losses
  }
  lines(steps, {"Q"});
  return steps;
}

// The letters run from a to o and repeat, so the closing q never occurs among them. Enter follows
// every 50th letter: a count of 1000 gives 1000 letters, 20 Enters and the q, 1021 keys in all.
std::vector<Key> echo_keys(int count) {
  std::vector<Key> keys;
  for (int i = 0; i < count; ++i) {
    keys.push_back(Key{std::string(1, static_cast<char>('a' + i % 15)), KeyKind::kTyped});
    if (i % 50 == 49) keys.push_back(Key{"\r", KeyKind::kEnter});
  }
  keys.push_back(Key{"q", KeyKind::kOther});
  return keys;
}

// The order of the plans matters, as shorten_sessions replaces keys by position. The floor alone
// sets an expected status, 5; the others keep the default 0.
std::vector<SessionPlan> standard_sessions(const Programs& p) {
  std::vector<SessionPlan> plans;
  plans.push_back(SessionPlan{"floor (echo)", {p.echo}, echo_keys(1000), 10, 2000, 20, 5});
  // The idle wait comes before the key that ends a wait: the demo's key wait (the key after
  // "WORLD" and Enter), a line input in the others.
  plans.push_back(SessionPlan{"demo", {p.demo}, terminal_keys(demo_steps()), 6, 2000, 20});
  // Key 4 is the Enter that ends "50": the keys before it are 1, Enter, 5 and 0. A change to the
  // opening steps moves the idle wait.
  plans.push_back(SessionPlan{
      "zdesign text", {p.zdesign}, terminal_keys(zdesign_text_steps(130)), 4, 2000, 20});
  plans.push_back(SessionPlan{
      "zdesign chart", {p.zdesign}, terminal_keys(zdesign_chart_steps(130)), 4, 2000, 20});
  plans.push_back(
      SessionPlan{"rangecalc", {p.rangecalc}, terminal_keys(rangecalc_steps(40)), 8, 2000, 20});
  return plans;
}

// Options are stored as they are met, so those before a bad argument remain set when this returns
// false. A path option given last, without its value, also ends in the usage message.
bool parse_run_options(int argc, char** argv, const char* name, RunOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--demo" && has_value) {
      o.programs.demo = argv[++i];
    } else if (a == "--zdesign" && has_value) {
      o.programs.zdesign = argv[++i];
    } else if (a == "--rangecalc" && has_value) {
      o.programs.rangecalc = argv[++i];
    } else if (a == "--quick") {
      o.quick = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--echo") {
      o.echo = true;
    } else if (a == "--memory") {
      o.memory = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--demo PATH] [--zdesign PATH] [--rangecalc PATH] [--quick] "
                   "[--trace] [--echo] [--memory]\n",
                   name);
      return false;
    }
  }
  return true;
}

// Expects the list from standard_sessions, in its order. Plan 1, the demo, is left alone, having
// only seven keys. The idle positions still hold, because fewer cycles leave the opening keys
// unchanged.
void shorten_sessions(std::vector<SessionPlan>& plans) {
  plans[0].keys = echo_keys(100);
  plans[2].keys = terminal_keys(zdesign_text_steps(10));
  plans[3].keys = terminal_keys(zdesign_chart_steps(3));
  plans[4].keys = terminal_keys(rangecalc_steps(3));
}

std::string visible_bytes(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be escaped
    // as control characters; with it, UTF-8 text passes through unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      out += "\\e";
    } else if (b < 0x20 || b == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace bench
