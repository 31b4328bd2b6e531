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
  std::vector<GivenFile> program_files;             // the files the program's own options name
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

// The options that bind the emulated devices, in the order of the help.
std::vector<BoundOption> device_options(Options& o) {
  return {
      {{"--printer",
        "PATH",
        {"append the printer's bytes to PATH (default NAME.prn,",
         "created only when something is printed); a PATH ending in",
         ".pdf gets pages of 66 lines in Courier, complete after every",
         "line, and an existing PDF is never overwritten"}},
       [&o](const std::string& v) {
         o.printer_path = v;
         return std::string();
       }},
      {{"--record",
        "DIR",
        {"write the screen to DIR/NNNNNN-line.txt or -key.txt at every", "wait for input"}},
       text_into(o.record_dir)},
      {{"--realtime", "", {"pauses take real time even with a scripted keyboard"}},
       flag_into(o.realtime)},
      {{"--keys", "FILE", {"type the keys of FILE first, then read the keyboard"}},
       text_into(o.keys_path)},
      {{"--keys-log", "FILE", {"append every key typed to FILE, in the form --keys replays"}},
       text_into(o.keys_log_path)},
      {{"--dump-key",
        "N",
        {"the input byte N (0-255, not 10 or 13) is the print-screen key"},
        true},
       [&o](const std::string& v) {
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
       [&o](const std::string& v) {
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
       [&o](const std::string& v) {
         const auto choice = parse_graphics_choice(v);
         if (!choice)
           return "option '--graphics' takes auto, kitty, sixel or braille, not '" + v + "'";
         o.graphics = *choice;
         o.graphics_given = true;
         return std::string();
       }},
  };
}

// --help and --version, last in the help.
std::vector<BoundOption> about_options(Options& o) {
  return {
      {{"--help", "", {"show this help and exit"}, false, "-h"}, flag_into(o.help)},
      {{"--version", "", {"show the version and the licence and exit"}}, flag_into(o.version)},
  };
}

// Every option of the program bound to `o`, in the order of the help: the devices' options (those
// of a graphics screen only on a program that has one), the program's own, --help and --version.
std::vector<BoundOption> bound_options(Options& o, const ProgramInfo& info,
                                       const std::vector<BoundOption>& own) {
  std::vector<BoundOption> options;
  for (BoundOption& device : device_options(o)) {
    if (info.graphics || !device.option.graphics_only) options.push_back(std::move(device));
  }
  for (const BoundOption& b : own) options.push_back(b);
  for (BoundOption& about : about_options(o)) options.push_back(std::move(about));
  return options;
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
  out << usage_line(info.name, command_line_options(info)) << "\n" << info.summary << "\n\n";
  print_option_rows(out, info.name, command_line_options(info));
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

// Parses argv into the device options and, through `own`, the program's settings; on a bad
// command line returns nullopt after telling why on standard error.
std::optional<Options> parse_options(int argc, char** argv, const ProgramInfo& info,
                                     const std::vector<BoundOption>& own) {
  Options o;
  o.printer_path = info.name + ".prn";
  std::string why;
  const auto parsed = parse_command_line(argc, argv, bound_options(o, info, own), why);
  if (!parsed) {
    std::cerr << info.name << ": " << why << "\n"
              << usage_line(info.name, command_line_options(info)) << "\n";
    return std::nullopt;
  }
  o.program_files = parsed->files;
  if (!take_graphics_from_environment(o, info)) return std::nullopt;
  if (!info.graphics) o.graphics = GraphicsChoice::kBraille;
  return o;
}

// No output may write over an input or another output; the keys log may be the keys file.
bool outputs_are_apart(const Options& o, const ProgramInfo& info) {
  std::vector<NamedFile> files{{"--printer", o.printer_path, true}};
  if (o.keys_path) files.push_back({"--keys", *o.keys_path, false});
  if (o.keys_log_path) files.push_back({"--keys-log", *o.keys_log_path, true, "--keys"});
  for (const GivenFile& own : o.program_files) {
    files.push_back({own.option, own.path, own.use == FileUse::kOutput});
  }
  const std::string refusal = same_file_refusal(files);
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
  Options scratch;
  std::vector<BoundOption> own;
  for (const CommandLineOption& declared : info.options) {
    own.push_back({declared, [](const std::string&) { return std::string(); }});
  }
  return declarations(bound_options(scratch, info, own));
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

int run_program(int argc, char** argv, const ProgramInfo& info, const std::vector<BoundOption>& own,
                const ProgramSetup& setup) {
  // A printer whose reader went away (EPIPE) or a file past its size limit (EFBIG) is a printer
  // fault to report, with the last screen kept; the default action of these signals would end the
  // program on the spot instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const auto options = parse_options(argc, argv, info, own);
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
  const std::optional<ProgramBody> body = setup(setup_notes);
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
  return run_main(argc, argv, info, {}, ProgramSetup([&body](std::ostream&) {
                    return std::optional<ProgramBody>(body);
                  }));
}

int run_main(int argc, char** argv, const ProgramInfo& info, const std::vector<BoundOption>& own,
             const ProgramSetup& setup) {
  open_standard_descriptors();
  try {
    return run_program(argc, argv, info, own, setup);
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
