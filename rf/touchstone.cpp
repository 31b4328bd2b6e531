// Reading and writing Touchstone files.
//
// A version 1 file is comments ("!" to the end of a line), one option line
// "# <unit> <parameter> <format> R <ohms>" (any order, any case, defaults GHZ S MA R 50) and data
// lines: a frequency, then the pairs of the network matrix (for two ports in the order 11 21 12
// 22). Version 2 adds keywords in brackets: [Version] 2.0 first, [Number of Ports],
// [Two-Port Data Order], [Number of Frequencies], [Reference], [Matrix Format], [Network Data]
// before the data and [End] after them. A frequency's numbers may continue on the lines after its
// own; a new frequency always begins a line. Y and Z data are normalised to the reference
// resistance in version 1 files and given in siemens and ohms in version 2 files.
#include "rf/touchstone.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ext_complex.h"
#include "common/float_chars.h"
#include "rf/number_text.h"

namespace rf::touchstone {

namespace {

// The impedances and reflection coefficients are computed in the formulas' precision, with the
// complex operations of the x86 build, so that every platform writes the same digits.
using basrt::Ext;
using Complex = basrt::ExtComplex;

Complex complex_of(std::complex<double> v) {
  return {Ext(v.real()), Ext(v.imag())};
}

// The using declaration lets the call find the standard isfinite for a built-in type and, by
// argument lookup, one that belongs to a class type, whichever Ext is on the platform.
bool is_finite(Complex v) {
  using std::isfinite;
  return isfinite(v.real()) && isfinite(v.imag());
}

// The one marker for a value that is not finite: both parts are infinite, whatever mixture of
// infinity and NaN the arithmetic gave.
const Complex kNoFiniteValue{Ext(INFINITY), Ext(INFINITY)};

// The most characters a line may hold. A line of exactly 65536 is read; one character more is
// refused, so input without line ends cannot grow the string without limit.
constexpr size_t kMaxLine = 65536;

std::string upper(std::string text) {
  // The cast comes first because toupper is undefined for a negative char, which a byte above 127
  // may be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The words of `text` between its white space.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  // The header has no increment because the two inner loops advance i. White space at the end
  // leaves start equal to i, so no empty word is added.
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Without the white space (as the C locale knows it) at either end.
std::string trim(const std::string& text) {
  const char* const blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A decimal number and nothing else: sign, digits with at most one point, an exponent.
bool is_decimal(const std::string& w) {
  // Accepts ".5", "5." and "1e-3"; refuses ".", "1e", "0x10", "inf" and "nan". The test is needed
  // because strtod alone would take the hexadecimal and named forms, and would stop quietly at the
  // first character it cannot use.
  size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  size_t digits = 0;
  while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == w.size();
}

std::optional<double> number_of(const std::string& w) {
  // This also refuses the empty string, so w[0] below exists.
  if (!is_decimal(w)) return std::nullopt;
  // float_from_chars reads the same decimal to the same double, faster, but takes no plus sign and
  // leaves a number beyond the range (either way) to strtod.
  const char* const first = w.data() + (w[0] == '+' ? 1 : 0);
  double v = 0;
  const auto [end, error] = basrt::float_from_chars(first, w.data() + w.size(), v);
  if (error != std::errc() || end != w.data() + w.size()) v = std::strtod(w.c_str(), nullptr);
  // A number too large for a double, such as 1e999, comes back from strtod as infinity and counts
  // as no number. One too small, such as 1e-999, stays finite and is accepted.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

double number_or_fail(const std::string& w, long long line) {
  const auto v = number_of(w);
  if (!v) throw FileError(line, "'" + w + "' is not a number");
  return *v;
}

// The ports a version 1 file has by its name: .s1p one, .s2p two, .s3p three and so on.
int ports_by_name(const std::string& file_name) {
  // "coil.s2p" gives the extension "S2P", the digits "2" and so 2. A result of 0 means the name
  // does not tell, and the count is left to [Number of Ports] or to the first data line.
  const auto dot = file_name.rfind('.');
  if (dot == std::string::npos) return 0;
  const std::string ext = upper(file_name.substr(dot + 1));
  if (ext.size() < 3 || ext.front() != 'S' || ext.back() != 'P') return 0;
  const std::string digits = ext.substr(1, ext.size() - 2);
  // At most four digits keeps stoi within the range of int.
  if (digits.empty() || digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c) != 0; })) {
    return 0;
  }
  return std::stoi(digits);
}

// The count is taken as a double so that a huge number in [Number of Ports] is refused here,
// before the caller converts it to int.
void check_port_count(double ports, long long line) {
  if (ports < 1) throw FileError(line, "the number of ports must be 1 or 2");
  if (ports > 2) {
    char count[32];
    std::snprintf(count, sizeof count, "%.15g", ports);
    throw FileError(
        line,
        std::string(count) + " ports: only one- and two-port files are read (port 1 is used)");
  }
}

// The impedance of reflection coefficient `gamma` against `r`; not finite for an open.
Complex impedance_of(Complex gamma, Ext r) {
  // Against 50 ohms, a coefficient of 0.5 gives 50 * 1.5 / 0.5 = 150 ohms. A coefficient of
  // exactly 1 makes the divisor zero and is answered before the division.
  const Complex d = Ext(1) - gamma;
  if (d == Ext(0)) return kNoFiniteValue;
  return r * (Ext(1) + gamma) / d;
}

}  // namespace

// Line numbers in errors go on from `lines_before`, for a caller that has already consumed that
// many lines of the text. The number stays one behind until read_line counts the first line.
Reader::Reader(std::istream& in, const std::string& file_name, long long lines_before)
    : in_(in),
      file_name_(file_name),
      first_line_(lines_before + 1),
      line_(lines_before),
      ports_(ports_by_name(file_name)) {
  // A name such as .s4p is refused before anything is read. A count of 0 passes, as it means not
  // yet known.
  if (ports_ > 0) check_port_count(ports_, first_line_);
}

// Takes bytes straight from the stream's buffer, so LF, CR and CR LF all end a line, even mixed in
// one file. A Ctrl-Z ends the text only as the very last byte; elsewhere it is an ordinary
// character. A last line without a line end is still returned.
bool Reader::read_line(std::string& line) {
  constexpr int kEnd = std::char_traits<char>::eof();
  constexpr int kCtrlZ = 0x1A;
  line.clear();
  std::streambuf* buf = in_.rdbuf();
  int c = buf->sbumpc();
  // Tested before the line is counted, so a line end at the close of the file does not add an
  // empty line to the numbering.
  if (c == kEnd || (c == kCtrlZ && buf->sgetc() == kEnd)) return false;
  ++line_;
  for (; c != kEnd && c != '\n' && c != '\r'; c = buf->sbumpc()) {
    if (c == kCtrlZ && buf->sgetc() == kEnd) break;
    if (line.size() == kMaxLine) {
      throw FileError(line_, "longer than " + std::to_string(kMaxLine) + " characters");
    }
    line.push_back(static_cast<char>(c));
  }
  // Takes the LF of a CR LF pair now; left in the buffer, it would be read as an extra empty line
  // and every later line number would be wrong.
  if (c == '\r' && buf->sgetc() == '\n') buf->sbumpc();
  // The byte-order mark some Windows programs put before a UTF-8 text.
  if (line_ == first_line_ && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  return true;
}

// Each call reads just as far as the end of one frequency, which may span several lines, and
// returns it. The state carried between calls is in the members, so options and references read
// once hold for the later frequencies.
std::optional<Sample> Reader::next() {
  std::string line;
  while (!finished_ && read_line(line)) {
    // Without a "!", find gives npos and substr keeps the whole line.
    std::string text = line.substr(0, line.find('!'));
    text = trim(text);
    if (text.empty()) continue;
    // Tested before the other kinds of line, so free text in an information block is never taken
    // for a keyword, an option line or data.
    if (in_information_) {
      if (upper(text).rfind("[END INFORMATION]", 0) == 0) in_information_ = false;
      continue;
    }
    // The resistances of [Reference] may follow on later lines. Until the count is complete, a
    // line that begins with neither "[" nor "#" belongs to them and not to the data.
    if (references_wanted_ > 0 && text[0] != '[' && text[0] != '#') {
      take_references(words_of(text));
      continue;
    }
    if (references_wanted_ > 0) {
      throw FileError(line_, "[Reference] needs one resistance for each port");
    }
    if (text[0] == '[') {
      take_keyword(text);
    } else if (text[0] == '#') {
      take_option_line(text);
    } else if (take_data(words_of(text))) {
      Sample s = make_sample();
      // The sample is built from the record, so it is emptied after that; an empty record is what
      // tells take_data that the next line begins a new frequency.
      record_.clear();
      return s;
    }
  }
  // Reached at the end of the input and also when a keyword or a noise block has ended the data,
  // so the checks on the whole file run either way.
  check_end();
  return std::nullopt;
}

void Reader::take_keyword(const std::string& text) {
  const auto close = text.find(']');
  if (close == std::string::npos) throw FileError(line_, "keyword '" + text + "' has no ']'");
  const std::string keyword = upper(text.substr(0, close + 1));
  const std::vector<std::string> args = words_of(text.substr(close + 1));
  const std::string first = args.empty() ? "" : upper(args[0]);
  // No keyword may stand between the lines of one frequency. The error names the line where that
  // frequency began.
  if (!record_.empty()) {
    throw FileError(record_line_, "the frequency's numbers end before all its pairs are given");
  }
  if (keyword == "[VERSION]") {
    if (first != "2.0" && first != "2.1") {
      throw FileError(line_, "version '" + first + "' is not read: only 1.x and 2.0");
    }
    // From here on data must wait for [Network Data], Y and Z values are taken as siemens and
    // ohms, and a drop in frequency no longer starts a noise block.
    version2_ = true;
  } else if (keyword == "[NUMBER OF PORTS]") {
    if (args.size() != 1 || !number_of(args[0]))
      throw FileError(line_, "[Number of Ports] needs a number");
    const double n = *number_of(args[0]);
    if (n != std::floor(n)) throw FileError(line_, "[Number of Ports] needs a whole number");
    check_port_count(n, line_);
    ports_ = static_cast<int>(n);
  } else if (keyword == "[TWO-PORT DATA ORDER]") {
    // The order is checked but not stored: make_sample uses the two transfer terms only as their
    // product, which is the same either way round.
    if (first != "12_21" && first != "21_12") {
      throw FileError(line_, "[Two-Port Data Order] is 12_21 or 21_12, not '" + first + "'");
    }
  } else if (keyword == "[NUMBER OF FREQUENCIES]") {
    const auto n = args.size() == 1 ? number_of(args[0]) : std::nullopt;
    if (!n || *n < 1 || *n != std::floor(*n)) {
      throw FileError(line_, "[Number of Frequencies] needs a whole number above 0");
    }
    declared_count_ = *n;
  } else if (keyword == "[NUMBER OF NOISE FREQUENCIES]") {
  } else if (keyword == "[REFERENCE]") {
    // Replaces what the option line's R gave, and the flag keeps a later option line from
    // replacing it in turn. The wanted count must be set before take_references, which counts it
    // down.
    references_.clear();
    references_given_ = true;
    references_wanted_ = ports_ > 0 ? static_cast<size_t>(ports_) : 1;
    take_references(args);
  } else if (keyword == "[MATRIX FORMAT]") {
    if (first == "FULL")
      matrix_ = Matrix::kFull;
    else if (first == "LOWER")
      matrix_ = Matrix::kLower;
    else if (first == "UPPER")
      matrix_ = Matrix::kUpper;
    else
      throw FileError(line_, "[Matrix Format] is Full, Lower or Upper, not '" + first + "'");
  } else if (keyword == "[MIXED-MODE ORDER]") {
    throw FileError(line_, "mixed-mode data are not read");
  } else if (keyword == "[BEGIN INFORMATION]") {
    in_information_ = true;
  } else if (keyword == "[NETWORK DATA]") {
    // Data cannot be scaled without the unit and format, nor divided into frequencies without the
    // number of ports, so both must be known here.
    if (!option_line_seen_) throw FileError(line_, "[Network Data] before the option line");
    if (ports_ == 0) throw FileError(line_, "[Network Data] before [Number of Ports]");
    network_data_ = true;
  } else if (keyword == "[NOISE DATA]" || keyword == "[END]") {
    finished_ = true;
  } else {
    throw FileError(line_, "unknown keyword " + text.substr(0, close + 1));
  }
}

void Reader::take_references(const std::vector<std::string>& words) {
  for (const auto& w : words) {
    const double r = number_or_fail(w, line_);
    if (r <= 0) throw FileError(line_, "a reference resistance must be above 0 ohms");
    references_.push_back(r);
    // The guard matters for the option line, which calls this with nothing wanted: an unsigned
    // zero would wrap round to a huge count. Extra resistances are stored too, though make_sample
    // asks for ports 1 and 2 alone.
    if (references_wanted_ > 0) --references_wanted_;
  }
}

void Reader::take_option_line(const std::string& text) {
  if (option_line_seen_) return;  // only the first option line counts
  option_line_seen_ = true;
  const std::vector<std::string> words = words_of(text.substr(1));
  // The words may come in any order; a setting that is not named keeps the value it had.
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string w = upper(words[i]);
    if (w == "HZ")
      unit_hz_ = 1;
    else if (w == "KHZ")
      unit_hz_ = 1e3;
    else if (w == "MHZ")
      unit_hz_ = 1e6;
    else if (w == "GHZ")
      unit_hz_ = 1e9;
    else if (w == "S")
      parameter_ = Parameter::kS;
    else if (w == "Y")
      parameter_ = Parameter::kY;
    else if (w == "Z")
      parameter_ = Parameter::kZ;
    else if (w == "G" || w == "H") {
      throw FileError(line_, "parameter " + w + " is not read: only S, Y and Z");
    } else if (w == "RI")
      format_ = Format::kRI;
    else if (w == "MA")
      format_ = Format::kMA;
    else if (w == "DB")
      format_ = Format::kDB;
    else if (w == "R") {
      // R takes as many numbers as follow it, so "R 50 75" gives each port its own resistance.
      // Advancing i here keeps the outer loop from meeting them as unknown options.
      std::vector<std::string> values;
      while (i + 1 < words.size() && number_of(words[i + 1])) values.push_back(words[++i]);
      if (values.empty()) throw FileError(line_, "option R needs the reference resistance");
      if (!references_given_) {
        references_.clear();
        take_references(values);
      }
    } else {
      throw FileError(line_, "unknown option '" + words[i] + "' in the option line");
    }
  }
}

// One frequency plus two numbers for each pair: 1 + 2 = 3 for one port, 1 + 8 = 9 for a full
// two-port matrix, 1 + 6 = 7 for a triangle of three pairs. The number of ports must be settled
// first.
size_t Reader::record_size() const {
  if (ports_ == 1) return 3;
  return matrix_ == Matrix::kFull ? 9 : 7;
}

// Used when neither the file's name nor a keyword gave the ports. It judges by one line, so a
// two-port frequency split over several lines can be read only when the count is already known.
void Reader::settle_ports(size_t numbers_on_first_line) {
  if (ports_ > 0) return;
  if (numbers_on_first_line == 3)
    ports_ = 1;
  else if (numbers_on_first_line == 9)
    ports_ = 2;
  else {
    throw FileError(line_,
                    std::to_string(numbers_on_first_line) +
                        " numbers: a one-port line has 3 (the frequency and one pair), a "
                        "two-port line 9");
  }
}

// Adds one line's numbers to the frequency in progress and returns true once it is complete. False
// means that more lines are needed, or that the noise block has begun and reading is over.
bool Reader::take_data(const std::vector<std::string>& words) {
  if (!option_line_seen_) throw FileError(line_, "data before the option line ('# ...')");
  if (version2_ && !network_data_) throw FileError(line_, "data before [Network Data]");
  std::vector<double> numbers;
  for (const auto& w : words) numbers.push_back(number_or_fail(w, line_));
  if (numbers.empty()) return false;
  // The noise block of a version 1 two-port file begins where the frequency drops, five numbers
  // a line; the network data end there.
  if (record_.empty() && !version2_ && ports_ == 2 && numbers.size() == 5 && last_freq_hz_ &&
      numbers[0] * unit_hz_ <= *last_freq_hz_) {
    // Without this the drop would be reported below as a frequency that does not increase.
    finished_ = true;
    return false;
  }
  if (record_.empty()) {
    // Must come before record_size, which depends on the number of ports.
    settle_ports(numbers.size());
    record_line_ = line_;
  }
  // If a full two-port frequency began with 5 numbers, 9 - 5 = 4 are still wanted. More than that
  // is an error and not the start of the next frequency.
  const size_t wanted = record_size() - record_.size();
  if (numbers.size() > wanted) {
    if (record_.empty()) {
      throw FileError(line_,
                      std::to_string(numbers.size()) + " numbers: a " +
                          (ports_ == 1 ? "one" : "two") + "-port line has " +
                          std::to_string(wanted) + " (the frequency and its pairs)");
    }
    throw FileError(line_,
                    std::to_string(numbers.size()) + " numbers, but the frequency of line " +
                        std::to_string(record_line_) + " needs only " + std::to_string(wanted) +
                        " more");
  }
  if (record_.empty()) {
    // The product is checked again because a finite number in GHz can still overflow when it is
    // multiplied by 1e9.
    const double f = numbers[0] * unit_hz_;
    if (!std::isfinite(f)) throw FileError(line_, "the frequency " + words[0] + " is too large");
    if (f < 0) throw FileError(line_, "the frequency " + hz_as_mhz_text(f) + " is below 0");
    // An equal frequency is refused as well as a lower one. Zero is allowed as the first.
    if (last_freq_hz_ && f <= *last_freq_hz_) {
      throw FileError(line_,
                      "the frequency " + hz_as_mhz_text(f) + " does not increase on the " +
                          hz_as_mhz_text(*last_freq_hz_) + " of line " +
                          std::to_string(last_freq_line_));
    }
    last_freq_hz_ = f;
    last_freq_line_ = line_;
  }
  record_.insert(record_.end(), numbers.begin(), numbers.end());
  if (record_.size() < record_size()) return false;
  ++count_;
  return true;
}

void Reader::check_end() {
  // The faults of the file as a whole are told at its last line (the first of an empty file).
  const long long last = std::max(line_, first_line_);
  // Tested first because a frequency cut short by the end of the input is the most exact fault to
  // report, and its own line is known.
  if (!record_.empty()) {
    throw FileError(record_line_,
                    "the frequency's data end after " + std::to_string(record_.size()) +
                        " of its " + std::to_string(record_size()) + " numbers");
  }
  if (!option_line_seen_) throw FileError(last, "no option line ('# ...')");
  if (count_ == 0) throw FileError(last, "no network data");
  // The declared count is kept as a double, so a number beyond any integer type is simply unequal
  // here and needs no conversion.
  if (declared_count_ && *declared_count_ != static_cast<double>(count_)) {
    char said[32];
    std::snprintf(said, sizeof said, "%.15g", *declared_count_);
    throw FileError(
        last, std::to_string(count_) + " frequencies, but [Number of Frequencies] says " + said);
  }
}

double Reader::reference(int port) const {
  const size_t i = static_cast<size_t>(port - 1);
  // Without a given reference both ports have 50 ohms. A single resistance serves port 2 as well,
  // through back().
  if (references_.empty()) return 50.0;
  return i < references_.size() ? references_[i] : references_.back();
}

// Pair `index` of the frequency in progress (0 is the first pair), as a complex number.
std::complex<double> Reader::pair(size_t index) const {
  // Number 0 of the record is the frequency, so pair 0 is numbers 1 and 2 and pair 3 is numbers 7
  // and 8. The record must be complete.
  const Ext a = record_[1 + 2 * index];
  const Ext b = record_[2 + 2 * index];
  const Ext radians = b * Ext(3.14159265358979323846264338327950288L) / Ext(180);
  switch (format_) {
    case Format::kRI:
      return {static_cast<double>(a), static_cast<double>(b)};
    case Format::kMA:
      return std::polar(static_cast<double>(a), static_cast<double>(radians));
    case Format::kDB:
      // Decibels of a magnitude: -20 dB gives 10 to the power -20 / 20, which is 0.1.
      return std::polar(static_cast<double>(basrt::pow(Ext(10), a / Ext(20))),
                        static_cast<double>(radians));
  }
  return {};
}

// Port 1 with port 2 terminated in its reference: for Z data Z11 - Z12 Z21 / (Z22 + R2), for Y
// data Y11 - Y12 Y21 / (Y22 + 1 / R2); S11 is already that.
Sample Reader::make_sample() const {
  const Ext r1 = reference(1);
  const Complex p11 = complex_of(pair(0));
  Complex port1 = p11;
  if (ports_ == 2 && parameter_ != Parameter::kS) {
    const bool full = matrix_ == Matrix::kFull;
    const Complex p12 = complex_of(pair(1));
    // A triangular matrix gives one transfer term, which stands for both. Its pairs are then 11,
    // the transfer term and 22, so the last has index 2 and not 3.
    const Complex p21 = full ? complex_of(pair(2)) : p12;
    const Complex p22 = complex_of(pair(full ? 3 : 2));
    const Ext r2 = reference(2);
    // Version 1 transfer terms are normalised to the root of R1 R2, and the cross product applies
    // the scale twice. For Z data 1, 0.5, 0.5, 1 at 50 ohms: 50 - 0.25 * 2500 / (50 + 50) = 43.75
    // ohms.
    const Ext scale = version2_ ? Ext(1) : basrt::sqrt(r1 * r2);
    const Complex s11 = version2_ ? p11 : (parameter_ == Parameter::kZ ? p11 * r1 : p11 / r1);
    const Complex s22 = version2_ ? p22 : (parameter_ == Parameter::kZ ? p22 * r2 : p22 / r2);
    const Complex cross =
        parameter_ == Parameter::kZ ? p12 * p21 * scale * scale : p12 * p21 / (scale * scale);
    const Complex end = parameter_ == Parameter::kZ ? s22 + r2 : s22 + Ext(1) / r2;
    port1 = s11 - cross / end;
  } else if (!version2_ && parameter_ == Parameter::kZ) {
    // One-port version 1 data are turned into ohms here, and Y data into siemens below. Version 2
    // data need no step and stay as p11.
    port1 = p11 * r1;
  } else if (!version2_ && parameter_ == Parameter::kY) {
    port1 = p11 / r1;
  }
  Complex z;
  Complex gamma;
  switch (parameter_) {
    case Parameter::kS:
      gamma = port1;
      z = impedance_of(gamma, r1);
      break;
    case Parameter::kZ:
      z = port1;
      gamma = (z - r1) / (z + r1);
      break;
    case Parameter::kY:
      // The same coefficient as (z - r1) / (z + r1), written in terms of the admittance, so that
      // an admittance of zero gives exactly 1 while its impedance has no finite value.
      gamma = (Ext(1) - port1 * r1) / (Ext(1) + port1 * r1);
      z = port1 == Ext(0) ? kNoFiniteValue : Ext(1) / port1;
      break;
  }
  // No finite impedance (an open, or a division by zero on the way) is told one way only.
  if (!is_finite(z)) z = kNoFiniteValue;
  // Tested apart from z because either can fail alone: an open has the finite coefficient 1, and
  // an impedance of -r1 is finite but has no coefficient.
  if (!is_finite(gamma)) gamma = kNoFiniteValue;
  Sample s;
  s.freq_hz = record_[0] * unit_hz_;
  s.z_ohms = {static_cast<double>(z.real()), static_cast<double>(z.imag())};
  s.gamma = {static_cast<double>(gamma.real()), static_cast<double>(gamma.imag())};
  s.line = record_line_;
  return s;
}

namespace {

// The points in increasing frequency, leaving out (and naming in `left_out`) a frequency below 0
// or one given a second time, as a file's frequencies rise strictly from 0.
template <class Point, class Describe>
std::vector<Point> rising_frequencies(std::vector<Point> points, std::vector<std::string>& left_out,
                                      Describe describe) {
  // The sort is stable so that, of two points at one frequency, the one given first comes first
  // and is the one kept.
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.freq_mhz < b.freq_mhz;
  });
  std::vector<Point> kept;
  for (const auto& p : points) {
    // Equal frequencies are neighbours after the sort, so a comparison with the last kept point is
    // enough: 7, 14, 7 becomes 7, 7, 14 and the second 7 is left out.
    if (p.freq_mhz < 0 || (!kept.empty() && p.freq_mhz == kept.back().freq_mhz)) {
      left_out.push_back(frequency_text(p.freq_mhz, p.freq_is_single) + " MHZ" + describe(p) +
                         " LEFT OUT: " + (p.freq_mhz < 0 ? "BELOW 0" : "A FREQUENCY GIVEN TWICE"));
    } else {
      kept.push_back(p);
    }
  }
  return kept;
}

}  // namespace

