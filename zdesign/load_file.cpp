// Choosing the design frequencies of a measured load and typing them for the user.
//
// The file is read once to check all of it and to learn its frequency range, and once more when
// frequencies between its own are wanted; only a few samples are kept at any time.
#include "zdesign/load_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <streambuf>

#include "common/line_items.h"
#include "zdesign/touchstone.h"

namespace zdesign {

namespace {

// The limit holds in three places: a file of up to ten frequencies is taken whole, a longer one is
// cut to ten, and --load-at accepts no more. It matches the 1 to 10 of the dialog's count
// question. spread_evenly divides by 9, one less than this, so the two must change together.
constexpr size_t kMaxFrequencies = 10;

// Nine significant digits without trailing zeros, for messages: 14.2 gives "14.2". What the dialog
// is fed comes from typed_number instead.
std::string mhz_text(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", mhz);
  return text;
}

struct Survey {
  double first_hz = 0;
  double last_hz = 0;
  long count = 0;
  std::vector<touchstone::Sample> samples;  // the first kMaxFrequencies + 1
};

// Reads to the end even when the samples are full, since the count and the last frequency need
// every sample. The range test in choose_loads takes the first frequency as the lowest and the
// last as the highest, so it relies on frequencies that rise.
Survey survey(std::istream& in, const std::string& name) {
  touchstone::Reader reader(in, name);
  Survey s;
  while (const auto sample = reader.next()) {
    if (s.count == 0) s.first_hz = sample->freq_hz;
    s.last_hz = sample->freq_hz;
    ++s.count;
    if (s.samples.size() <= kMaxFrequencies) s.samples.push_back(*sample);
  }
  return s;
}

// A frequency typed in MHz and multiplied by 1e6 can miss the file's hertz by a rounding step, so
// equality is relative: at 100 MHz a difference of up to 0.0001 Hz passes. Two zeros are equal as
// well.
bool same_frequency(double a_hz, double b_hz) {
  return std::fabs(a_hz - b_hz) <= 1e-12 * std::max(std::fabs(a_hz), std::fabs(b_hz));
}

// The frequency and impedance as the design stores them, or a refusal naming where they came
// from.
LoadPoint to_point(double freq_mhz, std::complex<double> z, const std::string& where) {
  // Written as a negated comparison so that NaN is refused along with values beyond float's range.
  if (!(std::fabs(freq_mhz) <= FLT_MAX)) {
    throw LoadError(where + ": the frequency " + mhz_text(freq_mhz) +
                    " MHz is too large for the design");
  }
  // A finite double can still be too large for a float, so the range is tested too; the casts
  // below are reached only with values that fit.
  const bool fits = std::isfinite(z.real()) && std::isfinite(z.imag()) &&
                    std::fabs(z.real()) <= FLT_MAX && std::fabs(z.imag()) <= FLT_MAX;
  if (!fits) {
    throw LoadError(where + ": the impedance at " + mhz_text(freq_mhz) +
                    " MHz is not finite (an open circuit)");
  }
  return {static_cast<float>(freq_mhz), static_cast<float>(z.real()), static_cast<float>(z.imag())};
}

std::string line_of(const std::string& name, int line) {
  return name + ": line " + std::to_string(line);
}

// The impedance at `target_hz` from the samples on either side, linear in the reflection
// coefficient (against port 1's reference resistance).
std::complex<double> interpolate(const touchstone::Sample& a, const touchstone::Sample& b,
                                 double target_hz, double reference_ohms) {
  // The fraction of the way from a to b: for samples at 100 and 110 MHz and a target of 104 MHz, t
  // is 0.4. The two samples must differ in frequency, or this divides by zero.
  const long double t = (static_cast<long double>(target_hz) - a.freq_hz) / (b.freq_hz - a.freq_hz);
  const std::complex<long double> ga(a.gamma.real(), a.gamma.imag());
  const std::complex<long double> gb(b.gamma.real(), b.gamma.imag());
  const std::complex<long double> g = ga + t * (gb - ga);
  const std::complex<long double> d = 1.0L - g;
  // A reflection coefficient of exactly 1 is an open circuit. The infinite result makes to_point
  // refuse it with a message instead of dividing by zero here.
  if (d == 0.0L) return {INFINITY, INFINITY};
  // With g = 0.2 against 50 ohms this is 50 * 1.2 / 0.8 = 75 ohms.
  const std::complex<long double> z = static_cast<long double>(reference_ohms) * (1.0L + g) / d;
  return {static_cast<double>(z.real()), static_cast<double>(z.imag())};
}

// The impedances at `targets_mhz` (any order), read in one pass over the file.
std::vector<LoadPoint> pick(std::istream& in, const std::string& name,
                            const std::vector<double>& targets_mhz) {
  // Indexes are sorted rather than the targets, so one forward pass meets them in rising order
  // while each result still lands in its caller's position. Targets 30, 10, 20 give the order 1,
  // 2, 0.
  std::vector<size_t> order(targets_mhz.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return targets_mhz[a] < targets_mhz[b];
  });
  std::vector<LoadPoint> points(targets_mhz.size());
  touchstone::Reader reader(in, name);
  std::optional<touchstone::Sample> previous;
  size_t done = 0;
  while (done < order.size()) {
    const auto sample = reader.next();
    if (!sample) break;
    // One sample can settle several targets: repeated ones, or several between the same pair of
    // samples. The position in `done` carries over to the next sample.
    for (; done < order.size(); ++done) {
      const size_t i = order[done];
      const double target_hz = targets_mhz[i] * 1e6;
      const double freq = targets_mhz[i];
      // Tested before interpolation, so a frequency the file holds gets the file's own impedance
      // and an error message naming a single line.
      if (same_frequency(target_hz, sample->freq_hz)) {
        points[i] = to_point(freq, sample->z_ohms, line_of(name, sample->line));
      } else if (target_hz < sample->freq_hz && previous) {
        const std::string where = name + ": lines " + std::to_string(previous->line) + " and " +
                                  std::to_string(sample->line);
        points[i] = to_point(
            freq, interpolate(*previous, *sample, target_hz, reader.reference_ohms()), where);
      } else {
        // The target lies above this sample and waits for the next one. As the order rises, the
        // later targets can wait with it.
        break;
      }
    }
    previous = sample;
  }
  return points;
}

// Ten frequencies with both ends included: 10 to 100 MHz gives steps of 10 MHz. The last is the
// file's own value, not a computed one, so rounding can't move it past the end of the range.
std::vector<double> spread_evenly(double first_hz, double last_hz) {
  std::vector<double> mhz;
  for (size_t k = 0; k < kMaxFrequencies; ++k) {
    const double hz = k + 1 == kMaxFrequencies
                          ? last_hz
                          : first_hz + (last_hz - first_hz) * static_cast<double>(k) / 9.0;
    mhz.push_back(hz / 1e6);
  }
  return mhz;
}

}  // namespace

