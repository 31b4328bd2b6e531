// Choosing the design frequencies of a measured load and typing them for the user.
//
// The file is read once to check all of it, to learn its frequency range and to take the
// impedances at frequencies named beforehand; when the ten are spread over the range, it is read
// a second time, from the same descriptor, and that reading must find the very samples of the
// first. Only a few samples are kept at any time.
#include "rf/load_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <streambuf>

#include "common/devices/file_io.h"
#include "common/ext_complex.h"
#include "common/float_chars.h"
#include "common/line_items.h"
#include "rf/number_text.h"
#include "rf/touchstone.h"

namespace rf {

namespace {

constexpr size_t kMaxFrequencies = 10;

// The shortest text that reads back as `mhz`: 100.000000001, where %.17g would say
// 100.00000000099999; 100, not 1e+02.
std::string exact_mhz(double mhz) {
  return frequency_text(mhz, false);
}

// A frequency within a relative 1e-9 of a sample's is that sample's: the file's own last point
// (109.999999992 GHz) is "110000" to whoever asks for it in MHz.
bool same_frequency(double a_hz, double b_hz) {
  return std::fabs(a_hz - b_hz) <= 1e-9 * std::max(std::fabs(a_hz), std::fabs(b_hz));
}

// The frequency and impedance as the design stores them, or a refusal naming where they came
// from.
ImpedanceAt to_point(double freq_mhz, std::complex<double> z, const std::string& where) {
  if (!(std::fabs(freq_mhz) <= FLT_MAX)) {
    throw LoadError(where + ": the frequency " + mhz_digits(freq_mhz) +
                    " MHz is too large for the design");
  }
  const bool fits = std::isfinite(z.real()) && std::isfinite(z.imag()) &&
                    std::fabs(z.real()) <= FLT_MAX && std::fabs(z.imag()) <= FLT_MAX;
  if (!fits) {
    throw LoadError(where + ": the impedance at " + mhz_digits(freq_mhz) +
                    " MHz is not finite (an open circuit)");
  }
  return {static_cast<float>(freq_mhz),
          {static_cast<float>(z.real()), static_cast<float>(z.imag())},
          true};
}

std::string line_of(const std::string& name, long long line) {
  return name + ": line " + std::to_string(line);
}

// The impedance at `target_hz` from the samples on either side, linear in the reflection
// coefficient (against port 1's reference resistance).
std::complex<double> interpolate(const touchstone::Sample& a, const touchstone::Sample& b,
                                 double target_hz, double reference_ohms) {
  using basrt::Ext;
  using Complex = basrt::ExtComplex;
  const Ext t = (Ext(target_hz) - Ext(a.freq_hz)) / Ext(b.freq_hz - a.freq_hz);
  const Complex ga{Ext(a.gamma.real()), Ext(a.gamma.imag())};
  const Complex gb{Ext(b.gamma.real()), Ext(b.gamma.imag())};
  const Complex g = ga + t * (gb - ga);
  const Complex d = Ext(1) - g;
  if (d == Ext(0)) return {INFINITY, INFINITY};
  const Complex z = Ext(reference_ohms) * (Ext(1) + g) / d;
  return {static_cast<double>(z.real()), static_cast<double>(z.imag())};
}

// A sample as the band keeps it: an impedance a single cannot hold is an open.
ImpedanceAt band_sample(const touchstone::Sample& s) {
  const bool fits = std::isfinite(s.z_ohms.real()) && std::isfinite(s.z_ohms.imag()) &&
                    std::fabs(s.z_ohms.real()) <= FLT_MAX && std::fabs(s.z_ohms.imag()) <= FLT_MAX;
  if (!fits) return {s.freq_hz / 1e6, {}, false, true};
  return {s.freq_hz / 1e6,
          {static_cast<float>(s.z_ohms.real()), static_cast<float>(s.z_ohms.imag())},
          false,
          false};
}

// A design frequency (as the file or the list gives it, and as the design stores it) and where
// in the file its impedance came from.
struct Taken {
  ImpedanceAt point;
  double mhz = 0;
  std::string where;
};

// One reading of the whole file: its range, the frequencies above 0 (a sweep from DC has one
// point the design cannot take), the first samples, a fingerprint of every sample, and the
// impedances at the targets asked for beforehand, picked on the way.
class Reading {
 public:
  // With `band`, every sample is kept there too, as the band of the load file takes it.
  Reading(const std::string& name, const std::vector<double>& targets_mhz,
          std::vector<ImpedanceAt>* band = nullptr)
      : name_(name), targets_mhz_(targets_mhz), taken_(targets_mhz.size()), band_(band) {
    for (size_t i = 0; i < targets_mhz.size(); ++i) order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      return targets_mhz[a] < targets_mhz[b];
    });
  }

