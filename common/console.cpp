// The console services over the machine model. The cursor rules (pending wrap at column 80,
// scrolling of rows 1..24) and the line input's echo live here.
//
// A typed key on its way: the front-end's report (the keys it returned through the key filters)
// joins the queue in take(); next_key hands the oldest key to input_line, whose put_char echoes
// it into the machine's cells; the front-end shows those cells at its next wait.
#include "common/console.h"

#include <algorithm>

#include "common/line_items.h"
#include "common/number_format.h"

namespace basrt {

namespace {

constexpr auto kMaxLine = static_cast<size_t>(kLineLength);

std::string key_text(int key) {
  if (key < 256) return std::string(1, static_cast<char>(key));
  return std::string{'\0', static_cast<char>(key - 256 + 1)};
}

bool is_printable(int key) {
  return key >= 32 && key <= 126;
}

// A printing statement is known by its line in the program's source, the same from run to run.
int location_of(const std::source_location& where) {
  return static_cast<int>(where.line());
}

}  // namespace

Console::Console(Frontend& frontend, PrinterSink& printer, WaitObserver* observer)
    : frontend_(frontend), printer_(printer), observer_(observer) {}

Console::~Console() {
  try {
    flush_printer();
  } catch (...) {  // a destructor may run while another fault unwinds: nothing may escape
  }
}

// --- screen ---------------------------------------------------------------------------------

void Console::clear() {
  clear_screen(m_);
}

void Console::print(std::string_view text) {
  for (char ch : text) put_char(static_cast<uint8_t>(ch));
}

void Console::print_number(float value) {
  print(format_free(value));
}

void Console::print_using(std::string_view pattern, float value) {
  print(format_pattern(pattern, value));
}

void Console::put_char(uint8_t code) {
  if (code == 12) {
    clear();
    return;
  }
  if (code == 31) {
    cursor_down();
    return;
  }
  wrap_if_pending();
  write_cell(m_, m_.cursor.row, m_.cursor.col, code);
  if (m_.cursor.col == kCols) {
    m_.cursor.pending_wrap = true;
  } else {
    ++m_.cursor.col;
  }
}

void Console::wrap_if_pending() {
  if (m_.cursor.pending_wrap) end_line();
}

void Console::cursor_down() {
  m_.cursor.pending_wrap = false;
  if (m_.cursor.row < kScrollRows) ++m_.cursor.row;
}

void Console::end_line() {
  Cursor& c = m_.cursor;
  c.pending_wrap = false;
  c.col = 1;
  if (c.row < kScrollRows) {
    ++c.row;
  } else {
    // From row 24, and from row 25 which lies outside the region, the region scrolls and the
    // cursor stands on its last row.
    scroll_up(m_);
    c.row = kScrollRows;
  }
}

void Console::next_zone() {
  static constexpr int kZones[] = {15, 29, 43, 57};
  const int col = m_.cursor.pending_wrap ? kCols + 1 : m_.cursor.col;
  if (col >= 57) {
    end_line();
    return;
  }
  const int target =
      *std::find_if(std::begin(kZones), std::end(kZones), [col](int zone) { return zone > col; });
  while (m_.cursor.col < target) put_char(' ');
}

void Console::tab(int column) {
  column = std::clamp(column, 1, kCols);
  if (m_.cursor.pending_wrap || m_.cursor.col > column) end_line();
  while (m_.cursor.col < column) put_char(' ');
}

void Console::show_pane(std::vector<std::string> lines) {
  m_.pane = std::move(lines);
}

bool Console::shows_documents() const {
  return frontend_.shows_documents();
}

void Console::publish(const std::string& name, std::function<std::string()> make) {
  m_.documents[name] = {++m_.documents_published, std::move(make)};
}

void Console::locate(int row, std::optional<int> column) {
  m_.cursor.row = std::clamp(row, 1, bottom_row(m_));
  if (column) m_.cursor.col = std::clamp(*column, 1, kCols);
  m_.cursor.pending_wrap = false;
}

void Console::key_line_off() {
  m_.key_line = false;
}

void Console::colour(int foreground, int background) {
  m_.fg = std::clamp(foreground, 0, 31);
  m_.bg = std::clamp(background, 0, 15);
}

int Console::char_at(int row, int column) const {
  return basrt::char_at(m_, std::clamp(row, 1, kRows), std::clamp(column, 1, kCols));
}

// --- keyboard and time ----------------------------------------------------------------------

// Keys typed ahead wait on the queue; only an empty queue asks the front-end.
void Console::take(const Input& input) {
  m_.keys.insert(m_.keys.end(), input.keys.begin(), input.keys.end());
  if (input.ended) m_.input_ended = true;
}

int Console::next_key() {
  while (m_.keys.empty()) {
    const Input input = frontend_.await_keys(m_);
    take(input);
    if (m_.keys.empty() && input.ended) throw InputEnded();
  }
  const int key = m_.keys.front();
  m_.keys.pop_front();
  return key;
}

void Console::type_ahead(const std::vector<std::string>& lines) {
  std::vector<int> keys;
  for (const auto& line : lines) {
    for (const char c : line) keys.push_back(static_cast<uint8_t>(c));
    keys.push_back(kKeyEnter);
  }
  m_.keys.insert(m_.keys.begin(), keys.begin(), keys.end());
}

std::string Console::input_line(std::string_view prompt) {
  print(prompt);
  print("? ");
  m_.cursor_shown = true;
  if (observer_) observer_->on_wait(m_, WaitKind::kLine);

  // Where each echoed character stands. Rows of the scrolling region count from the top of
  // everything ever scrolled, so that Backspace still finds a character after the echo has
  // scrolled the screen; row 25 lies outside the region and keeps its characters in place.
  struct Echo {
    uint64_t row;
    int col;
    bool on_row_25;
  };
  std::string line;
  std::vector<Echo> echoes;
  auto rub_out = [&] {
    const Echo e = echoes.back();
    echoes.pop_back();
    line.pop_back();
    const int row =
        e.on_row_25
            ? kRows
            : static_cast<int>(static_cast<int64_t>(e.row) - static_cast<int64_t>(m_.scrolls));
    if (row >= 1) {
      write_cell(m_, row, e.col, ' ');
      m_.cursor = Cursor{row, e.col, false};
    }
  };
  for (;;) {
    const int key = next_key();
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace || key == kKeyDelete) {
      if (!line.empty()) rub_out();
    } else if (key == kKeyEsc) {
      while (!line.empty()) rub_out();
    } else if (is_printable(key) && line.size() < kMaxLine) {
      put_char(static_cast<uint8_t>(key));
      // After put_char the character stands just left of the cursor, or under it on a wrap.
      const Cursor& c = m_.cursor;
      const int col = c.pending_wrap ? c.col : c.col - 1;
      echoes.push_back({static_cast<uint64_t>(c.row) + m_.scrolls, col, c.row == kRows});
      line.push_back(static_cast<char>(key));
    }
  }
  m_.cursor_shown = false;
  end_line();
  return line;
}

