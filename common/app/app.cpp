// The command line of both programs and the mapping of every way a run can end onto an exit
// status. The dialog itself takes no arguments; the options only bind the emulated devices.
#include "common/app/app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "common/app/devices.h"
#include "common/app/same_file.h"
#include "common/devices/append_file.h"
#include "common/devices/device_fault.h"
#include "common/devices/file_printer.h"
#include "common/devices/pdf_printer.h"
#include "common/devices/png_dump.h"
#include "common/frontend/keys/key_chain.h"
#include "common/frontend/keys/keys_file.h"
#include "common/frontend/record.h"
#include "common/frontend/scripted.h"
#include "common/frontend/terminal/terminal_graphics.h"

namespace basrt {

namespace {

// The printer's stall time, for the keys log too: the same patience with a FIFO nobody reads.
constexpr double kKeysLogStallSeconds = 10.0;

struct Options {
  std::string printer_path;
  std::optional<std::string> record_dir;
  bool realtime = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> keys_path;             // --keys: typed first
  std::optional<std::string> keys_log_path;         // --keys-log: every key typed is appended
  std::optional<int> dump_key;                      // --dump-key: this input byte is print-screen
  std::optional<Paper> paper;                       // --paper: the sheet of a PDF printer
  GraphicsChoice graphics = GraphicsChoice::kAuto;  // --graphics or RADIOCALC_GRAPHICS
  bool graphics_given = false;                      // --graphics, which wins over the environment
  ProgramOptionValues program_values;               // the program's own options
};

// Takes an option's value ("" for an option without one) into the options; returns "" or why the
// value is refused.
using TakeOption = std::function<std::string(Options&, const std::string& value)>;

// An option with what the parser does with it.
struct HandledOption {
  CommandLineOption option;
  TakeOption take;
};

// A decimal byte value; a line end cannot serve, as the keyboard turns it into Enter.
std::optional<int> parse_dump_key(const std::string& text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > 255 || n == 10 || n == 13) return std::nullopt;
  return n;
}

// Keeps the option's value in `field`.
template <class Field>
TakeOption keep_in(Field Options::*field) {
  return [field](Options& o, const std::string& value) {
    o.*field = value;
    return std::string();
  };
}

// Notes that the option was given.
TakeOption set_flag(bool Options::*flag) {
  return [flag](Options& o, const std::string&) {
    o.*flag = true;
    return std::string();
  };
}

// The options that bind the emulated devices, in the order of the help.
const std::vector<HandledOption>& device_options() {
  static const std::vector<HandledOption> options = {
      {{"--printer",
        "PATH",
        {"append the printer's bytes to PATH (default NAME.prn,",
         "created only when something is printed); a PATH ending in",
         ".pdf gets pages of 66 lines in Courier, complete after every",
         "line, and an existing PDF is never overwritten"}},
       keep_in(&Options::printer_path)},
      {{"--record",
        "DIR",
        {"write the screen to DIR/NNNNNN-line.txt or -key.txt at every", "wait for input"}},
       keep_in(&Options::record_dir)},
      {{"--realtime", "", {"pauses take real time even with a scripted keyboard"}},
       set_flag(&Options::realtime)},
      {{"--keys", "FILE", {"type the keys of FILE first, then read the keyboard"}},
       keep_in(&Options::keys_path)},
      {{"--keys-log", "FILE", {"append every key typed to FILE, in the form --keys replays"}},
       keep_in(&Options::keys_log_path)},
      {{"--dump-key",
        "N",
        {"the input byte N (0-255, not 10 or 13) is the print-screen key"},
        true},
       [](Options& o, const std::string& v) {
         o.dump_key = parse_dump_key(v);
         if (o.dump_key) return std::string();
         return "option '--dump-key' takes a byte value 0 to 255 other than the line ends 10 "
                "and 13, not '" +
                v + "'";
       }},
      {{"--paper",
        "a4|letter",
        {"the sheet of a .pdf printer (default: the system's paper, from",
         "PAPERSIZE, /etc/papersize or LC_PAPER; else letter)"}},
       [](Options& o, const std::string& v) {
         o.paper = paper_from_name(v);
         if (o.paper) return std::string();
         return "option '--paper' takes a4 or letter, not '" + v + "'";
       }},
      {{"--graphics",
        "auto|kitty|sixel|braille",
        {"how a terminal shows the graphics screen: auto (the default)",
         "asks the terminal; kitty or sixel show an image, braille",
         "braille characters; RADIOCALC_GRAPHICS in the environment",
         "does the same"},
        true},
       [](Options& o, const std::string& v) {
         const auto choice = parse_graphics_choice(v);
         if (!choice)
           return "option '--graphics' takes auto, kitty, sixel or braille, not '" + v + "'";
         o.graphics = *choice;
         o.graphics_given = true;
         return std::string();
       }},
  };
  return options;
}

// --help and --version, last in the help.
const std::vector<HandledOption>& about_options() {
  static const std::vector<HandledOption> options = {
      {{"--help", "", {"show this help and exit"}, false, "-h"}, set_flag(&Options::help)},
      {{"--version", "", {"show the version and the licence and exit"}},
       set_flag(&Options::version)},
  };
  return options;
}

// Every option of the program with its handling; the program's own are kept by name for its
// set-up.
std::vector<HandledOption> handled_options(const ProgramInfo& info) {
  std::vector<HandledOption> options;
  for (const HandledOption& device : device_options()) {
    if (info.graphics || !device.option.graphics_only) options.push_back(device);
  }
  for (const CommandLineOption& own : info.options) {
    options.push_back({own, [name = own.name](Options& o, const std::string& v) {
                         o.program_values[name] = v;
                         return std::string();
                       }});
  }
  for (const HandledOption& about : about_options()) options.push_back(about);
  return options;
}

const HandledOption* find_option(const std::vector<HandledOption>& options,
                                 const std::string& arg) {
  for (const HandledOption& h : options) {
    if (h.option.name == arg || (!h.option.also.empty() && h.option.also == arg)) return &h;
  }
  return nullptr;
}

// An option as the usage line and the help show it: "--printer PATH".
std::string with_value(const CommandLineOption& option) {
  return option.value.empty() ? option.name : option.name + " " + option.value;
}

// "usage: NAME [--printer PATH] ...", continued under the first option before column 80.
std::string usage_line(const ProgramInfo& info) {
  const std::string head = "usage: " + info.name;
  std::string text = head;
  size_t line_start = 0;
  for (const CommandLineOption& option : command_line_options(info)) {
    const std::string item = " [" + with_value(option) + "]";
    if (text.size() - line_start + item.size() > 79) {
      text += "\n" + std::string(head.size(), ' ');
      line_start = text.size() - head.size();
    }
    text += item;
  }
  return text;
}

// The program's name where the help says NAME.
std::string named(std::string text, const ProgramInfo& info) {
  for (size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at)) {
    text.replace(at, 4, info.name);
  }
  return text;
}

