// The console, keyboard and printer services that both programs call: printing and cursor
// control on the 80 x 25 text screen, line input and key waits, pauses and the printer. The
// Console owns the Machine (its key queue and its clock included) and the Printer; a Frontend
// shows the machine and reports the keys typed, a PrinterSink takes the printed bytes.
//
// Rows and columns count from 1. All text is bytes; codes 12 and 31 have their screen meanings.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "common/frontend.h"
#include "common/graphics.h"
#include "common/model/machine.h"
#include "common/printer.h"

namespace basrt {

// The keyboard ended while the program waited for input.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("input ended") {}
};

class Console {
 public:
  Console(Frontend& frontend, PrinterSink& printer, WaitObserver* observer = nullptr);
  // Passes an unfinished printer line on, so that it is not lost however the program ended (an
  // unexpected fault included); a printer fault at this point has nowhere to be reported.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The machine as the front-ends and the run's ending read it; only the console changes it.
  const Machine& machine() const { return m_; }

  // --- screen ---------------------------------------------------------------------------------
  // Blank screen in the background colour, cursor to row 1, column 1.
  void clear();
  // Prints at the cursor, wrapping at column 80 (writing column 80 leaves a pending wrap); code 12
  // clears, code 31 moves down one row (never below row 24) on the same column and, like any
  // cursor move, cancels a pending wrap.
  void print(std::string_view text);
  // A number in the free number format.
  void print_number(float value);
  // A number through a pattern (the pattern's literal text included).
  void print_using(std::string_view pattern, float value);
  // To column 1 of the next row, scrolling rows 1..24 at the bottom; right after column 80 this
  // moves only one row. From row 25, outside the region, rows 1..24 scroll and the cursor goes to
  // row 24.
  void end_line();
  // Blanks up to column 15, 29, 43 or 57; from column 57 on, ends the line instead.
  void next_zone();
  // Blanks up to column n; ends the line first when the cursor is already past it.
  void tab(int column);
  // Moves the cursor; the column stays when not given.
  void locate(int row, std::optional<int> column = std::nullopt);
  // Frees row 25 for locate.
  void key_line_off();
  // Publishes `lines` as the pane beside the screen, in place of the last; the screen itself
  // is not touched.
  void show_pane(std::vector<std::string> lines);
  // True when the front-end shows published documents (a page's panels); only then is there
  // any point in making them.
  bool shows_documents() const;
  // Publishes the document `name`, in place of the last of that name, as the text `make` returns;
  // the screen is not touched. The front-end calls `make` when it shows the machine, so that a
  // replay, which shows nothing, makes none of the documents it passes over.
  void publish(const std::string& name, std::function<std::string()> make);
  // Foreground 0..31 (16 and above blink), background 0..15.
  void colour(int foreground, int background);
  // The code of the character shown at (row, col); 0 for an unrecognised graphics cell.
  int char_at(int row, int column) const;

  // The graphics services on this console's screen (the text services above keep working on it).
  Graphics& graphics() { return graphics_; }

  // --- keyboard and time ----------------------------------------------------------------------
  // Prints `prompt` and "? ", reads one line with echo, Backspace, Esc and the 255-character
  // limit, and ends the line; the cursor shows meanwhile, and only then. Raises InputEnded when
  // the keyboard ends first.
  std::string input_line(std::string_view prompt);
  // input_line, then its first item as a number / as a text.
  float input_number(std::string_view prompt);
  std::string input_text(std::string_view prompt);
  // input_line, then its first `count` items as numbers.
  std::vector<float> input_numbers(std::string_view prompt, int count);
  // The next waiting key ("" when none): one character, or NUL and a code for keys such as
  // arrows.
  std::string key_poll();
  // Waits without using the processor until a key arrives and returns it as key_poll would.
  std::string wait_key();
  // Takes the keys typed by now into the queue without waiting, for a device that makes the
  // program wait (a stalled printer): an interruption by the user raises Interrupted at once.
  void take_typed_keys();
  // Waits `seconds` of machine time.
  void pause(double seconds);
  // Types `lines`, each ended by Enter, ahead of any key already waiting: the next line inputs
  // read them exactly as if the user had typed them (echoed, seen at every wait). They come from
  // the program, not the keyboard, so no key filter (log, print-screen) sees them.
  void type_ahead(const std::vector<std::string>& lines);

  // --- printer --------------------------------------------------------------------------------
  // Sends text to the printer at its own column; text that would pass column 80 gets a line end
  // first. The location of the calling statement identifies it in a fault report.
  void lprint(std::string_view text, std::source_location where = std::source_location::current());
  void lprint_number(float value, std::source_location where = std::source_location::current());
  void lprint_using(std::string_view pattern, float value,
                    std::source_location where = std::source_location::current());
  // Sends 13, 10 and passes the line to the sink.
  void lprint_end_line(std::source_location where = std::source_location::current());
  // Blanks on the printer up to column n, as tab does on the screen.
  void lprint_tab(int column, std::source_location where = std::source_location::current());
  // Passes any unfinished line to the sink (at the end of the program).
  void flush_printer();

 private:
  // Tests set up a machine state the dialog reaches only the long way round through this seam
  // (tests/support/console_seam.h); no program does.
  friend struct ConsoleSeam;

  void take(const Input& input);  // what the front-end reported joins the queue
  int next_key();                 // waits for and takes one key; raises InputEnded
  void put_char(uint8_t code);
  void wrap_if_pending();
  void cursor_down();

  Machine m_;
  Graphics graphics_{m_};
  Frontend& frontend_;
  Printer printer_;
  WaitObserver* observer_;
};

}  // namespace basrt
