// Touchstone files, the exchange format of network analysers and circuit simulators: reading the
// port-1 impedance of a one- or two-port file (versions 1.x and 2.0) one frequency at a time, and
// writing a one-port file of version 1.1.
//
// The reader keeps one line and one frequency's numbers, so a file of any size is read in the same
// small memory. Frequencies are in hertz here; impedances in ohms; angles in the files in degrees.
#pragma once

#include <complex>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ext_complex.h"
#include "rf/section.h"

namespace rf::touchstone {

// What is wrong with a file, and on which line (counting from 1).
class FileError : public std::runtime_error {
 public:
  FileError(long long line, const std::string& what) : std::runtime_error(what), line_(line) {}
  long long line() const { return line_; }

 private:
  long long line_;
};

// One frequency of a file: what port 1 presents, port 2 (where there is one) terminated in its
// reference resistance, as an impedance and as a reflection coefficient against port 1's
// reference. An open has no finite impedance: z_ohms is then infinite in both parts, gamma is
// 1; an impedance of minus the reference has an infinite gamma, told the same way.
struct Sample {
  double freq_hz = 0;
  std::complex<double> z_ohms;
  std::complex<double> gamma;
  long long line = 0;  // the line where the frequency's numbers begin
};

class Reader {
 public:
  // Reads `in` as it goes; `file_name` tells the port count of a version 1 file by its extension
  // (.s1p, .s2p); without one, the first data line tells it. Lines end at LF, CR LF or a lone CR;
  // a UTF-8 byte-order mark before the first line and a DOS end-of-file byte (Ctrl-Z) as the
  // last byte are passed over. The lines are counted on from `lines_before` (a file of more than
  // 2^31 lines is counted right; tests start near that).
  Reader(std::istream& in, const std::string& file_name, long long lines_before = 0);

  // The next frequency in the file, or nullopt after the last one. Throws FileError.
  std::optional<Sample> next();

  // Port 1's reference resistance, ohms (known once the first sample is read).
  double reference_ohms() const { return references_.empty() ? 50.0 : references_[0]; }

 private:
  enum class Parameter { kS, kY, kZ };
  enum class Format { kRI, kMA, kDB };
  enum class Matrix { kFull, kLower, kUpper };

  bool read_line(std::string& line);
  void take_keyword(const std::string& text);
  void take_option_line(const std::string& text);
  void take_references(const std::vector<std::string>& words);
  // Adds the numbers of one data line; true when a frequency's numbers are complete.
  bool take_data(const std::vector<std::string>& words);
  void settle_ports(size_t numbers_on_first_line);
  size_t record_size() const;
  Sample make_sample() const;
  std::complex<double> pair(size_t index) const;
  double reference(int port) const;
  void check_end();

  std::istream& in_;
  std::string file_name_;
  long long first_line_ = 1;
  long long line_ = 0;
  bool version2_ = false;
  bool option_line_seen_ = false;
  bool network_data_ = false;  // version 2: [Network Data] has begun
  bool finished_ = false;      // [End], [Noise Data] or the noise block of a version 1 two-port
  bool in_information_ = false;
  size_t references_wanted_ = 0;  // [Reference] values still to come on following lines
  int ports_ = 0;                 // 0 until known
  double unit_hz_ = 1e9;
  Parameter parameter_ = Parameter::kS;
  Format format_ = Format::kMA;
  Matrix matrix_ = Matrix::kFull;
  std::vector<double> references_{50.0};
  bool references_given_ = false;
  std::optional<double> declared_count_;  // [Number of Frequencies]
  std::vector<double> record_;
  long long record_line_ = 0;
  std::optional<double> last_freq_hz_;
  long long last_freq_line_ = 0;
  long count_ = 0;
};

// A one-port Touchstone 1.1 file: every line of `comments` as a "!" line, the option line, then one
// line per point, in increasing frequency (frequency in MHz). The data are S parameters in real
// and imaginary parts against `z0_ohms`; when z0_ohms is not positive, or an impedance equals
// -z0_ohms so that its reflection coefficient is not finite, they are Z parameters against
// 50 ohms instead, and a comment line says so. A frequency below 0, or one already written, is
// left out (a file's frequencies rise strictly from 0) and named in a comment line instead.
std::string write_one_port(const std::vector<std::string>& comments, float z0_ohms,
                           std::vector<ImpedanceAt> points);

// One frequency of a written two-port: S11, S21, S12, S22 in that order, as the format lists
// them.
struct WrittenTwoPort {
  double freq_mhz = 0;
  basrt::ExtComplex s[4];
  bool freq_is_single = true;
};

// A two-port Touchstone 1.1 file: the comments, the option line, and a line per point in
// increasing frequency, S parameters in real and imaginary parts against `z0_ohms` (above 0) on
// both ports. A frequency below 0, or one already written, is left out and named in a comment.
std::string write_two_port(const std::vector<std::string>& comments, float z0_ohms,
                           std::vector<WrittenTwoPort> points);

// A written file on its way out a line at a time: its pieces gathered into blocks of 64 KiB, each
// handed to `put` (a file's temporary, or a string) as it fills and the rest at finish().
class Output {
 public:
  using Put = std::function<void(std::string_view)>;
  explicit Output(Put put);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void text(std::string_view piece);
  // A value as the data lines write it, after a blank: %.15Lg's digits.
  void number(basrt::Ext value);
  // A "!" line.
  void comment(std::string_view line);
  void finish();

 private:
  static constexpr size_t kBlock = 64 * 1024;
  // Hands the block on once it holds kBlock characters.
  void hand_on_when_full();

  Put put_;
  // The block's characters are block_[0, used_): the string is kept at least kBlock + 256 long
  // and written in place, a number's digits straight into it.
  std::string block_;
  size_t used_ = 0;
};

// The option line of a one-port file: S against `z0_ohms` in RI, or (as_s false) Z against 50 ohms
// after the comment that says why.
void one_port_option_line(Output& out, bool as_s, float z0_ohms);

// A one-port data line: the frequency's text, the parameter in real and imaginary parts.
void one_port_line(Output& out, std::string_view freq_text, basrt::ExtComplex value);

// A two-port data line: the frequency's text and S11, S21, S12, S22.
void two_port_line(Output& out, std::string_view freq_text, const basrt::ExtComplex (&s)[4]);

}  // namespace rf::touchstone