Output::Output(Put put) : put_(std::move(put)) {
  // The room beyond kBlock lets a short piece that crosses the limit fit without a resize; a block
  // is handed on after the piece is in, so it may be somewhat longer than kBlock.
  block_.resize(kBlock + 256);
}

void Output::hand_on_when_full() {
  if (used_ >= kBlock) {
    put_(std::string_view(block_.data(), used_));
    used_ = 0;
  }
}

void Output::text(std::string_view piece) {
  if (used_ + piece.size() > block_.size()) block_.resize(used_ + piece.size());
  std::memcpy(block_.data() + used_, piece.data(), piece.size());
  used_ += piece.size();
  hand_on_when_full();
}

void Output::number(basrt::Ext value) {
  // The length of the text is known only after it is written, so room for the space and the
  // longest possible number is made first and the digits go straight into the block.
  if (used_ + 1 + kExtendedTextMax > block_.size()) block_.resize(used_ + 1 + kExtendedTextMax);
  char* const at = block_.data() + used_;
  at[0] = ' ';
  used_ += 1 + extended_text(value, at + 1);
  hand_on_when_full();
}

void Output::comment(std::string_view line) {
  text("! ");
  text(line);
  text("\n");
}

void Output::finish() {
  // What is left after the last full block stays here until this call, so a writer must make it
  // before it uses the result. A second call hands on nothing.
  if (used_ != 0) put_(std::string_view(block_.data(), used_));
  used_ = 0;
}