void print_options(std::ostream& out, const ProgramInfo& info) {
  for (const CommandLineOption& option : command_line_options(info)) {
    std::string first = "  " + with_value(option);
    // An option too wide for its column has its explanation below it.
    if (first.size() >= 18) {
      out << first << "\n";
      first.clear();
    }
    first.resize(18, ' ');
    for (size_t i = 0; i < option.help.size(); ++i) {
      out << (i == 0 ? first : std::string(18, ' ')) << named(option.help[i], info) << "\n";
    }
  }
}

void print_exit_statuses(std::ostream& out) {
  out << "Exit status:\n";
  for (const ExitStatusRow& row : kExitStatuses) {
    const std::string number = std::to_string(row.status);
    out << std::string(5 - number.size(), ' ') << number << "  " << row.meaning << "\n";
  }
}

void print_help(const ProgramInfo& info) {
  std::ostream& out = std::cout;
  out << usage_line(info) << "\n" << info.summary << "\n\n";
  print_options(out, info);
  out << "\nAnswer each question and press Enter. A comma separates the items of an answer;\n"
      << "quotes keep a comma in a text: \"LINK, DBM\".\n";
  if (!info.how_to_leave.empty()) out << "To leave: " << info.how_to_leave << ".\n";
  out << "\nWith standard input not a terminal the keys are read from it; with standard\n"
      << "output not a terminal the last screen is written there at the end.\n";
  if (info.graphics) {
    out << "On the graphics screen F12 (or the --dump-key byte) writes the screen,\n"
        << "640 x 480, to " << info.name << "-screen-NNN.png in the current directory; the\n"
        << "files written are named on standard error at the end. In graphics mode\n"
        << "--record writes the bitmap as .pbm before each screen.\n";
  }
  out << "With NO_COLOR set the terminal shows no colours.\n\n";
  print_exit_statuses(out);
  out << "\nExamples:\n"
      << "  " << info.name << " --printer paper.pdf\n"
      << "  " << info.name << " --keys " << info.keys_example << " --keys-log " << info.keys_example
      << "\n"
      << "  " << info.name << " < answers.txt > last-screen.txt\n";
  for (const std::string& example : info.examples) out << "  " << example << "\n";
  out << "See " << info.name << "(1) for more.\n";
}