  void read(std::istream& in) {
    touchstone::Reader reader(in, name_);
    while (const auto sample = reader.next()) take(*sample, reader.reference_ohms());
  }

  double first_hz = 0;
  double last_hz = 0;
  double first_above_0_hz = 0;
  long long count = 0;
  long long above_0 = 0;
  std::uint64_t fingerprint = 14695981039346656037ULL;  // FNV-1a over every sample
  std::vector<touchstone::Sample> samples;              // the first kMaxFrequencies + 1
  const std::vector<Taken>& taken() const { return taken_; }

 private:
  void take(const touchstone::Sample& s, double reference_ohms) {
    if (band_ != nullptr) band_->push_back(band_sample(s));
    if (count == 0) first_hz = s.freq_hz;
    last_hz = s.freq_hz;
    ++count;
    if (s.freq_hz > 0 && above_0++ == 0) first_above_0_hz = s.freq_hz;
    if (samples.size() <= kMaxFrequencies) samples.push_back(s);
    for (const double v :
         {s.freq_hz, s.z_ohms.real(), s.z_ohms.imag(), static_cast<double>(s.line)})
      mix(v);
    pick(s, reference_ohms);
    previous_ = s;
  }

  void mix(double v) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (const unsigned char b : bytes) fingerprint = (fingerprint ^ b) * 1099511628211ULL;
  }

  void pick(const touchstone::Sample& s, double reference_ohms) {
    for (; done_ < order_.size(); ++done_) {
      const size_t i = order_[done_];
      const double freq = targets_mhz_[i];
      const double target_hz = freq * 1e6;
      if (same_frequency(target_hz, s.freq_hz)) {
        taken_[i] = {to_point(s.freq_hz / 1e6, s.z_ohms, line_of(name_, s.line)),
                     s.freq_hz / 1e6,
                     line_of(name_, s.line)};
      } else if (target_hz < s.freq_hz && previous_) {
        const std::string where =
            name_ + ": lines " + std::to_string(previous_->line) + " and " + std::to_string(s.line);
        taken_[i] = {to_point(freq, interpolate(*previous_, s, target_hz, reference_ohms), where),
                     freq,
                     where};
      } else {
        break;
      }
    }
  }

  std::string name_;
  std::vector<double> targets_mhz_;
  std::vector<size_t> order_;
  size_t done_ = 0;
  std::vector<Taken> taken_;
  std::optional<touchstone::Sample> previous_;
  std::vector<ImpedanceAt>* band_;
};

// "F MHz lies outside the file's A to B MHz", with as many digits as it takes for the numbers
// printed to show it (at 9, 110000.0002 and the file's 109999.999992 would both read 110000).
std::string outside_text(const Reading& r, double f_mhz) {
  const double first = r.first_hz / 1e6;
  const double last = r.last_hz / 1e6;
  int digits = 9;
  for (; digits < 17; ++digits) {
    const double f = std::strtod(mhz_digits(f_mhz, digits).c_str(), nullptr);
    const double a = std::strtod(mhz_digits(first, digits).c_str(), nullptr);
    const double b = std::strtod(mhz_digits(last, digits).c_str(), nullptr);
    if (f < a || f > b) break;
  }
  return "--load-at " + mhz_digits(f_mhz, digits) + " MHz lies outside the file's " +
         mhz_digits(first, digits) + " to " + mhz_digits(last, digits) + " MHz";
}

void check_inside(const Reading& r, const std::string& name, const std::vector<double>& at_mhz) {
  for (const double f : at_mhz) {
    const double hz = f * 1e6;
    const bool inside = (hz >= r.first_hz || same_frequency(hz, r.first_hz)) &&
                        (hz <= r.last_hz || same_frequency(hz, r.last_hz));
    if (!inside) throw LoadError(name + ": " + outside_text(r, f));
  }
}

