// The checked session: a keyboard tap that follows each typed line as the line input edits it, an
// observer that checks every wait, and a printer that checks every write against the last answer.
#include "fuzz/checks/session_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/app/app.h"
#include "common/console.h"
#include "common/devices/screen_text.h"
#include "common/frontend/scripted.h"
#include "common/line_items.h"
#include "common/model/machine.h"
#include "fuzz/checks/text_checks.h"
#include "rangecalc/program.h"
#include "zdesign/design.h"
#include "zdesign/flow.h"

namespace reliability {

namespace {

// A property does not hold; carries the description out of the program.
class Broken : public std::runtime_error {
 public:
  explicit Broken(const std::string& what) : std::runtime_error(what) {}
};

// One row of the screen as char_at reads it, trailing blanks dropped.
std::string row_text(const basrt::Machine& m, int row) {
  std::string out;
  for (int col = 1; col <= basrt::kCols; ++col) {
    const int code = basrt::char_at(m, row, col);
    out.push_back(code == 0 ? ' ' : static_cast<char>(code));
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// The rows of the screen as text, read again only where the cells (or, in graphics mode, the
// pixels) of a row changed since the last look: reading a graphics row means recognising each of
// its cells, the bulk of a checked session's time.
class ScreenRows {
 public:
  const std::array<std::string, basrt::kRows>& read(const basrt::Machine& m) {
    for (int r = 1; r <= basrt::kRows; ++r) {
      if (!valid_ || m.graphics != graphics_ || changed(m, r)) {
        rows_[static_cast<size_t>(r - 1)] = row_text(m, r);
      }
    }
    graphics_ = m.graphics;
    cells_ = m.cells;
    pixels_ = m.bitmap.bits;
    valid_ = true;
    return rows_;
  }

 private:
  bool changed(const basrt::Machine& m, int r) const {
    if (!m.graphics) {
      const auto begin = static_cast<size_t>((r - 1) * basrt::kCols);
      for (size_t i = begin; i < begin + basrt::kCols; ++i) {
        if (m.cells[i].code != cells_[i].code) return true;
      }
      return false;
    }
    const auto begin = static_cast<size_t>((r - 1) * 8 * basrt::kRowBytes);
    return !std::equal(
        m.bitmap.bits.begin() + static_cast<std::ptrdiff_t>(begin),
        m.bitmap.bits.begin() + static_cast<std::ptrdiff_t>(begin + 8 * basrt::kRowBytes),
        pixels_.begin() + static_cast<std::ptrdiff_t>(begin));
  }

  bool valid_ = false;
  bool graphics_ = false;
  std::array<basrt::Cell, basrt::kRows * basrt::kCols> cells_{};
  std::vector<uint8_t> pixels_;
  std::array<std::string, basrt::kRows> rows_;
};

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A line as the user typed it at one question.
struct Answer {
  std::string prompt;           // the question's row up to the cursor ("...? ")
  int row = 0;                  // the question's row
  bool iteration_menu = false;  // zdesign's iteration menu asked
  bool menu_p = false;          // rangecalc's option menu was on the screen
  std::string text;             // the line typed
  bool fresh = false;           // no wait has happened since it was answered
};

// Follows the keys as the program takes them and rebuilds each typed line.
class Tracker {
 public:
  void begin_line(const basrt::Machine& m) {
    const basrt::Cursor& c = m.cursor;
    typing_ = Answer{};
    typing_.row = c.row;
    std::string row = row_text(m, c.row);
    row.resize(basrt::kCols, ' ');
    const size_t end = c.pending_wrap ? basrt::kCols : static_cast<size_t>(c.col - 1);
    typing_.prompt = row.substr(0, end);
    // zdesign's iteration menu asks with a bare "? " under its choices, and asks again on the next
    // row (scrolling the choices away) until an answer counts; every other question has a text.
    const bool bare = typing_.prompt == "? " ||
                      ends_with(typing_.prompt, "PLOT CONSTANT VSWR CIRCLES                  ? ");
    if (!bare) {
      iteration_menu_ = false;
    } else if (starts_with(row_text(m, 18), "1 --> GOOD VALUE:  KEEP & PROCEED") && c.row >= 18) {
      iteration_menu_ = true;
    }
    typing_.iteration_menu = bare && iteration_menu_;
    in_line_ = true;
  }
  void mark_menu(bool shown) { typing_.menu_p = shown; }
  void begin_key_wait() { in_line_ = false; }
  void wait_seen() { last_.fresh = false; }

  void key(int k) {
    if (!in_line_) return;
    if (k == basrt::kKeyEnter) {
      last_ = typing_;
      last_.fresh = true;
      in_line_ = false;
      ++answers_;
    } else if (k == basrt::kKeyBackspace || k == basrt::kKeyDelete) {
      if (!typing_.text.empty()) typing_.text.pop_back();
    } else if (k == basrt::kKeyEsc) {
      typing_.text.clear();
    } else if (k >= 32 && k <= 126 && typing_.text.size() < 255) {
      typing_.text.push_back(static_cast<char>(k));
    }
  }

  const Answer& last() const { return last_; }
  size_t answers() const { return answers_; }

 private:
  Answer typing_;
  Answer last_;
  bool in_line_ = false;
  bool iteration_menu_ = false;  // the last questions were the iteration menu's
  size_t answers_ = 0;
};

float number_of(const Answer& a) {
  return basrt::LineItems(a.text).next_number();
}
std::string text_of(const Answer& a) {
  return basrt::LineItems(a.text).next_text();
}

bool at_iteration_menu(const Answer& a) {
  return a.iteration_menu;
}

bool is_keep(const Answer& a) {
  return at_iteration_menu(a) && number_of(a) == 1;
}

bool is_load_entry(const Answer& a) {
  return a.prompt.find("OF LOAD AT") != std::string::npos;
}

bool is_print_choice(Program p, const Answer& a) {
  if (p == Program::kRangecalc) {
    const std::string t = text_of(a);
    return a.menu_p && ends_with(a.prompt, "YOUR CHOICE? ") && (t == "P" || t == "p");
  }
  if (ends_with(a.prompt, "PRINT LOAD VALUES ON PRINTER (Y=YES)? ")) {
    const std::string t = text_of(a);
    return t == "Y" || t == "y";
  }
  return at_iteration_menu(a) && number_of(a) == 2;
}

std::string describe(const Answer& a) {
  return "after " + std::string(a.fresh ? "" : "an earlier ") + "answer '" + a.text + "' to '" +
         a.prompt + "'";
}

// The keyboard as the program sees it, with every key passed to the tracker as it is delivered
// (the console takes keys one at a time, so delivery order is typing order), and a bound on the
// calls a session of this many keys may make.
class TapFrontend : public basrt::Frontend {
 public:
  TapFrontend(basrt::Frontend& inner, Tracker& tracker, size_t key_count)
      : inner_(inner), tracker_(tracker), bound_(4 * (key_count + 1) + 64) {}

  basrt::Input await_keys(const basrt::Machine& m) override {
    count();
    return tap(inner_.await_keys(m));
  }
  basrt::Input poll_keys(const basrt::Machine& m) override {
    count();
    return tap(inner_.poll_keys(m));
  }
  basrt::Input pause(const basrt::Machine& m, uint64_t us) override {
    count();
    if (us > 60'000'000) throw Broken("pause of " + std::to_string(us) + " us");
    return tap(inner_.pause(m, us));
  }
  void finish(const basrt::Machine& m, int status) override { inner_.finish(m, status); }

 private:
  void count() {
    if (++calls_ > bound_) {
      throw Broken("no end after " + std::to_string(calls_) + " keyboard and pause calls");
    }
  }
  basrt::Input tap(basrt::Input input) {
    for (const int key : input.keys) tracker_.key(key);
    return input;
  }

  basrt::Frontend& inner_;
  Tracker& tracker_;
  size_t bound_;
  size_t calls_ = 0;
};

class CheckingObserver : public basrt::WaitObserver {
 public:
  CheckingObserver(Program program, Tracker& tracker, const SessionOptions& options,
                   size_t key_count)
      : program_(program), tracker_(tracker), options_(options), key_count_(key_count) {}

  void watch(const zdesign::Design* design) {
    design_ = design;
    if (design_) snapshot();
  }

  void on_wait(const basrt::Machine& m, basrt::WaitKind kind) override {
    ++waits_;
    if (waits_ > key_count_ + 1) {
      throw Broken("wait " + std::to_string(waits_) + " for only " + std::to_string(key_count_) +
                   " keys");
    }
    if (options_.screen_check_every > 0 && waits_ % options_.screen_check_every == 0) {
      check_screen(m, "the screen at wait " + std::to_string(waits_));
    }
    check_impedances();
    tracker_.wait_seen();
    if (kind == basrt::WaitKind::kLine) {
      tracker_.begin_line(m);
      // rangecalc's option menu is known by its printer line on the screen.
      if (program_ == Program::kRangecalc) tracker_.mark_menu(shows_print_option(m));
    } else {
      tracker_.begin_key_wait();
    }
    if (options_.on_wait) options_.on_wait(waits_);
  }

  // At the end: the same checks on what the program left.
  void at_end(const basrt::Machine& m) {
    check_screen(m, "the last screen");
    check_impedances();
  }

  size_t waits() const { return waits_; }
  size_t keeps() const { return keeps_; }

 private:
  static bool shows_print_option(const basrt::Machine& m) {
    for (int r = 1; r <= basrt::kRows; ++r) {
      if (starts_with(row_text(m, r), "P=PRINTER DUMP")) return true;
    }
    return false;
  }

  void check_screen(const basrt::Machine& m, const std::string& where) {
    for (const std::string& row : screen_.read(m)) {
      if (const std::string bad = find_non_finite(row); !bad.empty()) {
        throw Broken(where + " shows a non-finite value: " + bad + "\n" + basrt::screen_text(m));
      }
    }
  }

  void snapshot() {
    r_seen_ = design_->r_cur;
    x_seen_ = design_->x_cur;
  }

  void check_impedances() {
    if (!design_) return;
    const Answer& a = tracker_.last();
    if (a.fresh && is_keep(a)) {
      ++keeps_;
      for (int i = 1; zdesign::in_design(*design_, i); ++i) {
        if (design_->r_cur[i] != design_->r_new[i] || design_->x_cur[i] != design_->x_new[i]) {
          throw Broken("keep did not take the trial at frequency " + std::to_string(i));
        }
      }
    }
    if (design_->r_cur == r_seen_ && design_->x_cur == x_seen_) return;
    if (!(a.fresh && (is_keep(a) || is_load_entry(a)))) {
      throw Broken("r_cur/x_cur changed " + describe(a));
    }
    snapshot();
  }

  Program program_;
  Tracker& tracker_;
  const SessionOptions& options_;
  size_t key_count_;
  const zdesign::Design* design_ = nullptr;
  zdesign::FreqArray r_seen_{};
  zdesign::FreqArray x_seen_{};
  size_t waits_ = 0;
  size_t keeps_ = 0;
  ScreenRows screen_;
};

class CheckingPrinter : public basrt::PrinterSink {
 public:
  CheckingPrinter(Program program, const Tracker& tracker, basrt::PrinterSink* next)
      : program_(program), tracker_(tracker), next_(next) {}

  int write(std::string_view bytes) override {
    const Answer& a = tracker_.last();
    if (!(a.fresh && is_print_choice(program_, a))) {
      throw Broken("printer received " + std::to_string(bytes.size()) + " bytes " + describe(a));
    }
    if (tracker_.answers() != choice_answer_) {
      choice_answer_ = tracker_.answers();
      ++print_choices_;
    }
    if (const std::string bad = find_non_finite(bytes); !bad.empty()) {
      throw Broken("printer received a non-finite value: " + bad);
    }
    bytes_ += bytes.size();
    return next_ ? next_->write(bytes) : 0;
  }

  size_t bytes() const { return bytes_; }
  size_t print_choices() const { return print_choices_; }

 private:
  Program program_;
  const Tracker& tracker_;
  basrt::PrinterSink* next_;
  size_t bytes_ = 0;
  size_t choice_answer_ = 0;
  size_t print_choices_ = 0;
};

}  // namespace

const char* program_name(Program program) {
  return program == Program::kZdesign ? "zdesign" : "rangecalc";
}

SessionOutcome run_checked_session(Program program, std::string_view keys,
                                   const SessionOptions& options) {
  const std::string typed = options.filter_keys ? filter_typed_words(keys) : std::string(keys);
  auto source = basrt::make_string_source(typed);
  basrt::ScriptedFrontend scripted(*source, basrt::ScriptedOptions{});
  Tracker tracker;
  TapFrontend frontend(scripted, tracker, typed.size());
  CheckingObserver observer(program, tracker, options, typed.size());
  CheckingPrinter printer(program, tracker, options.printer);
  basrt::Console console(frontend, printer, &observer);
  const basrt::ProgramInfo info{program_name(program), "test", "a checked session"};

  SessionOutcome out;
  std::ostringstream errors;
  try {
    if (program == Program::kZdesign) {
      out.status = basrt::execute(
          console,
          info,
          [&observer, &options](basrt::Console& con) {
            zdesign::Design d(con);
            // The design ends with this call, however it ends: stop watching it then.
            struct Unwatch {
              CheckingObserver& o;
              ~Unwatch() { o.watch(nullptr); }
            } unwatch{observer};
            observer.watch(&d);
            zdesign::run_dialog(
                d, options.zdesign_ops ? *options.zdesign_ops : zdesign::FlowOperations{});
          },
          errors);
    } else {
      const basrt::ProgramBody body =
          options.rangecalc_body ? options.rangecalc_body : rangecalc::run_program;
      out.status = basrt::execute(console, info, body, errors);
    }
    observer.at_end(console.machine());
  } catch (const Broken& broken) {
    out.failure = broken.what();
  } catch (const std::exception& e) {
    out.failure = std::string("the program ended by an exception: ") + e.what();
  }
  out.waits = observer.waits();
  out.keeps = observer.keeps();
  out.printer_bytes = printer.bytes();
  out.print_choices = printer.print_choices();
  out.errors = errors.str();
  out.last_screen = basrt::screen_text(console.machine());
  if (!out.failure.empty()) return out;

  const std::string ended = std::string(info.name) + ": input ended\n";
  if (out.status == basrt::kExitInputEnded) {
    if (out.errors != ended) out.failure = "input ended with the message '" + out.errors + "'";
  } else if (out.status == basrt::kExitPrinterFault && options.allow_printer_fault) {
    return out;
  } else if (out.status != basrt::kExitOk) {
    out.failure = "exit status " + std::to_string(out.status) + " (" + out.errors + ")";
  }
  return out;
}

}  // namespace reliability