float Console::input_number(std::string_view prompt) {
  LineItems items(input_line(prompt));
  return items.next_number();
}

std::string Console::input_text(std::string_view prompt) {
  LineItems items(input_line(prompt));
  return items.next_text();
}

std::vector<float> Console::input_numbers(std::string_view prompt, int count) {
  LineItems items(input_line(prompt));
  std::vector<float> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(items.next_number());
  return numbers;
}

std::string Console::key_poll() {
  if (m_.keys.empty()) take(frontend_.poll_keys(m_));
  if (m_.keys.empty()) return "";
  const int key = m_.keys.front();
  m_.keys.pop_front();
  return key_text(key);
}

void Console::take_typed_keys() {
  take(frontend_.poll_keys(m_));
}

std::string Console::wait_key() {
  if (observer_) observer_->on_wait(m_, WaitKind::kKey);
  return key_text(next_key());
}

// The one clamp of machine time: a pause of no time, less or not a number lets none pass, and no
// pause is longer than the clock can count in microseconds. The clock moves first, so that the
// front-end shows the machine as it stands during the pause.
void Console::pause(double seconds) {
  const double us = seconds > 0 ? std::min(seconds * 1e6, 1.8e19) : 0.0;
  const auto step = static_cast<uint64_t>(us);
  m_.clock_us += step;
  take(frontend_.pause(m_, step));
}

// --- printer --------------------------------------------------------------------------------

void Console::lprint(std::string_view text, std::source_location where) {
  printer_.put(text, location_of(where));
}

void Console::lprint_number(float value, std::source_location where) {
  printer_.put(format_free(value), location_of(where));
}

void Console::lprint_using(std::string_view pattern, float value, std::source_location where) {
  printer_.put(format_pattern(pattern, value), location_of(where));
}

void Console::lprint_end_line(std::source_location where) {
  printer_.end_line(location_of(where));
}

void Console::lprint_tab(int column, std::source_location where) {
  printer_.tab(column, location_of(where));
}

void Console::flush_printer() {
  printer_.flush();
}

}  // namespace basrt
