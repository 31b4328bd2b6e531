// The Touchstone reader's properties, on any bytes.
#include "fuzz/checks/touchstone_check.h"

#include <cmath>
#include <sstream>
#include <streambuf>
#include <vector>

#include "rf/load_file.h"
#include "rf/touchstone.h"

namespace reliability {

namespace {

// Hands out its bytes one at a time, as a slow pipe would.
class TrickleBuf : public std::streambuf {
 public:
  explicit TrickleBuf(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  // The get area is the single char one_, so it is used up after each read and the stream has to
  // come back here for the next byte. one_ is a member because the stream's pointers refer to it
  // after the call returns.
  int_type underflow() override {
    if (pos_ >= bytes_.size()) return traits_type::eof();
    one_ = bytes_[pos_++];
    setg(&one_, &one_, &one_ + 1);
    // to_int_type keeps a 0xFF byte distinct from eof; a plain conversion of a signed char would
    // give -1 and end the file early.
    return traits_type::to_int_type(one_);
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  char one_ = 0;
};

struct Reading {
  std::vector<rf::touchstone::Sample> samples;
  long long fault_line = 0;
  std::string fault;
};

// Samples read before a fault stay in the result, so the checks and the comparison cover them too.
Reading read_all(std::istream& in, const std::string& name) {
  Reading r;
  try {
    rf::touchstone::Reader reader(in, name);
    while (auto s = reader.next()) r.samples.push_back(*s);
  } catch (const rf::touchstone::FileError& e) {
    r.fault_line = e.line();
    r.fault = e.what();
  }
  return r;
}

// Exact comparison works for infinite impedances, since equal infinities compare equal. A NaN
// would differ from itself, but check_touchstone has refused those in the first reading before it
// calls this.
bool same(const Reading& a, const Reading& b) {
  if (a.fault != b.fault || a.fault_line != b.fault_line) return false;
  if (a.samples.size() != b.samples.size()) return false;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    const auto& x = a.samples[i];
    const auto& y = b.samples[i];
    if (x.freq_hz != y.freq_hz || x.line != y.line || x.z_ohms != y.z_ohms) return false;
  }
  return true;
}

}  // namespace

// The first byte picks the file name and the rest is the file's content. A FileError is an
// accepted outcome as long as its line exists and the slow reading ends the same way.
std::string check_touchstone(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  static const char* const kNames[] = {"f.s1p", "f.s2p", "f.ts"};
  const std::string name = kNames[data[0] % 3];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Lines end at LF, CR LF or a lone CR.
  size_t lines = 1;
  // The CR of a CR LF pair is passed over and its LF counted, so "a\r\nb" has 2 lines; a CR as the
  // last byte counts by itself.
  for (size_t i = 0; i < bytes.size(); ++i) {
    lines +=
        bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
  }

  std::istringstream whole(bytes);
  const Reading r = read_all(whole, name);
  // A fault that leaves the line at 0 fails here, and testing for below 1 first keeps the cast to
  // size_t from wrapping.
  if (!r.fault.empty() && (r.fault_line < 1 || static_cast<size_t>(r.fault_line) > lines)) {
    return "a refusal names line " + std::to_string(r.fault_line) + " of " + std::to_string(lines);
  }
  for (size_t i = 0; i < r.samples.size(); ++i) {
    const auto& s = r.samples[i];
    if (!std::isfinite(s.freq_hz) || s.freq_hz < 0) return "a frequency below 0 or not finite";
    const bool z_finite = std::isfinite(s.z_ohms.real()) && std::isfinite(s.z_ohms.imag());
    // An impedance with one infinite part, or with a NaN, is refused.
    if (!z_finite && !(std::isinf(s.z_ohms.real()) && std::isinf(s.z_ohms.imag()))) {
      return "an impedance neither finite nor infinite in both parts";
    }
    if (i > 0 && (s.freq_hz <= r.samples[i - 1].freq_hz || s.line <= r.samples[i - 1].line)) {
      return "frequencies or their lines do not rise";
    }
  }
  TrickleBuf trickle(bytes);
  std::istream slow(&trickle);
  if (!same(read_all(slow, name), r)) return "read a byte at a time, the file reads otherwise";

  try {
    // Each call of the lambda opens a fresh stream at the first byte, so one pass over the content
    // cannot affect another.
    const auto choice = rf::choose_loads(
        [&bytes] { return std::make_unique<std::istringstream>(bytes); }, name, {});
    if (choice.points.empty() || choice.points.size() > 10) return "not one to ten loads";
    for (size_t i = 0; i < choice.points.size(); ++i) {
      const auto& p = choice.points[i];
      if (!std::isfinite(p.freq_mhz) || !std::isfinite(p.r_ohms) || !std::isfinite(p.x_ohms)) {
        return "a load not finite";
      }
      // The design's own precision: above 0 and rising, one impedance per frequency.
      if (p.freq_mhz <= 0 || (i > 0 && p.freq_mhz <= choice.points[i - 1].freq_mhz)) {
        return "design frequencies at 0 or not rising in single precision";
      }
    }
  } catch (const rf::LoadError& e) {
    // rfind with position 0 can match only at the start, so this tests for a prefix such as
    // "f.s1p: ".
    if (std::string(e.what()).rfind(name + ": ", 0) != 0)
      return "a refusal without the file's name";
  }
  return "";
}

}  // namespace reliability