// The notice --version shows; LICENSE holds the whole text.
constexpr const char* kLicenceNotice =
    "Copyright (c) 2026 the radiocalc authors\n"
    "Licence: MIT <https://opensource.org/licenses/MIT>. This is free software: you\n"
    "may use, copy, change and distribute it. It comes with no warranty.\n";

// Why a word of the command line that names no option of this program is refused.
std::string not_an_option(const std::string& arg) {
  // The dialog takes no arguments: a word that is no option is named as such.
  if (arg.rfind("-", 0) == 0) return "unknown option '" + arg + "'";
  return "unexpected argument '" + arg +
         "' (the program takes its answers on the screen, not on the command line)";
}

// The graphics choice of RADIOCALC_GRAPHICS, where --graphics gave none; false after telling why
// a value that is no choice is refused.
bool take_graphics_from_environment(Options& o, const ProgramInfo& info) {
  const char* env = std::getenv(kGraphicsVariable);
  if (!info.graphics || o.graphics_given || env == nullptr || *env == '\0') return true;
  const auto choice = parse_graphics_choice(env);
  if (!choice) {
    std::cerr << info.name << ": " << kGraphicsVariable
              << " takes auto, kitty, sixel or braille, not '" << env << "'\n";
    return false;
  }
  o.graphics = *choice;
  return true;
}

// Parses argv; on a bad command line returns nullopt after telling why on standard error.
std::optional<Options> parse_options(int argc, char** argv, const ProgramInfo& info) {
  Options o;
  o.printer_path = info.name + ".prn";
  const std::vector<HandledOption> options = handled_options(info);
  auto fail = [&](const std::string& why) -> std::optional<Options> {
    std::cerr << info.name << ": " << why << "\n" << usage_line(info) << "\n";
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> value;  // given as "--name=VALUE"
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const HandledOption* handled = find_option(options, arg);
    if (handled == nullptr) return fail(not_an_option(arg));
    if (handled->option.value.empty()) {
      if (value) return fail("option '" + arg + "' takes no value");
    } else if (!value && i + 1 < argc) {
      value = argv[++i];
    }
    if (!handled->option.value.empty() && (!value || value->empty())) {
      return fail("option '" + arg + "' needs a value");
    }
    if (const std::string refused = handled->take(o, value.value_or("")); !refused.empty()) {
      return fail(refused);
    }
  }
  if (!take_graphics_from_environment(o, info)) return std::nullopt;
  if (!info.graphics) o.graphics = GraphicsChoice::kBraille;
  return o;
}

// No output may write over an input, another output or a record file; the keys log may be the
// keys file.
bool outputs_are_apart(const Options& o, const ProgramInfo& info) {
  std::vector<NamedFile> files{{"--printer", o.printer_path, true}};
  if (o.keys_path) files.push_back({"--keys", *o.keys_path, false});
  if (o.keys_log_path) files.push_back({"--keys-log", *o.keys_log_path, true, "--keys"});
  for (const CommandLineOption& own : info.options) {
    const auto value = o.program_values.find(own.name);
    if (own.file == FileUse::kNone || value == o.program_values.end()) continue;
    files.push_back({own.name, value->second, own.file == FileUse::kOutput});
  }
  std::string refusal = same_file_refusal(files);
  if (refusal.empty() && o.record_dir) refusal = record_file_refusal(files, *o.record_dir);
  if (!refusal.empty()) std::cerr << info.name << ": " << refusal << "\n";
  return refusal.empty();
}