// The first pass gives the range against which requested frequencies are checked. A short file
// without requests is answered from the samples already held; otherwise the file is opened again,
// because the first stream has been read to its end, and pick collects the targets.
LoadChoice choose_loads(const StreamOpener& open, const std::string& name,
                        const std::vector<double>& at_mhz) {
  try {
    const auto first_pass = open();
    const Survey s = survey(*first_pass, name);
    LoadChoice choice;
    std::vector<double> targets = at_mhz;
    for (const double f : at_mhz) {
      const double hz = f * 1e6;
      // The ends are compared with the same tolerance as in pick, so asking for the file's first
      // or last frequency isn't refused over a rounding step.
      const bool inside = (hz >= s.first_hz || same_frequency(hz, s.first_hz)) &&
                          (hz <= s.last_hz || same_frequency(hz, s.last_hz));
      if (!inside) {
        throw LoadError(name + ": --load-at " + mhz_text(f) + " MHz lies outside the file's " +
                        mhz_text(s.first_hz / 1e6) + " to " + mhz_text(s.last_hz / 1e6) + " MHz");
      }
    }
    if (targets.empty() && static_cast<size_t>(s.count) <= kMaxFrequencies) {
      for (const auto& sample : s.samples) {
        choice.points.push_back(
            to_point(sample.freq_hz / 1e6, sample.z_ohms, line_of(name, sample.line)));
      }
      return choice;
    }
    if (targets.empty()) {
      targets = spread_evenly(s.first_hz, s.last_hz);
      choice.note = name + " has " + std::to_string(s.count) +
                    " frequencies; the design takes ten spread evenly from " +
                    mhz_text(s.first_hz / 1e6) + " to " + mhz_text(s.last_hz / 1e6) +
                    " MHz (--load-at F1,F2,... chooses others)";
    }
    const auto second_pass = open();
    choice.points = pick(*second_pass, name, targets);
    return choice;
  } catch (const touchstone::FileError& e) {
    // The reader's errors carry a line number but not the file's name, so both are joined here
    // into the one error type callers handle.
    throw LoadError(line_of(name, e.line()) + ": " + e.what());
  }
}