// `as_s` must be the same for this line and for the values that follow, as one option line governs
// the whole file.
void one_port_option_line(Output& out, bool as_s, float z0_ohms) {
  if (!as_s) {
    out.comment("Z0 OF " + shortest_single(z0_ohms) +
                " OHMS GIVES NO REFLECTION COEFFICIENT HERE: Z PARAMETERS AGAINST 50 OHMS");
  }
  out.text(std::string("# MHZ ") + (as_s ? "S" : "Z") + " RI R " +
           (as_s ? shortest_single(z0_ohms) : "50") + "\n");
}

void one_port_line(Output& out, std::string_view freq_text, Complex value) {
  out.text(freq_text);
  out.number(value.real());
  out.number(value.imag());
  out.text("\n");
}

// The pairs go out in the order of the array, so the caller must have them in the file's order, 11
// 21 12 22.
void two_port_line(Output& out, std::string_view freq_text, const Complex (&s)[4]) {
  out.text(freq_text);
  for (const Complex& v : s) {
    out.number(v.real());
    out.number(v.imag());
  }
  out.text("\n");
}

std::string write_one_port(const std::vector<std::string>& comments, float z0_ohms,
                           std::vector<ImpedanceAt> points) {
  std::vector<std::string> left_out;
  const std::vector<ImpedanceAt> kept =
      rising_frequencies(std::move(points), left_out, [](const ImpedanceAt& p) {
        return " (" + shortest_single(p.z.r) + ", " + shortest_single(p.z.x) + " OHMS)";
      });
  const Ext z0 = basrt::wide(z0_ohms);
  // A reflection coefficient needs a z0 above 0 and no point where z + z0 is zero. One point at
  // exactly -z0 turns the whole file to Z parameters, since the file has a single option line.
  bool as_s = z0 > 0;
  for (const auto& p : kept) {
    if (basrt::wide(p.z.r) == -z0 && p.z.x == 0) as_s = false;
  }
  std::string file;
  Output out([&file](std::string_view piece) { file.append(piece); });
  for (const auto& c : comments) out.comment(c);
  for (const auto& c : left_out) out.comment(c);
  one_port_option_line(out, as_s, z0_ohms);
  for (const auto& p : kept) {
    const Complex z{basrt::wide(p.z.r), basrt::wide(p.z.x)};
    // With z0 at 50, an impedance of 100 ohms is written as (100 - 50) / (100 + 50) = 0.333... in
    // S form. In Z form it is written as 100 / 50 = 2, which a reader multiplies by the R 50 of
    // the option line.
    one_port_line(out,
                  frequency_text(p.freq_mhz, p.freq_is_single),
                  as_s ? (z - z0) / (z + z0) : z / Ext(50));
  }
  out.finish();
  return file;
}

std::string write_two_port(const std::vector<std::string>& comments, float z0_ohms,
                           std::vector<WrittenTwoPort> points) {
  std::vector<std::string> left_out;
  // A point left out here is named by its frequency and the reason alone, as the describing
  // function adds nothing.
  const std::vector<WrittenTwoPort> kept = rising_frequencies(
      std::move(points), left_out, [](const WrittenTwoPort&) { return std::string(); });
  std::string file;
  Output out([&file](std::string_view piece) { file.append(piece); });
  for (const auto& c : comments) out.comment(c);
  for (const auto& c : left_out) out.comment(c);
  out.text("# MHZ S RI R " + shortest_single(z0_ohms) + "\n");
  for (const auto& p : kept) two_port_line(out, frequency_text(p.freq_mhz, p.freq_is_single), p.s);
  out.finish();
  return file;
}

}  // namespace rf::touchstone
