// Runs of zdesign with its devices on files in a scratch directory, against the same runs in
// memory; and the printer port on a file and in memory.
#include "fuzz/checks/binding_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/app/app.h"
#include "common/console.h"
#include "common/devices/append_file.h"
#include "common/devices/file_printer.h"
#include "common/devices/screen_text.h"
#include "common/frontend/keys/key_filter.h"
#include "common/frontend/keys/key_log.h"
#include "common/frontend/keys/key_replay.h"
#include "common/frontend/keys/keys_file.h"
#include "common/frontend/record.h"
#include "common/frontend/scripted.h"
#include "common/number_format.h"
#include "common/printer.h"
#include "zdesign/program.h"

namespace reliability {

namespace {

namespace fs = std::filesystem;

const basrt::ProgramInfo kInfo{"zdesign", "fuzz", "device binding"};

// A fresh directory for one input, taken away with everything in it afterwards.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "radiocalc-binding-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool made() const { return !path_.empty(); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The screens at every wait as --record names and writes them.
class Screens : public basrt::WaitObserver {
 public:
  void on_wait(const basrt::Machine& m, basrt::WaitKind kind) override {
    char name[32];
    std::snprintf(name,
                  sizeof name,
                  "%06zu-%s",
                  files_.size() / 2 + 1,
                  kind == basrt::WaitKind::kLine ? "line" : "key");
    files_.emplace_back(std::string(name) + ".pbm", m.graphics ? basrt::screen_pbm(m) : "");
    files_.emplace_back(std::string(name) + ".txt", basrt::screen_text(m));
  }
  const std::vector<std::pair<std::string, std::string>>& files() const { return files_; }

 private:
  std::vector<std::pair<std::string, std::string>> files_;  // "" for a .pbm not written
};

// What the keyboard typed, in keys-file form: the log as it should be.
class MemoryLog : public basrt::KeyFilter {
 public:
  using KeyFilter::KeyFilter;
  const std::string& bytes() const { return bytes_; }

 protected:
  basrt::Input filter(basrt::Input input, const basrt::Machine& /*m*/) override {
    for (const int key : input.keys) bytes_ += basrt::key_bytes(key);
    return input;
  }

 private:
  std::string bytes_;
};

struct Run {
  int status = -1;
  std::string errors;
};

Run run_zdesign(basrt::Frontend& keyboard, basrt::PrinterSink& printer,
                basrt::WaitObserver& observer) {
  Run run;
  std::ostringstream errors;
  {
    basrt::Console console(keyboard, printer, &observer);
    run.status = basrt::execute(console, kInfo, zdesign::run_program, errors);
  }
  run.errors = errors.str();
  return run;
}

// The record directory holds exactly the screens, each whole.
std::string compare_records(const std::string& dir, const Screens& screens) {
  size_t expected_files = 0;
  for (const auto& [name, bytes] : screens.files()) {
    const bool written = name.ends_with(".txt") || !bytes.empty();
    if (!written) continue;
    ++expected_files;
    if (read_all(dir + "/" + name) != bytes) return "record file " + name + " differs";
  }
  size_t found = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".part") return "left behind: " + entry.path().string();
    ++found;
  }
  if (found != expected_files) {
    return "record directory holds " + std::to_string(found) + " files for " +
           std::to_string(expected_files);
  }
  return "";
}

}  // namespace

