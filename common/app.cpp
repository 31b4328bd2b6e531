// The command line of both programs and the mapping of every way a run can end onto an exit
// status. The dialog itself takes no arguments; the options only bind the emulated devices.
#include "app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "frontend/record.h"
#include "frontend/scripted.h"
#include "frontend/terminal.h"

namespace basrt {

namespace {

// Runs a program's body on an emulated console and turns the way it ends into an exit status.
// run_main() parses the options, picks a frontend by whether standard input and output are
// terminals, and joins it with the printer and the optional recorder in a Console. execute() runs
// the body and translates printer faults, ended input and interrupts. The frontend is finished
// before the collected messages go to standard error.
struct Options {
  std::string printer_path;
  std::optional<std::string> record_dir;
  bool realtime = false;
  bool help = false;
  bool version = false;
};

std::string usage_line(const ProgramInfo& info) {
  return "usage: " + info.name + " [--printer PATH] [--record DIR] [--realtime] [--help] [--version]";
}

void print_help(const ProgramInfo& info) {
  std::cout << usage_line(info) << "\n"
            << info.summary << "\n\n"
            << "  --printer PATH  append the printer's bytes to PATH (default " << info.name
            << ".prn, created only when something is printed)\n"
            << "  --record DIR    write the screen to DIR/NNNNNN-line.txt or -key.txt at every wait\n"
            << "                  for input (and the bitmap as .pbm in graphics mode)\n"
            << "  --realtime      pauses take real time even with a scripted keyboard\n"
            << "  --help          show this help and exit\n"
            << "  --version       show the version and exit\n\n"
            << "With standard input not a terminal the keys are read from it; with standard output\n"
            << "not a terminal the last screen is written there at the end.\n"
            << "Exit status: 0 normal end, 1 printer fault, 2 bad command line, 3 input ended,\n"
            << "130 interrupted.\n";
}

// Parses argv; on a bad command line returns nullopt after telling why on standard error.
std::optional<Options> parse_options(int argc, char** argv, const ProgramInfo& info) {
  Options o;
  o.printer_path = info.name + ".prn";
  // Returns an empty result, so a branch can report the error and leave the parser in one
  // statement.
  auto fail = [&](const std::string& why) -> std::optional<Options> {
    std::cerr << info.name << ": " << why << "\n" << usage_line(info) << "\n";
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> value;
    // Splits at the first '=', so "--printer=a=b" becomes the option "--printer" with the value
    // "a=b". Arguments that don't start with "--" stay whole.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    // Prefers the value joined by '='; otherwise it takes the next argument and advances the
    // loop's index, so that argument isn't parsed as an option.
    auto take_value = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (arg == "--printer" || arg == "--record") {
      const auto v = take_value();
      // An empty value is refused as well, as in "--record=".
      if (!v || v->empty()) return fail("option '" + arg + "' needs a value");
      (arg == "--printer" ? o.printer_path : o.record_dir.emplace()) = *v;
    } else if (value) {
      return fail("option '" + arg + "' takes no value");
    } else if (arg == "--realtime") {
      o.realtime = true;
    } else if (arg == "--help" || arg == "-h") {
      // Only sets a flag; parsing goes on, so a bad option later in the line still fails.
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }
  return o;
}

// Accepts an existing directory or creates one. Only the last path component is made, so its
// parent must exist; a plain file of that name makes mkdir fail and is reported.
bool make_record_dir(const std::string& dir, const ProgramInfo& info) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  if (::mkdir(dir.c_str(), 0755) == 0) return true;
  std::cerr << info.name << ": cannot use record directory '" << dir
            << "': " << std::strerror(errno) << "\n";
  return false;
}

void report_printer_fault(Console& console, const PrinterFault& fault) {
  const Cursor& c = console.machine().cursor;
  // Starts the message on a fresh line. A pending wrap counts as an unfinished line too, since the
  // last column has been filled.
  if (c.col != 1 || c.pending_wrap) console.end_line();
  console.print("Error");
  console.print_number(static_cast<float>(fault.error_number()));
  console.print(" at pgm-ctr:");
  console.print_number(static_cast<float>(fault.location()));
  console.end_line();
}

// Passes on what was printed before an abnormal end; a fault at this point has nowhere to go.
void salvage_printer(Console& console) {
  // The fault is dropped so that the status of the first cause stands: ended input still returns
  // kExitInputEnded.
  try {
    console.flush_printer();
  } catch (const PrinterFault&) {
  }
}

}  // namespace

// Exceptions other than the three kinds caught here pass through to the caller; run_main() reports
// those derived from std::exception as internal errors.
int execute(Console& console, const ProgramInfo& info, const ProgramBody& body, std::ostream& err) {
  try {
    body(console);
    // The flush stays inside the try block, so a fault that shows up only now is reported like one
    // raised in the body.
    console.flush_printer();
    return kExitOk;
  } catch (const PrinterFault& fault) {
    report_printer_fault(console, fault);
    return kExitPrinterFault;
  } catch (const InputEnded&) {
    salvage_printer(console);
    err << info.name << ": input ended\n";
    return kExitInputEnded;
  } catch (const Interrupted& interrupted) {
    salvage_printer(console);
    return interrupted.status();
  }
}

int run_main(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body) {
  const auto options = parse_options(argc, argv, info);
  if (!options) return kExitUsage;
  if (options->help) {
    print_help(info);
    return kExitOk;
  }
  if (options->version) {
    std::cout << info.name << " " << info.version << "\n";
    return kExitOk;
  }
  // Comes after the help and version exits, so those create no directory.
  if (options->record_dir && !make_record_dir(*options->record_dir, info)) return kExitUsage;

  const bool keys_from_terminal = ::isatty(0) == 1;
  const bool screen_on_terminal = ::isatty(1) == 1;

  std::unique_ptr<Frontend> frontend;
  std::unique_ptr<Display> display;
  std::unique_ptr<ByteSource> source;
  if (keys_from_terminal) {
    TerminalOptions t;
    t.display = screen_on_terminal;
    t.final_screen = &std::cout;
    frontend = make_terminal_frontend(t);
  }
  // Reached with no frontend when the keys don't come from a terminal, or when
  // make_terminal_frontend() returned none. Either way the keys are then read from descriptor 0.
  if (!frontend) {
    if (screen_on_terminal) display = make_terminal_display(TerminalOptions{});
    source = make_fd_source(0);
    ScriptedOptions s;
    s.realtime = options->realtime;
    // Null when standard output is not a terminal. The frontend gets a plain pointer here and a
    // reference to the source below, while this function keeps ownership of both.
    s.display = display.get();
    s.final_screen = &std::cout;
    frontend = std::make_unique<ScriptedFrontend>(*source, s);
  }

  auto printer = make_file_printer(options->printer_path);
  std::unique_ptr<RecordObserver> recorder;
  if (options->record_dir) recorder = std::make_unique<RecordObserver>(*options->record_dir);

  // Without --record the observer pointer is null.
  Console console(*frontend, *printer, recorder.get());
  // Messages wait until the last screen has been written, so they come after it.
  std::ostringstream messages;
  int status = kExitOk;
  try {
    // Messages go into the buffer, not straight to standard error, because the screen may still be
    // in use.
    status = execute(console, info, body, messages);
  } catch (const std::exception& e) {
    messages << info.name << ": internal error: " << e.what() << "\n";
    status = kExitInternal;
  }
  // Stands outside the try block, so the last screen is also handed over after an internal error,
  // together with the status it led to.
  frontend->finish(console.machine(), status);
  std::cerr << messages.str();
  return status;
}

}  // namespace basrt
