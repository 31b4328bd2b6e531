// The floor under the band's figures: a plain program that does what `zdesign --load FILE
// --sweep --network` does for the band, once and with the C library alone. It reads a version 1
// Touchstone file (one frequency a line, S parameters in RI, MA or DB), takes port 1 with port 2
// terminated in the reference as the load, passes every frequency through SECTIONS (from the load
// outward, "L:uH" a series inductor, "C:pF" a shunt capacitor) in long double, and writes the
// band through them (S11 against 50 ohms) and the sections as a two-port, each once, in the same
// format: "%.15Lg" numbers and the frequency in MHz with the digits that read back.
//
//     band_floor IN.s2p SWEEP.s1p NETWORK.s2p C:16.76 L:0.04695 ...
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<long double>;

struct Point {
  double mhz;
  Complex z;
};

struct Section {
  bool shunt_c;  // else a series inductor
  long double value;
};

// The frequency as the files write it: at least the digits before the point, then the fewest
// that read back.
int frequency_text(double mhz, char* text) {
  const int whole = std::fabs(mhz) >= 1 ? static_cast<int>(std::log10(std::fabs(mhz))) + 1 : 1;
  int length = 0;
  for (int digits = std::min(whole, 17); digits <= 17; ++digits) {
    length = static_cast<int>(
        std::to_chars(text, text + 39, mhz, std::chars_format::general, digits).ptr - text);
    text[length] = 0;
    if (std::strtod(text, nullptr) == mhz) break;
  }
  return length;
}

bool read_file(const char* path, std::vector<Point>& points) {
  std::FILE* in = std::fopen(path, "r");
  if (in == nullptr) return false;
  double unit = 1e9;
  long double reference = 50;
  char format[3] = "MA";
  char line[4096];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    if (char* bang = std::strchr(line, '!')) *bang = 0;
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '#') {
      for (char* word = std::strtok(p + 1, " \t\r\n"); word;
           word = std::strtok(nullptr, " \t\r\n")) {
        if (!strcasecmp(word, "HZ")) unit = 1;
        if (!strcasecmp(word, "KHZ")) unit = 1e3;
        if (!strcasecmp(word, "MHZ")) unit = 1e6;
        if (!strcasecmp(word, "GHZ")) unit = 1e9;
        if (!strcasecmp(word, "RI") || !strcasecmp(word, "MA") || !strcasecmp(word, "DB")) {
          format[0] = static_cast<char>(std::toupper(word[0]));
          format[1] = static_cast<char>(std::toupper(word[1]));
        }
        if (!strcasecmp(word, "R"))
          reference = std::strtold(std::strtok(nullptr, " \t\r\n"), nullptr);
      }
      continue;
    }
    char* end = nullptr;
    const double f = std::strtod(p, &end);
    if (end == p) continue;
    const double a = std::strtod(end, &end);
    const double b = std::strtod(end, &end);
    const long double radians = b * 3.14159265358979323846264338327950288L / 180;
    Complex gamma = format[0] == 'R'   ? Complex(a, b)
                    : format[0] == 'M' ? std::polar<long double>(a, radians)
                                       : std::polar<long double>(std::pow(10.0L, a / 20), radians);
    points.push_back({f * unit / 1e6, reference * (1.0L + gamma) / (1.0L - gamma)});
  }
  std::fclose(in);
  return true;
}

// The chain (ABCD) matrix of the sections, the last one at port 1.
void chain(const std::vector<Section>& sections, double mhz, Complex m[4]) {
  const long double w = 2 * 3.141593L * mhz;
  m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1;
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    Complex s[4] = {1, 0, 0, 1};
    if (it->shunt_c)
      s[2] = Complex(0, w * it->value * 1e-6L);
    else
      s[1] = Complex(0, w * it->value);
    const Complex p[4] = {m[0], m[1], m[2], m[3]};
    m[0] = p[0] * s[0] + p[1] * s[2];
    m[1] = p[0] * s[1] + p[1] * s[3];
    m[2] = p[2] * s[0] + p[3] * s[2];
    m[3] = p[2] * s[1] + p[3] * s[3];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: band_floor IN SWEEP.s1p NETWORK.s2p [C:pF|L:uH]...\n");
    return 2;
  }
  std::vector<Section> sections;
  for (int i = 4; i < argc; ++i)
    sections.push_back({argv[i][0] == 'C', std::strtold(argv[i] + 2, nullptr)});
  std::vector<Point> points;
  if (!read_file(argv[1], points)) return 1;
  std::FILE* sweep = std::fopen(argv[2], "w");
  std::FILE* network = std::fopen(argv[3], "w");
  if (sweep == nullptr || network == nullptr) return 1;
  std::fprintf(sweep, "! the band through the sections\n# MHZ S RI R 50\n");
  std::fprintf(network, "! the sections as a two-port\n# MHZ S RI R 50\n");
  const long double z0 = 50;
  for (const Point& p : points) {
    char freq[40];
    frequency_text(p.mhz, freq);
    Complex m[4];
    chain(sections, p.mhz, m);
    const Complex zin = (m[0] * p.z + m[1]) / (m[2] * p.z + m[3]);
    const Complex g = (zin - z0) / (zin + z0);
    std::fprintf(sweep, "%s %.15Lg %.15Lg\n", freq, g.real(), g.imag());
    const Complex b = m[1] / z0, c = m[2] * z0;
    const Complex delta = m[0] + b + c + m[3];
    const Complex s[4] = {(m[0] + b - c - m[3]) / delta,
                          2.0L / delta,
                          2.0L * (m[0] * m[3] - m[1] * m[2]) / delta,
                          (-m[0] + b - c + m[3]) / delta};
    std::fprintf(network, "%s", freq);
    for (const Complex& v : s) std::fprintf(network, " %.15Lg %.15Lg", v.real(), v.imag());
    std::fprintf(network, "\n");
  }
  return std::fclose(sweep) != 0 || std::fclose(network) != 0;
}