bool make_record_dir(const std::string& dir, const ProgramInfo& info) {
  struct stat st {};
  std::string why;
  if ((::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) && ::mkdir(dir.c_str(), 0755) != 0) {
    why = std::strerror(errno);
  } else {
    why = record_directory_fault(dir);
  }
  if (why.empty()) return true;
  std::cerr << info.name << ": cannot use record directory '" << dir << "': " << why << "\n";
  return false;
}

// A PDF is a document the user keeps: refuse to start rather than print over one.
bool pdf_path_is_free(const std::string& path, const ProgramInfo& info) {
  struct stat st {};
  if (!is_pdf_path(path) || ::lstat(path.c_str(), &st) != 0) return true;
  std::cerr << info.name << ": printer file '" << path
            << "' already exists; a PDF is never overwritten (remove it or name another)\n";
  return false;
}

std::unique_ptr<KeysFileReader> open_keys_file(const std::string& path, const ProgramInfo& info) {
  std::string why;
  auto reader = KeysFileReader::open(path, why);
  if (!reader)
    std::cerr << info.name << ": cannot read keys file '" << path << "': " << why << "\n";
  return reader;
}

// The keys log opened for appending the way the printer is opened: a FIFO nobody reads is
// waited for up to the printer's stall time, then refused. nullptr after telling why.
std::unique_ptr<AppendFile> open_keys_log(const std::string& path, const ProgramInfo& info) {
  auto log = std::make_unique<AppendFile>(path, kKeysLogStallSeconds);
  if (const int error = log->open()) {
    std::cerr << info.name << ": cannot open keys log '" << path << "': " << log->describe(error)
              << "\n";
    return nullptr;
  }
  return log;
}

// F12 always, and the --dump-key byte when one is named.
std::vector<int> print_keys(const Options& options) {
  std::vector<int> keys{kKeyF12};
  if (options.dump_key) keys.push_back(*options.dump_key);
  return keys;
}

void report_printer_fault(Console& console, const PrinterFault& fault) {
  const Cursor& c = console.machine().cursor;
  if (c.col != 1 || c.pending_wrap) console.end_line();
  console.print("Error");
  console.print_number(static_cast<float>(fault.error_number()));
  console.print(" at pgm-ctr:");
  console.print_number(static_cast<float>(fault.location()));
  console.end_line();
}

// Passes on what was printed before an abnormal end; a fault at this point has nowhere to go.
void salvage_printer(Console& console) {
  try {
    console.flush_printer();
  } catch (const PrinterFault&) {
  }
}

}  // namespace

std::unique_ptr<PrinterSink> printer_for_path(const std::string& path, std::optional<Paper> paper) {
  if (!is_pdf_path(path)) return make_file_printer(path);
  return make_pdf_printer(path, paper.value_or(default_paper(paper_settings_from_environment())));
}

std::vector<CommandLineOption> command_line_options(const ProgramInfo& info) {
  std::vector<CommandLineOption> options;
  for (const HandledOption& h : handled_options(info)) options.push_back(h.option);
  return options;
}

int execute(Console& console, const ProgramInfo& info, const ProgramBody& body, std::ostream& err) {
  try {
    body(console);
    console.flush_printer();
    return kExitOk;
  } catch (const PrinterFault& fault) {
    report_printer_fault(console, fault);
    if (!fault.cause().empty()) err << info.name << ": printer " << fault.cause() << "\n";
    return kExitPrinterFault;
  } catch (const InputEnded&) {
    salvage_printer(console);
    err << info.name << ": input ended\n";
    return kExitInputEnded;
  } catch (const ProgramFault& fault) {
    salvage_printer(console);
    err << info.name << ": " << fault.what() << "\n";
    return fault.status();
  } catch (const Interrupted& interrupted) {
    salvage_printer(console);
    return interrupted.status();
  } catch (const DeviceFault& fault) {
    salvage_printer(console);
    err << info.name << ": " << fault.what() << "\n";
    return kExitDeviceFault;
  } catch (const std::bad_alloc&) {
    salvage_printer(console);
    err << info.name << ": out of memory\n";
    return kExitOutOfMemory;
  }
}