std::string check_device_binding(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  const size_t block = 1 + data[0] % 64;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\xFF');
  const std::string keys_file(rest.substr(0, split));
  const std::string typed(split == std::string_view::npos ? "" : rest.substr(split + 1));

  Scratch scratch;
  if (!scratch.made()) return "";  // no temporary directory: nothing to check against
  const std::string keys_path = scratch.file("session.keys");
  const std::string log_path = scratch.file("typed.keys");
  const std::string printer_path = scratch.file("printer.prn");
  const std::string record_dir = scratch.file("record");
  std::ofstream(keys_path, std::ios::binary) << keys_file;
  fs::create_directory(record_dir);

  // In memory: the keys file's keys as a list, the log and the printer as strings.
  auto memory_source = basrt::make_string_source(typed);
  basrt::ScriptedFrontend memory_keyboard(*memory_source, {});
  MemoryLog memory_log(memory_keyboard);
  basrt::ReplayFilter memory_replay(memory_log, basrt::keys_from_bytes(keys_file));
  basrt::MemoryPrinterSink memory_printer;
  Screens memory_screens;
  const Run expected = run_zdesign(memory_replay, memory_printer, memory_screens);

  // On files, as the command line binds them.
  std::string why;
  auto reader = basrt::KeysFileReader::open(keys_path, why, block);
  if (!reader) return "the keys file was refused: " + why;
  auto source = basrt::make_string_source(typed);
  basrt::ScriptedFrontend keyboard(*source, {});
  auto log_file = std::make_unique<basrt::AppendFile>(log_path, 1.0);
  if (const int error = log_file->open())
    return "the keys log was refused: " + log_file->describe(error);
  basrt::KeyLogFilter log(keyboard, std::move(log_file));
  basrt::ReplayFilter replay(log, std::move(reader));
  auto printer = basrt::make_file_printer(printer_path, 1.0);
  basrt::RecordObserver recorder(record_dir);
  const Run got = run_zdesign(replay, *printer, recorder);

  if (got.status != expected.status || got.errors != expected.errors) {
    return "status " + std::to_string(got.status) + " [" + got.errors + "] on files, " +
           std::to_string(expected.status) + " [" + expected.errors + "] in memory";
  }
  if (read_all(printer_path) != memory_printer.bytes()) return "the printer file differs";
  if (read_all(log_path) != memory_log.bytes()) return "the keys log differs from the keys typed";
  if (const std::string failure = compare_records(record_dir, memory_screens); !failure.empty()) {
    return failure;
  }

  // The keys file, then the log, and nothing typed: the same session again.
  auto again_file = basrt::KeysFileReader::open(keys_path, why, block);
  auto again_log = basrt::KeysFileReader::open(log_path, why, block);
  if (!again_file || !again_log) return "a keys file cannot be read again: " + why;
  auto nothing = basrt::make_string_source("");
  basrt::ScriptedFrontend no_keyboard(*nothing, {});
  basrt::ReplayFilter logged(no_keyboard, std::move(again_log));
  basrt::ReplayFilter replayed(logged, std::move(again_file));
  basrt::MemoryPrinterSink again_printer;
  Screens again_screens;
  const Run again = run_zdesign(replayed, again_printer, again_screens);
  if (again.status != expected.status) return "the replayed log ends otherwise";
  if (again_screens.files() != memory_screens.files()) return "the replayed log shows otherwise";
  if (again_printer.bytes() != memory_printer.bytes()) return "the replayed log prints otherwise";
  return "";
}

namespace {

// The columns of a printed line: bytes from 32 up take one, a control byte and the byte after
// an ESC (a printer command) none; an ESC as that byte begins a command of its own, and an ESC
// at the end of a line has the line end's CR for its command.
size_t columns_of(std::string_view line) {
  size_t columns = 0;
  bool after_escape = false;
  for (const char ch : line) {
    if (!after_escape && static_cast<uint8_t>(ch) >= 32) ++columns;
    after_escape = ch == '\x1B';
  }
  return columns;
}

// Whether `printed` is `given` with line ends put in (the printer's own, before a text that
// would pass column 80). A CR of the text itself may stand where a line end was put in, so both
// readings are followed.
bool only_line_ends_added(std::string_view printed, std::string_view given) {
  std::vector<std::pair<size_t, size_t>> open{{0, 0}};
  std::set<std::pair<size_t, size_t>> seen;
  while (!open.empty()) {
    const auto [p, g] = open.back();
    open.pop_back();
    if (!seen.insert({p, g}).second) continue;
    if (p == printed.size() && g == given.size()) return true;
    if (p < printed.size() && g < given.size() && printed[p] == given[g])
      open.push_back({p + 1, g + 1});
    if (printed.substr(p, 2) == "\r\n") open.push_back({p + 2, g});
  }
  return false;
}

}  // namespace

std::string check_file_printer(const uint8_t* data, size_t size) {
  Scratch scratch;
  if (!scratch.made()) return "";
  const std::string path = scratch.file("printer.prn");
  auto file_sink = basrt::make_file_printer(path, 1.0);
  basrt::MemoryPrinterSink memory_sink;
  basrt::Printer on_file(*file_sink);
  basrt::Printer in_memory(memory_sink);
  std::string given;
  for (size_t i = 0; i < size;) {
    const uint8_t op = data[i++] % 3;
    std::string text;
    if (op == 0 && i < size) {
      const size_t wanted = data[i++] % 100;
      const size_t length = std::min(wanted, size - i);
      text.assign(reinterpret_cast<const char*>(data + i), length);
      i += length;
    } else if (op == 2 && i + 4 <= size) {
      float value;
      std::memcpy(&value, data + i, sizeof value);
      i += sizeof value;
      text = basrt::format_free(value);
    }
    if (op == 1) {
      on_file.end_line(1);
      in_memory.end_line(1);
      given += "\r\n";
    } else {
      on_file.put(text, 1);
      in_memory.put(text, 1);
      given += text;
    }
  }
  on_file.flush();
  in_memory.flush();
  file_sink.reset();  // closes the file
  const std::string& printed = memory_sink.bytes();
  if (read_all(path) != printed) return "the printer file differs from the bytes printed";
  for (size_t start = 0, end; start < printed.size(); start = end + 2) {
    end = printed.find("\r\n", start);
    if (end == std::string::npos) end = printed.size();
    const size_t columns = columns_of(std::string_view(printed).substr(start, end - start));
    if (columns > 80) return "a printed line passes column 80";
  }
  if (!only_line_ends_added(printed, given)) return "the printer changed the text it was given";
  return "";
}

}  // namespace reliability