// The design keeps its frequencies as singles in MHz: frequencies that rise in the file must
// still rise there, and none may become 0 (1e-300 Hz), or the design would hold one frequency
// twice with two impedances.
void check_rising_in_single(const std::vector<Taken>& taken) {
  for (size_t i = 0; i < taken.size(); ++i) {
    const Taken& t = taken[i];
    if (t.point.freq_mhz <= 0) {
      throw LoadError(t.where + ": the frequency " + mhz_digits(t.mhz) +
                      " MHz is 0 in the design's single precision");
    }
    if (i > 0 && t.point.freq_mhz <= taken[i - 1].point.freq_mhz) {
      throw LoadError(t.where + ": the frequency " + exact_mhz(t.mhz) + " MHz and the " +
                      exact_mhz(taken[i - 1].mhz) + " MHz before it (" + taken[i - 1].where +
                      ") are one frequency in the design's single precision");
    }
  }
}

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

// Every frequency of a file of at most ten above 0; a point at 0 Hz is left out.
std::vector<Taken> every_frequency(const Reading& r, const std::string& name) {
  std::vector<Taken> taken;
  for (const auto& sample : r.samples) {
    if (sample.freq_hz <= 0) continue;
    const std::string where = line_of(name, sample.line);
    taken.push_back(
        {to_point(sample.freq_hz / 1e6, sample.z_ohms, where), sample.freq_hz / 1e6, where});
  }
  return taken;
}

std::vector<ImpedanceAt> points_of(const std::vector<Taken>& taken) {
  std::vector<ImpedanceAt> points;
  for (const auto& t : taken) points.push_back(t.point);
  return points;
}

}  // namespace

LoadChoice choose_loads(const StreamOpener& open, const std::string& name,
                        const std::vector<double>& at_mhz, bool keep_band) {
  try {
    LoadChoice choice;
    Reading first(name, at_mhz, keep_band ? &choice.band : nullptr);
    first.read(*open());
    check_inside(first, name, at_mhz);
    if (!at_mhz.empty()) {
      choice.points = points_of(first.taken());
      return choice;
    }
    if (first.above_0 == 0)
      throw LoadError(line_of(name, first.samples[0].line) +
                      ": no frequency above 0 Hz for the design");
    if (first.above_0 <= static_cast<long long>(kMaxFrequencies)) {
      const std::vector<Taken> taken = every_frequency(first, name);
      check_rising_in_single(taken);
      choice.points = points_of(taken);
      if (first.count > first.above_0) {
        choice.note = line_of(name, first.samples[0].line) +
                      ": the design leaves out 0 Hz and takes the frequencies above it";
      }
      return choice;
    }
    const std::vector<double> targets = spread_evenly(first.first_above_0_hz, first.last_hz);
    Reading second(name, targets);
    second.read(*open());
    if (second.count != first.count || second.fingerprint != first.fingerprint) {
      throw LoadError(name + ": the file changed while it was read (its second reading found " +
                      std::to_string(second.count) +
                      " frequencies, or other values, where the "
                      "first found " +
                      std::to_string(first.count) + ")");
    }
    check_rising_in_single(second.taken());
    choice.points = points_of(second.taken());
    choice.note = name + " has " + std::to_string(first.count) +
                  " frequencies; the design takes ten spread evenly from " +
                  mhz_digits(first.first_above_0_hz / 1e6) + " to " +
                  mhz_digits(first.last_hz / 1e6) + " MHz (--load-at F1,F2,... chooses others)";
    return choice;
  } catch (const touchstone::FileError& e) {
    throw LoadError(line_of(name, e.line()) + ": " + e.what());
  }
}

namespace {

// The load file, opened once and read a block at a time straight from its descriptor, so that a
// read that fails (a directory, an I/O error) is refused with the system's reason instead of
// ending the stream in an exception of the library's own. A second reading starts again at the
// beginning of the same descriptor, so that a file replaced meanwhile (by mv) is not read in its
// place; a pipe or FIFO, which cannot start again (a second open would wait for a writer that
// has gone), is kept in an unnamed temporary file as the first reading goes.
class LoadFileSource {
 public:
  explicit LoadFileSource(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) refuse(errno);
    if (::lseek(fd_, 0, SEEK_CUR) < 0 && errno == ESPIPE) {
      spool_ = std::tmpfile();
      if (spool_ == nullptr) spool_error_ = errno;
    }
  }
  ~LoadFileSource() {
    ::close(fd_);
    if (spool_ != nullptr) std::fclose(spool_);
  }
  LoadFileSource(const LoadFileSource&) = delete;
  LoadFileSource& operator=(const LoadFileSource&) = delete;