namespace {

// The load file read a block at a time straight from its descriptor, so that a read that fails
// (a directory, an I/O error) is refused with the system's reason instead of ending the stream
// in an exception of the library's own.
class LoadFileBuffer : public std::streambuf {
 public:
  // path_ is set before the open because refuse puts it in its message. When this throws, the
  // destructor doesn't run, so there is no invalid descriptor to close.
  explicit LoadFileBuffer(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) refuse(errno);
  }
  ~LoadFileBuffer() override { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  LoadFileBuffer(const LoadFileBuffer&) = delete;
  LoadFileBuffer& operator=(const LoadFileBuffer&) = delete;

 protected:
  // Refills the block once its characters are used up. A read interrupted by a signal is repeated.
  // A directory can be opened read-only, so its failure shows up here rather than in the
  // constructor.
  int_type underflow() override {
    ssize_t n = 0;
    do {
      n = ::read(fd_, block_, sizeof block_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) refuse(errno);
    if (n == 0) return traits_type::eof();
    setg(block_, block_, block_ + n);
    // The conversion keeps a byte of 0xFF distinct from the end-of-file value.
    return traits_type::to_int_type(block_[0]);
  }

 private:
  [[noreturn]] void refuse(int error) const {
    throw LoadError("cannot read load file '" + path_ + "': " + std::strerror(error));
  }

  std::string path_;
  int fd_ = -1;
  char block_[64 * 1024];
};

class LoadFileStream : public std::istream {
 public:
  // The base class is built before buffer_ exists, so it starts without a buffer and gets it in
  // the body; setting it also clears the error state that a null buffer leaves.
  explicit LoadFileStream(const std::string& path) : std::istream(nullptr), buffer_(path) {
    rdbuf(&buffer_);
  }

 private:
  LoadFileBuffer buffer_;
};

}  // namespace

LoadChoice read_load_file(const std::string& path, const std::vector<double>& at_mhz) {
  const StreamOpener open = [&path]() -> std::unique_ptr<std::istream> {
    return std::make_unique<LoadFileStream>(path);
  };
  return choose_loads(open, path, at_mhz);
}

// Every item must be a number from end to end: "7.1,14.2" gives two values, while "7MHz", " 14"
// and the empty item after a trailing comma are refused. `why` is written only on a refusal.
std::optional<std::vector<double>> parse_frequency_list(const std::string& text, std::string& why) {
  std::vector<double> mhz;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    double value = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || error != std::errc() || end != item.data() + item.size() ||
        !std::isfinite(value) || value <= 0) {
      why = "--load-at takes frequencies in MHz above 0, separated by commas, not '" + item + "'";
      return std::nullopt;
    }
    mhz.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (mhz.size() > kMaxFrequencies) {
    why = "--load-at takes at most ten frequencies, not " + std::to_string(mhz.size());
    return std::nullopt;
  }
  return mhz;
}

// The shortest digits that give the same float back, with a capital E: 0.1 gives "0.1" and 1e10
// gives "1E+10".
std::string typed_number(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  std::string shortest(text, error == std::errc() ? end : text);
  for (char& c : shortest) {
    if (c == 'e') c = 'E';
  }
  // The text is checked with the number parser itself. If that yields another value, nine
  // significant digits are used, which are enough to tell any two floats apart.
  if (basrt::parse_number_prefix(shortest) == value) return shortest;
  std::snprintf(text, sizeof text, "%.9G", static_cast<double>(value));
  return text;
}

// The order follows the dialog's questions: the count, then for each point its frequency and its
// "R,X" pair. One point at 7 MHz with 50 and -20 ohms gives "1", "7", "50,-20".
std::vector<std::string> load_entry_lines(const std::vector<LoadPoint>& points) {
  std::vector<std::string> lines{std::to_string(points.size())};
  for (const auto& p : points) {
    lines.push_back(typed_number(p.freq_mhz));
    lines.push_back(typed_number(p.r_ohms) + "," + typed_number(p.x_ohms));
  }
  return lines;
}

}  // namespace zdesign
