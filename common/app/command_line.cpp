/*
 * Looks up each word of argv, or each name of a map, among the bound options and hands its value
 * to that option's take function, which stores it in the settings. Both ways in stop at the first
 * refusal with the reason in `why`, and fields set by earlier options keep their new values. The
 * usage line and help rows need only the plain declarations, which declarations() copies out of
 * the bound options.
 */
#include "common/app/command_line.h"

namespace basrt {

namespace {

const BoundOption* find_option(const std::vector<BoundOption>& options, const std::string& arg) {
  for (const BoundOption& b : options) {
    // An empty `also` means no second spelling; without the test an empty word would match such an
    // option.
    if (b.option.name == arg || (!b.option.also.empty() && b.option.also == arg)) return &b;
  }
  return nullptr;
}

// Why a word of the command line that names no option of this program is refused.
std::string not_an_option(const std::string& arg) {
  // The dialog takes no arguments: a word that is no option is named as such.
  if (arg.rfind("-", 0) == 0) return "unknown option '" + arg + "'";
  return "unexpected argument '" + arg +
         "' (the program takes its answers on the screen, not on the command line)";
}

// An option as the usage line and the help show it: "--printer PATH".
std::string with_value(const CommandLineOption& option) {
  return option.value.empty() ? option.name : option.name + " " + option.value;
}

// The program's name where the help says NAME.
std::string named(std::string text, const std::string& program) {
  for (size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at)) {
    text.replace(at, 4, program);
  }
  return text;
}

}  // namespace

// The function keeps a reference, so the field must outlive every BoundOption made from it.
TakeValue text_into(std::optional<std::string>& field) {
  return [&field](const std::string& value) {
    field = value;
    return std::string();
  };
}

TakeValue flag_into(bool& field) {
  return [&field](const std::string&) {
    field = true;
    return std::string();
  };
}

std::vector<CommandLineOption> declarations(const std::vector<BoundOption>& options) {
  std::vector<CommandLineOption> out;
  out.reserve(options.size());
  for (const BoundOption& b : options) out.push_back(b.option);
  return out;
}

std::optional<ParsedCommandLine> parse_command_line(int argc, char** argv,
                                                    const std::vector<BoundOption>& options,
                                                    std::string& why) {
  ParsedCommandLine parsed;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> value;  // given as "--name=VALUE"
    // Only a word starting with two dashes is split, at its first '=': "--load=a=b" gives "--load"
    // and "a=b".
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const BoundOption* bound = find_option(options, arg);
    if (bound == nullptr) {
      why = not_an_option(arg);
      return std::nullopt;
    }
    if (bound->option.value.empty()) {
      // "--name=" counts as a value too, though an empty one.
      if (value) {
        why = "option '" + arg + "' takes no value";
        return std::nullopt;
      }
    } else if (!value && i + 1 < argc) {
      // The next word is taken whatever it looks like, dashes included, and ++i keeps the loop
      // from reading it again as an option.
      value = argv[++i];
    }
    // Catches an option that ends the command line as well as an empty value, as in "--load=".
    if (!bound->option.value.empty() && (!value || value->empty())) {
      why = "option '" + arg + "' needs a value";
      return std::nullopt;
    }
    if (const std::string refused = bound->take(value.value_or("")); !refused.empty()) {
      why = refused;
      return std::nullopt;
    }
    if (bound->option.file != FileUse::kNone) {
      // Dereferencing relies on the check above, so an option with a file use must declare a
      // value.
      parsed.files.push_back({bound->option.name, *value, bound->option.file});
    }
  }
  return parsed;
}

bool take_option_values(const std::vector<BoundOption>& options,
                        const std::map<std::string, std::string>& values, std::string& why) {
  for (const auto& [name, value] : values) {
    const BoundOption* bound = find_option(options, name);
    if (bound == nullptr) {
      why = not_an_option(name);
      return false;
    }
    if (const std::string refused = bound->take(value); !refused.empty()) {
      why = refused;
      return false;
    }
  }
  return true;
}

std::string usage_line(const std::string& program, const std::vector<CommandLineOption>& options) {
  const std::string head = "usage: " + program;
  std::string text = head;
  size_t line_start = 0;
  for (const CommandLineOption& option : options) {
    const std::string item = " [" + with_value(option) + "]";
    // With a head of 14 characters and items of 17, three items reach 65 and a fourth would make
    // 82, so it starts a new line. An item is never split, however long.
    if (text.size() - line_start + item.size() > 79) {
      text += "\n" + std::string(head.size(), ' ');
      line_start = text.size() - head.size();
    }
    text += item;
  }
  return text;
}

void print_option_rows(std::ostream& out, const std::string& program,
                       const std::vector<CommandLineOption>& options) {
  for (const CommandLineOption& option : options) {
    std::string first = "  " + with_value(option);
    // An option too wide for its column has its explanation below it.
    if (first.size() >= 18) {
      out << first << "\n";
      first.clear();
    }
    // "  --printer PATH" has 16 characters and gets two blanks; after a wide option the cleared
    // text becomes 18 blanks.
    first.resize(18, ' ');
    for (size_t i = 0; i < option.help.size(); ++i) {
      out << (i == 0 ? first : std::string(18, ' ')) << named(option.help[i], program) << "\n";
    }
  }
}

}  // namespace basrt