  // Up to `size` bytes of the present reading; 0 at its end.
  size_t read(char* into, size_t size) {
    const int from = reading_again_ && spool_ != nullptr ? ::fileno(spool_) : fd_;
    ssize_t n = 0;
    do {
      n = ::read(from, into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) refuse(errno);
    if (!reading_again_ && spool_ != nullptr && spool_error_ == 0) {
      spool_error_ =
          basrt::write_all(::fileno(spool_), std::string_view(into, static_cast<size_t>(n)));
    }
    return static_cast<size_t>(n);
  }

  void start_again() {
    if (spool_error_ != 0) {
      throw LoadError("cannot keep load file '" + path_ +
                      "' for its second reading: " + std::strerror(spool_error_));
    }
    const int fd = spool_ != nullptr ? ::fileno(spool_) : fd_;
    if (::lseek(fd, 0, SEEK_SET) < 0) refuse(errno);
    reading_again_ = true;
  }

 private:
  [[noreturn]] void refuse(int error) const {
    throw LoadError("cannot read load file '" + path_ + "': " + std::strerror(error));
  }

  std::string path_;
  int fd_ = -1;
  std::FILE* spool_ = nullptr;
  int spool_error_ = 0;
  bool reading_again_ = false;
};

class LoadFileBuffer : public std::streambuf {
 public:
  explicit LoadFileBuffer(LoadFileSource& source) : source_(source) {}

 protected:
  int_type underflow() override {
    const size_t n = source_.read(block_, sizeof block_);
    if (n == 0) return traits_type::eof();
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  LoadFileSource& source_;
  char block_[64 * 1024];
};

class LoadFileStream : public std::istream {
 public:
  explicit LoadFileStream(LoadFileSource& source) : std::istream(nullptr), buffer_(source) {
    rdbuf(&buffer_);
  }

 private:
  LoadFileBuffer buffer_;
};

}  // namespace

LoadChoice read_load_file(const std::string& path, const std::vector<double>& at_mhz,
                          bool keep_band) {
  LoadFileSource source(path);
  bool read_before = false;
  const StreamOpener open = [&]() -> std::unique_ptr<std::istream> {
    if (read_before) source.start_again();
    read_before = true;
    return std::make_unique<LoadFileStream>(source);
  };
  return choose_loads(open, path, at_mhz, keep_band);
}

std::optional<std::vector<double>> parse_frequency_list(const std::string& text, std::string& why) {
  std::vector<double> mhz;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    double value = 0;
    const auto [end, error] =
        basrt::float_from_chars(item.data(), item.data() + item.size(), value);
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
  // The design keeps each frequency as a single: two that are one there would be one frequency
  // with two impedances, and one that is 0 there a frequency the design cannot take.
  for (size_t i = 0; i < mhz.size(); ++i) {
    if (mhz[i] > FLT_MAX) continue;  // too large for the design: refused with the file's range
    const auto single = static_cast<float>(mhz[i]);
    if (single <= 0) {
      why = "--load-at " + mhz_digits(mhz[i]) + " MHz is 0 in the design's single precision";
      return std::nullopt;
    }
    for (size_t j = 0; j < i; ++j) {
      if (mhz[j] <= FLT_MAX && static_cast<float>(mhz[j]) == single) {
        why = "--load-at " + exact_mhz(mhz[j]) + " and " + exact_mhz(mhz[i]) +
              " MHz are one frequency in the design's single precision";
        return std::nullopt;
      }
    }
  }
  return mhz;
}

std::vector<std::string> load_entry_lines(const std::vector<ImpedanceAt>& points) {
  std::vector<std::string> lines{std::to_string(points.size())};
  for (const auto& p : points) {
    // A design frequency is a single widened: narrowing it again is exact.
    lines.push_back(typed_number(static_cast<float>(p.freq_mhz)));
    lines.push_back(typed_number(p.z.r) + "," + typed_number(p.z.x));
  }
  return lines;
}

}  // namespace rf