namespace {

// Descriptors 0, 1 and 2 left closed by whoever started us would be taken by the first files
// opened here (the printer, the keys log, the terminal's self-pipe), and the screen, the messages
// or the keys would land in them. Each closed one is opened on /dev/null: a closed input reads
// as ended, a closed output takes everything and keeps nothing.
void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

int run_program(int argc, char** argv, const ProgramInfo& info, const ProgramSetup& setup) {
  // A printer whose reader went away (EPIPE) or a file past its size limit (EFBIG) is a printer
  // fault to report, with the last screen kept; the default action of these signals would end the
  // program on the spot instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const auto options = parse_options(argc, argv, info);
  if (!options) return kExitUsage;
  if (options->help) {
    print_help(info);
    return kExitOk;
  }
  if (options->version) {
    std::cout << info.name << " " << info.version << "\n" << kLicenceNotice;
    return kExitOk;
  }
  if (!outputs_are_apart(*options, info)) return kExitUsage;
  // What the set-up says goes out at once on a refusal, else with the messages after the last
  // screen, where a terminal user still sees it.
  std::ostringstream setup_notes;
  const std::optional<ProgramBody> body = setup(options->program_values, setup_notes);
  if (!body) {
    std::cerr << setup_notes.str();
    return kExitUsage;
  }
  if (options->record_dir && !make_record_dir(*options->record_dir, info)) return kExitUsage;
  if (!pdf_path_is_free(options->printer_path, info)) return kExitUsage;
  std::unique_ptr<KeysFileReader> replayed_keys;
  if (options->keys_path) {
    replayed_keys = open_keys_file(*options->keys_path, info);
    if (!replayed_keys) return kExitUsage;
  }
  // Opened before the terminal is taken over, so that a refusal is seen.
  std::unique_ptr<AppendFile> keys_log;
  if (options->keys_log_path) {
    keys_log = open_keys_log(*options->keys_log_path, info);
    if (!keys_log) return kExitUsage;
  }

  say_before_the_first_screen(setup_notes.str());
  Devices devices = open_devices(options->realtime, options->graphics);
  ScreenDumper dumper(".", info.name);
  KeyChainSettings keys;
  keys.print_keys = print_keys(*options);
  keys.on_print_screen = [&dumper](const Machine& m) { dumper.dump(m.bitmap); };
  keys.log = std::move(keys_log);
  keys.replayed = std::move(replayed_keys);
  keys.keyboard_polled = devices.keys_from_terminal;
  KeyChain keyboard(*devices.frontend, std::move(keys));

  auto printer = open_printer(options->printer_path, options->paper);
  std::unique_ptr<RecordObserver> recorder;
  if (options->record_dir) recorder = std::make_unique<RecordObserver>(*options->record_dir);

  Console console(keyboard.top(), *printer, recorder.get());
  // While a printer stalls, Ctrl-C and the ending signals still end the program. Only the
  // terminal's keyboard can be asked without waiting; a scripted one keeps the signals' own
  // actions.
  if (devices.keys_from_terminal) {
    printer->set_while_stalled([&console] { console.take_typed_keys(); });
  }
  // Messages wait until the last screen has been written, so they come after it.
  std::ostringstream messages;
  messages << setup_notes.str();
  int status = kExitOk;
  try {
    status = execute(console, info, *body, messages);
  } catch (const std::exception& e) {
    messages << info.name << ": internal error: " << e.what() << "\n";
    status = kExitInternal;
  }
  keyboard.top().finish(console.machine(), status);
  for (const auto& failure : dumper.failures()) messages << info.name << ": " << failure << "\n";
  if (const std::string line = dumper.summary(info.name); !line.empty()) messages << line << "\n";
  std::cerr << messages.str();
  return status;
}

}  // namespace

int run_main(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body) {
  return run_main(
      argc, argv, info, ProgramSetup([&body](const ProgramOptionValues&, std::ostream&) {
        return std::optional<ProgramBody>(body);
      }));
}

int run_main(int argc, char** argv, const ProgramInfo& info, const ProgramSetup& setup) {
  open_standard_descriptors();
  try {
    return run_program(argc, argv, info, setup);
  } catch (const std::bad_alloc&) {  // while the devices were set up or taken down
    std::cerr << info.name << ": out of memory\n";
    return kExitOutOfMemory;
  } catch (const Interrupted& interrupted) {  // a signal while the terminal was being set up
    return interrupted.status();
  } catch (const std::exception& e) {  // while the terminal was given back
    std::cerr << info.name << ": internal error: " << e.what() << "\n";
    return kExitInternal;
  }
}

}  // namespace basrt
