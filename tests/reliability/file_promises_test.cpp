// The promises the programs make about the files they read and write, each kept by a row run
// through the real programs as a shell script starts them: PDFs that strict readers open, a paper
// setting read without hanging, outputs that never write over an input or each other, a load file
// read once and taken in the design's own precision, files with the mode the umask gives, no
// temporary left by a signal, and names as long as the directory takes.
//
// | rows | promise                                                                      |
// |------|------------------------------------------------------------------------------|
// | 1    | every PDF written, after every line, opens in qpdf, mupdf and strict pypdf   |
// |      | (2,000 copies: pdf_soak_test.cpp)                                            |
// | 2    | PAPERCONF is read one short line, without waiting                            |
// | 3    | an output that is an input or another output is refused at start             |
// |      | (or a file the record writes in the --record directory)                      |
// | 4    | a FIFO load file is read once (a changed regular file: load_file_test.cpp)   |
// | 5    | a sweep from DC spreads its ten over the frequencies above 0                 |
// | 6    | a frequency within 1e-9 of an end is that end; a refusal shows the digits    |
// | 7    | a byte-order mark, CR line ends and a trailing Ctrl-Z are read as the file   |
// | 8    | (pty_signals_test.cpp: the ten-spread note on a terminal before the screen)  |
// | 9    | the design's frequencies rise in single precision                            |
// | 10   | files take the mode the umask gives; a replaced file keeps mode and owner    |
// |      | (its own, never those of a symbolic link's target put in its place)          |
// | 11   | (FileSignals below: no temporary left by a signal that ends the program)     |
// | 12   | a name as long as the directory takes has room for its temporary             |
// | 13   | (touchstone_test.cpp: lines counted past 2^31)                               |
// | 14   | on a disk without hard links the PDF and the F12 dumps are written whole,    |
// |      | a name that is taken kept (a seam that refuses link, and a real FAT image)   |
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/programs.h"
#include "tests/reliability/shell_cases.h"
#include "tests/support/pdf_readers.h"
#include "tests/support/subprocess.h"

namespace {

using reliability::all_of;
using reliability::file_exists;
using reliability::file_holds;
using reliability::file_missing;
using reliability::FileCheck;
using reliability::kRangecalcPrints;
using reliability::kZdesignPrints;
using reliability::no_temporary_in;
using reliability::Program;
using reliability::ShellCase;

// A design answered from a load file: hardware 1, z0 50, [the loads], satisfied, not printed,
// no section, and the end.
const std::string kLoadKeys = "1\n50\nY\nN\n14\nN\n";

// A one-port sweep of `n` frequencies in MHz from `first` in steps of `step`, its reflection
// coefficient 0.2 + j0.1 throughout (73.077 + j15.385 ohms against 50), made by awk.
std::string sweep(const std::string& file, int n, double first, double step) {
  std::ostringstream s;
  s << "awk 'BEGIN { print \"# MHZ S RI R 50\"; for (i = 0; i < " << n
    << "; i++) printf \"%.9g 0.2 0.1\\n\", " << first << " + i * " << step << " }' > " << file
    << " && ";
  return s.str();
}

FileCheck pdf_opens_everywhere(const std::string& name, pdf_readers::Cuts cuts) {
  return [=](const std::string& dir) { return pdf_readers::complaints(dir + "/" + name, cuts); };
}

// The PDF read out whole onto an ordinary disk, where the readers open it: fusefat now and then
// hands wrong bytes to a reader that seeks about (qpdf), whoever wrote the file.
FileCheck pdf_read_out_opens_everywhere(const std::string& name) {
  return [=](const std::string& dir) {
    const std::string copy = subprocess::make_temp_dir() + "/" + name;
    std::ofstream(copy, std::ios::binary) << subprocess::read_file(dir + "/" + name);
    return pdf_readers::complaints(copy);
  };
}

FileCheck same_content(const std::string& a, const std::string& b) {
  return [=](const std::string& dir) -> std::string {
    const std::string x = subprocess::read_file(dir + "/" + a);
    return !x.empty() && x == subprocess::read_file(dir + "/" + b) ? "" : a + " differs from " + b;
  };
}

FileCheck file_contains(const std::string& name, const std::string& text) {
  return [=](const std::string& dir) -> std::string {
    const std::string got = subprocess::read_file(dir + "/" + name);
    return got.find(text) != std::string::npos ? "" : name + " lacks [" + text + "]:\n" + got;
  };
}

// The data lines of a Touchstone file written by zdesign, S in RI: frequency, real, imaginary.
struct Point {
  double mhz, re, im;
};

FileCheck network_holds(const std::string& name, const std::vector<Point>& expected) {
  return [=](const std::string& dir) -> std::string {
    std::istringstream in(subprocess::read_file(dir + "/" + name));
    std::vector<Point> got;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '!' || line[0] == '#') continue;
      Point p{};
      std::istringstream(line) >> p.mhz >> p.re >> p.im;
      got.push_back(p);
    }
    std::ostringstream why;
    if (got.size() != expected.size()) {
      why << name << " has " << got.size() << " points, not " << expected.size() << "\n";
    }
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      const Point& g = got[i];
      const Point& e = expected[i];
      if (std::fabs(g.mhz - e.mhz) > 1e-6 * e.mhz || std::fabs(g.re - e.re) > 1e-6 ||
          std::fabs(g.im - e.im) > 1e-6) {
        why << name << " point " << i << ": " << g.mhz << " " << g.re << " " << g.im
            << " instead of " << e.mhz << " " << e.re << " " << e.im << "\n";
      }
    }
    return why.str();
  };
}

FileCheck mode_is(const std::string& name, mode_t mode) {
  return [=](const std::string& dir) -> std::string {
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) != 0) return name + " is missing";
    if ((st.st_mode & 07777) == mode) return "";
    std::ostringstream why;
    why << name << " has mode " << std::oct << (st.st_mode & 07777) << ", not " << mode;
    return why.str();
  };
}

// The name itself (lstat): a regular file of this mode and of the one who ran the program.
FileCheck our_regular_file(const std::string& name, mode_t mode) {
  return [=](const std::string& dir) -> std::string {
    struct stat st {};
    if (::lstat((dir + "/" + name).c_str(), &st) != 0) return name + " is missing";
    std::ostringstream why;
    if (!S_ISREG(st.st_mode)) why << name << " is no regular file\n";
    if ((st.st_mode & 07777) != mode) {
      why << name << " has mode " << std::oct << (st.st_mode & 07777) << ", not " << mode << "\n";
    }
    if (st.st_uid != ::geteuid()) why << name << " is owned by " << std::dec << st.st_uid << "\n";
    return why.str();
  };
}

// Only root may make a file another owner's, so the owner is checked where the script could.
FileCheck owner_is_nobody_when_root(const std::string& name) {
  return [=](const std::string& dir) -> std::string {
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) != 0) return name + " is missing";
    if (::geteuid() != 0 || (st.st_uid == 65534 && st.st_gid == 65534)) return "";
    return name + " is owned by " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  };
}

// The PDF's sheet width from its page object.
FileCheck sheet_is_letter(const std::string& name) {
  return file_contains(name, "/MediaBox[0 0 612.00 792.00]");
}

// --- the rows ------------------------------------------------------------------------------------

std::vector<ShellCase> pdf_and_paper_rows() {
  const std::string screen_copy = kZdesignPrints + "1\n100\n2\n";
  return {
      {"1. every PDF zdesign writes opens in qpdf, mupdf and strict pypdf after every line",
       Program::kZdesign,
       "exec \"$0\" --printer p.pdf",
       screen_copy,
       3,
       "zdesign: input ended",
       pdf_opens_everywhere("p.pdf", pdf_readers::Cuts::kEvery)},
      {"1. every PDF rangecalc writes opens in qpdf, mupdf and strict pypdf after every line",
       Program::kRangecalc,
       "exec \"$0\" --printer p.pdf",
       kRangecalcPrints,
       3,
       "rangecalc: input ended",
       pdf_opens_everywhere("p.pdf", pdf_readers::Cuts::kEvery)},
      {"2. PAPERCONF naming an endless device is read one short line: Letter, at once",
       Program::kZdesign,
       "PAPERCONF=/dev/zero exec timeout 10 \"$0\" --printer p.pdf",
       kZdesignPrints,
       3,
       "zdesign: input ended",
       sheet_is_letter("p.pdf")},
      {"2. PAPERCONF naming a FIFO nobody writes holds nothing up",
       Program::kZdesign,
       "mkfifo f && PAPERCONF=f exec timeout 10 \"$0\" --printer p.pdf",
       kZdesignPrints,
       3,
       "zdesign: input ended",
       sheet_is_letter("p.pdf")},
      {"2. PAPERCONF naming a FIFO whose writer stays silent holds nothing up",
       Program::kRangecalc,
       "mkfifo f && { sleep 20 > f 2>/dev/null & } && PAPERCONF=f timeout 10 \"$0\" --printer "
       "p.pdf; s=$?; kill $! 2>/dev/null; exit $s",
       kRangecalcPrints,
       3,
       "rangecalc: input ended",
       sheet_is_letter("p.pdf")},
  };
}

std::vector<ShellCase> same_file_rows() {
  const std::string load = sweep("a.s1p", 31, 100, 1) + "cp a.s1p copy.s1p && ";
  const std::string refused = "is the same file as ";
  return {
      {"3. --touchstone onto the --load file is refused at start, the measurement kept",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --touchstone a.s1p",
       kLoadKeys,
       2,
       "zdesign: --touchstone 'a.s1p' " + refused + "--load 'a.s1p'",
       same_content("a.s1p", "copy.s1p")},
      {"3. --touchstone through a symbolic link to the --load file is refused",
       Program::kZdesign,
       load + "ln -s a.s1p l.s1p && exec \"$0\" --load a.s1p --touchstone l.s1p",
       kLoadKeys,
       2,
       "zdesign: --touchstone 'l.s1p' " + refused + "--load 'a.s1p'",
       same_content("a.s1p", "copy.s1p")},
      {"3. --touchstone onto a hard link of the --load file is refused",
       Program::kZdesign,
       load + "ln a.s1p h.s1p && exec \"$0\" --load h.s1p --touchstone a.s1p",
       kLoadKeys,
       2,
       refused + "--load 'h.s1p'",
       same_content("a.s1p", "copy.s1p")},
      {"3. --printer and --touchstone naming one file not made yet are refused",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --printer x.s1p --touchstone ./x.s1p",
       kLoadKeys,
       2,
       "zdesign: --touchstone './x.s1p' " + refused + "--printer 'x.s1p'",
       file_missing("x.s1p")},
      {"3. --keys-log and --touchstone naming one file are refused, the log kept",
       Program::kZdesign,
       load + "printf 'old\\n' > k && exec \"$0\" --load a.s1p --keys-log k --touchstone k",
       kLoadKeys,
       2,
       "zdesign: --touchstone 'k' " + refused + "--keys-log 'k'",
       file_holds("k", "old\n")},
      {"3. --touchstone onto the default printer file is refused",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --touchstone zdesign.prn",
       kLoadKeys,
       2,
       "zdesign: --touchstone 'zdesign.prn' " + refused + "--printer 'zdesign.prn'",
       file_missing("zdesign.prn")},
      {"3. --sweep onto the --load file is refused at start, the measurement kept",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --sweep a.s1p",
       kLoadKeys,
       2,
       "zdesign: --sweep 'a.s1p' " + refused + "--load 'a.s1p'",
       same_content("a.s1p", "copy.s1p")},
      {"3. --network and --touchstone naming one file are refused",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --touchstone n.s2p --network n.s2p",
       kLoadKeys,
       2,
       "zdesign: --network 'n.s2p' " + refused + "--touchstone 'n.s2p'",
       file_missing("n.s2p")},
      {"3. --plot onto the --keys file is refused, the keys kept",
       Program::kRangecalc,
       "printf '\\n' > k.svg && exec \"$0\" --keys k.svg --plot k.svg",
       kRangecalcPrints,
       2,
       "rangecalc: --plot 'k.svg' " + refused + "--keys 'k.svg'",
       file_holds("k.svg", "\n")},
      {"3. --printer and --keys-log naming one file are refused",
       Program::kRangecalc,
       "exec \"$0\" --printer k --keys-log k",
       kRangecalcPrints,
       2,
       "rangecalc: --keys-log 'k' " + refused + "--printer 'k'",
       file_missing("k")},
      {"3. --printer onto the --keys file is refused, the keys kept",
       Program::kRangecalc,
       "printf '\\n' > k && exec \"$0\" --keys k --printer k",
       kRangecalcPrints,
       2,
       "rangecalc: --printer 'k' " + refused + "--keys 'k'",
       file_holds("k", "\n")},
      {"3. the keys log may be the keys file it replays: a design brought back and continued",
       Program::kZdesign,
       "printf '1\\n' > k && exec \"$0\" --keys k --keys-log k",
       "50\n",
       3,
       "zdesign: input ended",
       file_holds("k", "1\n50\n")},
      {"3. --keys-log naming the third screen's record is refused at start, no record made",
       Program::kZdesign,
       "exec \"$0\" --keys-log rec/000003-line.txt --record rec",
       kZdesignPrints,
       2,
       "zdesign: --keys-log 'rec/000003-line.txt' is a screen's file of --record 'rec': an "
       "output never writes over an input or another output\n",
       file_missing("rec")},
      {"3. --printer naming a screen's bitmap in the record directory, by another way, is refused",
       Program::kRangecalc,
       "mkdir rec && exec \"$0\" --printer ./rec/../rec/000001-line.pbm --record rec/",
       kRangecalcPrints,
       2,
       "rangecalc: --printer './rec/../rec/000001-line.pbm' is a screen's file of --record "
       "'rec/'",
       file_missing("rec/000001-line.pbm")},
      {"3. --touchstone through a symbolic link to a screen's record is refused",
       Program::kZdesign,
       load + "ln -s rec/000002-key.txt t.s1p && exec \"$0\" --load a.s1p --touchstone t.s1p "
              "--record rec",
       kLoadKeys,
       2,
       "zdesign: --touchstone 't.s1p' is a screen's file of --record 'rec'",
       file_missing("rec")},
      {"3. another file in the record directory is no screen's and is taken",
       Program::kZdesign,
       "exec \"$0\" --keys-log rec/keys.log --record rec",
       kZdesignPrints,
       3,
       "zdesign: input ended",
       all_of({file_holds("rec/keys.log", kZdesignPrints), file_exists("rec/000001-line.txt")})},
      {"3. a device may take several outputs",
       Program::kZdesign,
       "exec \"$0\" --printer /dev/null --keys-log /dev/null",
       kZdesignPrints,
       3,
       "zdesign: input ended",
       reliability::nothing_to_check()},
  };
}

std::vector<ShellCase> load_file_rows() {
  // 31 frequencies for the first reading, 3 more for a second open that must never come.
  const std::string fifo =
      "mkfifo f.s1p && A=$(awk 'BEGIN { print \"# MHZ S RI R 50\"; for (i = 0; i < 31; i++) "
      "printf \"%d 0.2 0.1\\n\", 100 + i }') && "
      "{ { printf '%s\\n' \"$A\" > f.s1p; sleep 1; printf '# MHZ S RI R 50\\n1 0 0\\n2 0 0\\n3 0 "
      "0\\n' > "
      "f.s1p; } 2>/dev/null & } && timeout 10 \"$0\" --load f.s1p --touchstone out.s1p > "
      "/dev/null; s=$?; kill $! 2>/dev/null; exit $s";
  std::vector<Point> fifo_points;
  for (int k = 0; k < 10; ++k) fifo_points.push_back({100 + 30.0 * k / 9, 0.2, 0.1});
  std::vector<Point> dc_points;
  for (int k = 0; k < 10; ++k) dc_points.push_back({1 + 29.0 * k / 9, 0.2, 0.1});
  // 75 to 110 GHz, the last point 109.999999992 GHz as an analyser wrote it.
  const std::string w_band =
      "printf '# GHZ S RI R 50\\n75 0.5 0\\n92.5 0.3 0\\n109.999999992 0.2 0.1\\n' > w.s1p && ";
  const std::string w_short =
      "printf '# GHZ S RI R 50\\n75 0.5 0\\n92.5 0.3 0\\n109.9999998 0.2 0.1\\n' > w.s1p && ";
  // 25 + j10 and 30 - j5 ohms (Z normalised to R 50 in the files) against z0 50:
  // S = (Z - 50) / (Z + 50).
  const std::vector<Point> two_loads = {{100, -0.310043668122271, 0.174672489082969},
                                        {200, -0.245136186770428, -0.0778210116731518}};
  const std::string touchstone = " --touchstone out.s1p";
  return {
      {"4. a FIFO load file of more than ten frequencies is read once: no second open, no "
       "invented loads",
       Program::kZdesign,
       fifo,
       kLoadKeys,
       0,
       "zdesign: f.s1p has 31 frequencies; the design takes ten spread evenly from 100 to 130 MHz",
       network_holds("out.s1p", fifo_points)},
      {"5. a sweep from DC spreads its ten over the frequencies above 0: a series C computes",
       Program::kZdesign,
       sweep("dc.s1p", 31, 0, 1) + "exec \"$0\" --load dc.s1p" + touchstone,
       "1\n50\nY\nN\n1\n100\n1\n14\nN\n",
       0,
       "the design takes ten spread evenly from 1 to 30 MHz",
       // Independently: 73.077 + j15.385 ohms and 1 / (j 2 pi f 100 pF) in series, against 50.
       all_of({network_holds("out.s1p",
                             {{1, 0.995075827, -0.0630606311},
                              {4.22222222, 0.915628215, -0.247857776},
                              {7.44444444, 0.774223452, -0.36396208},
                              {10.6666667, 0.627677796, -0.404830788},
                              {13.8888889, 0.507494255, -0.396987417},
                              {17.1111111, 0.418736634, -0.366618854},
                              {20.3333333, 0.355714955, -0.329208718},
                              {23.5555556, 0.311296056, -0.29199115},
                              {26.7777778, 0.279763564, -0.257782041},
                              {30, 0.257083981, -0.227365464}}),
               file_contains("out.s1p", " 1 SERIES C: 100 PF")})},
      {"6. --load-at at the file's own last point (1e-9 away in MHz) is that point",
       Program::kZdesign,
       w_band + "exec \"$0\" --load w.s1p --load-at 110000" + touchstone,
       kLoadKeys,
       0,
       "",
       network_holds("out.s1p", {{110000, 0.2, 0.1}})},
      {"6. --load-at within 1e-9 below the first point is that point",
       Program::kZdesign,
       w_band + "exec \"$0\" --load w.s1p --load-at 74999.99995" + touchstone,
       kLoadKeys,
       0,
       "",
       network_holds("out.s1p", {{75000, 0.5, 0}})},
      {"6. a frequency outside is refused with the digits that show it outside",
       Program::kZdesign,
       w_band + "exec \"$0\" --load w.s1p --load-at 110000.0002" + touchstone,
       kLoadKeys,
       2,
       "zdesign: w.s1p: --load-at 110000.0002 MHz lies outside the file's 75000 to 110000 MHz\n",
       file_missing("out.s1p")},
      {"6. an end that reads 110000 to nine digits is shown with the digits that tell",
       Program::kZdesign,
       w_short + "exec \"$0\" --load w.s1p --load-at 110000" + touchstone,
       kLoadKeys,
       2,
       "zdesign: w.s1p: --load-at 110000 MHz lies outside the file's 75000 to 109999.9998 MHz\n",
       file_missing("out.s1p")},
      {"7. a UTF-8 byte-order mark before the option line is read as the file it is",
       Program::kZdesign,
       "printf '\\357\\273\\277# MHZ Z RI R 50\\n100 0.5 0.2\\n200 0.6 -0.1\\n' > in.s1p && exec "
       "\"$0\" "
       "--load in.s1p" +
           touchstone,
       kLoadKeys,
       0,
       "",
       network_holds("out.s1p", two_loads)},
      {"7. a file with CR line ends only is read line by line",
       Program::kZdesign,
       "printf '! analyser\\r# MHZ Z RI R 50\\r100 0.5 0.2\\r200 0.6 -0.1\\r' > in.s1p && exec "
       "\"$0\" "
       "--load in.s1p" +
           touchstone,
       kLoadKeys,
       0,
       "",
       network_holds("out.s1p", two_loads)},
      {"7. a DOS end-of-file byte at the end is passed over",
       Program::kZdesign,
       "printf '# MHZ Z RI R 50\\r\\n100 0.5 0.2\\r\\n200 0.6 -0.1\\r\\n\\032' > in.s1p && exec "
       "\"$0\" "
       "--load in.s1p" +
           touchstone,
       kLoadKeys,
       0,
       "",
       network_holds("out.s1p", two_loads)},
      {"7. a DOS end-of-file byte right after the last number is passed over",
       Program::kZdesign,
       "printf '# MHZ Z RI R 50\\n100 0.5 0.2\\n200 0.6 -0.1\\032' > in.s1p && exec \"$0\" --load "
       "in.s1p" +
           touchstone,
       kLoadKeys,
       0,
       "",
       network_holds("out.s1p", two_loads)},
      {"9. frequencies that rise in double but are one in single are refused, not five loads",
       Program::kZdesign,
       "printf '# MHZ S RI R 50\\n100.000000000 0.1 0\\n100.000000001 0.2 0\\n' > in.s1p && exec "
       "\"$0\" --load in.s1p",
       kLoadKeys,
       2,
       "zdesign: in.s1p: line 3: the frequency 100.000000001 MHz and the 100 MHz before it "
       "(in.s1p: line 2) are one frequency in the design's single precision\n",
       reliability::nothing_to_check()},
      {"9. steps of 1e-300 Hz are refused, not loads at 0.000 MHz",
       Program::kZdesign,
       "printf '# HZ S RI R 50\\n0 0.1 0\\n1e-300 0.2 0\\n2e-300 0.3 0\\n' > in.s1p && exec \"$0\" "
       "--load in.s1p",
       kLoadKeys,
       2,
       "zdesign: in.s1p: line 3: the frequency 1e-306 MHz is 0 in the design's single precision\n",
       reliability::nothing_to_check()},
      {"9. --load-at naming one frequency twice in single precision is refused",
       Program::kZdesign,
       sweep("a.s1p", 31, 100, 1) + "exec \"$0\" --load a.s1p --load-at 101,101.0000001,101.5",
       kLoadKeys,
       2,
       "zdesign: --load-at 101 and 101.0000001 MHz are one frequency in the design's single "
       "precision\n",
       reliability::nothing_to_check()},
  };
}

std::vector<ShellCase> mode_and_name_rows() {
  const std::string load = sweep("a.s1p", 3, 100, 1);
  const std::string printed = "1\n50\nY\nY\n14\nN\n";  // the load review printed
  const std::string long_name(246, 'n');
  return {
      {"10. the network file, the PDF, the keys log and the record files take the umask's mode",
       Program::kZdesign,
       load + "umask 027 && exec \"$0\" --load a.s1p --touchstone out.s1p --printer p.pdf "
              "--keys-log k --record rec",
       printed,
       0,
       "",
       all_of({mode_is("out.s1p", 0640),
               mode_is("p.pdf", 0640),
               mode_is("k", 0640),
               mode_is("rec/000001-line.txt", 0640)})},
      {"10. the printer file takes the umask's mode",
       Program::kRangecalc,
       "umask 002 && exec \"$0\" --printer p.prn",
       kRangecalcPrints,
       3,
       "rangecalc: input ended",
       mode_is("p.prn", 0664)},
      {"10. a replaced 0600 network file of another owner keeps its mode and owner",
       Program::kZdesign,
       load + "printf 'x' > out.s1p && chmod 600 out.s1p && { [ \"$(id -u)\" != 0 ] || chown "
              "65534:65534 out.s1p; } && exec \"$0\" --load a.s1p --touchstone out.s1p",
       kLoadKeys,
       0,
       "",
       all_of({mode_is("out.s1p", 0600),
               owner_is_nobody_when_root("out.s1p"),
               file_contains("out.s1p", "# MHZ S RI R 50")})},
      {"10. a network file swapped for a symbolic link after the start takes the umask's mode "
       "and our owner, not the link target's",
       Program::kZdesign,
       load + "umask 022 && printf 'x' > out.s1p && printf 'theirs' > t && chmod 604 t && "
              "{ [ \"$(id -u)\" != 0 ] || chown 65534:65534 t; } && mkfifo k && "
              "{ \"$0\" --load a.s1p --touchstone out.s1p --record rec < k > o 2> e & } && "
              "exec 3> k && i=0 && until [ -e rec/000001-line.txt ] || [ $i -gt 200 ]; do "
              "sleep 0.05; i=$((i + 1)); done && "
              "rm out.s1p && ln -s t out.s1p && cat >&3 && exec 3>&- && wait $!",
       kLoadKeys,
       0,
       "",
       all_of({our_regular_file("out.s1p", 0644),
               file_contains("out.s1p", "# MHZ S RI R 50"),
               file_holds("t", "theirs"),
               mode_is("t", 0604)})},
      {"12. a 250-character --touchstone name is taken, its temporary fitting beside it",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --touchstone " + long_name + ".s1p",
       kLoadKeys,
       0,
       "",
       all_of({file_contains(long_name + ".s1p", "# MHZ S RI R 50"), no_temporary_in(".")})},
      {"12. a 255-character name, the longest a directory takes, is taken",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --touchstone " + long_name + "nnnnn.s1p",
       kLoadKeys,
       0,
       "",
       file_contains(long_name + "nnnnn.s1p", "# MHZ S RI R 50")},
      {"12. a 256-character name is refused at start with the system's reason",
       Program::kZdesign,
       load + "exec \"$0\" --load a.s1p --touchstone " + long_name + "nnnnnn.s1p",
       kLoadKeys,
       2,
       "File name too long",
       no_temporary_in(".")},
  };
}

// The rows of a disk without hard links, each program started by `start` ("exec" and the seam,
// or "exec" alone on a real FAT disk).
std::vector<ShellCase> no_hard_link_rows(const std::string& start, bool on_fusefat = false) {
  // Graphics, the load 50 - j25 at 145 MHz plotted, and the print-screen key (Ctrl-P) at the chart.
  const std::string chart = "2\nD\n50\n1\n145\n50,-25\nY\nN\nY\n\x10x14\nN\n";
  return {
      {"14. rangecalc's PDF is written and opens in qpdf, mupdf and strict pypdf",
       Program::kRangecalc,
       start + " \"$0\" --printer p.pdf",
       kRangecalcPrints,
       3,
       "rangecalc: input ended",
       all_of({on_fusefat ? pdf_read_out_opens_everywhere("p.pdf")
                          : pdf_opens_everywhere("p.pdf", pdf_readers::Cuts::kNone),
               no_temporary_in(".")})},
      {"14. the F12 dump is written beside a dump of that number, which stays",
       Program::kZdesign,
       "printf 'kept' > zdesign-screen-001.png && " + start + " \"$0\" --dump-key 16",
       chart,
       0,
       "zdesign: screen dump written: zdesign-screen-002.png\n",
       all_of({file_holds("zdesign-screen-001.png", "kept"),
               file_contains("zdesign-screen-002.png", "\x89PNG\r\n"),
               no_temporary_in(".")})},
  };
}

TEST(FilePromises, PdfsOpenInStrictReadersAndThePaperSettingNeverHangs) {
  for (const ShellCase& c : pdf_and_paper_rows()) reliability::run_case(c);
}

TEST(FilePromises, AnOutputNeverWritesOverAnInputOrAnotherOutput) {
  for (const ShellCase& c : same_file_rows()) reliability::run_case(c);
}

TEST(FilePromises, ALoadFileIsReadOnceAndTakenInTheDesignsPrecision) {
  for (const ShellCase& c : load_file_rows()) reliability::run_case(c);
}

TEST(FilePromises, FilesTakeTheUmasksModeAndAnyNameTheDirectoryTakes) {
  for (const ShellCase& c : mode_and_name_rows()) reliability::run_case(c);
}

TEST(FilePromises, ADiskWithoutHardLinksKeepsThePromises) {
  const std::string seam = std::string("exec ") + NO_HARD_LINKS;
  for (const char* flags : {"", " --no-rename-flags"}) {
    SCOPED_TRACE(std::string("link refused") + flags);
    for (const ShellCase& c : no_hard_link_rows(seam + flags)) reliability::run_case(c);
  }
}

// A FAT file system image mounted through FUSE (fusefat: no hard links, no rename flags), where
// the machine lets a test mount one; unmounted at the end.
class FatImage {
 public:
  FatImage() : dir_(subprocess::make_temp_dir()) {
    mounted_ = subprocess::run({"/bin/sh",
                                "-c",
                                "truncate -s 32M fat.img && mkfs.vfat fat.img > /dev/null && "
                                "mkdir m && fusefat -o rw+ fat.img m"},
                               "",
                               dir_)
                   .status == 0;
  }
  ~FatImage() {
    if (mounted_) subprocess::run({"/bin/sh", "-c", "fusermount -u m"}, "", dir_);
  }
  FatImage(const FatImage&) = delete;
  FatImage& operator=(const FatImage&) = delete;

  bool mounted() const { return mounted_; }
  // A fresh directory on the image.
  std::string fresh_dir() {
    const std::string dir = dir_ + "/m/d" + std::to_string(++made_);
    return ::mkdir(dir.c_str(), 0755) == 0 ? dir : "";
  }

 private:
  std::string dir_;
  bool mounted_ = false;
  int made_ = 0;
};

TEST(FilePromises, ARealFatDiskKeepsThePromises) {
  FatImage fat;
  if (!fat.mounted()) GTEST_SKIP() << "no FAT image can be mounted here (mkfs.vfat, fusefat)";
  for (const ShellCase& c : no_hard_link_rows("exec", true)) {
    const std::string dir = fat.fresh_dir();
    ASSERT_NE(dir, "");
    reliability::run_case(c, dir);
  }
}

// --- 11: signals while a file is written whole ---------------------------------------------------

// A scripted run writes its file over and over (every keep rewrites the network file; every wait
// writes the screen), and a signal that ends the program by default comes at a moment drawn at
// random: it ends the run with 128 + its number, and what is left is the files themselves, each
// whole, never a temporary beside them. (SIGPIPE and SIGXFSZ end nothing: the programs take
// their faults as errors.)
struct EndingSignal {
  const char* name;
  int number;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) {
  *out << signal.name;
}

class FileSignals : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(FileSignals, DuringAWriteLeaveNoTemporaryAndTheFileWhole) {
  const EndingSignal signal = GetParam();
  std::string keeps = "1\n50\nY\nN\n";
  for (int i = 0; i < 3000; ++i) keeps += "1\n100\n1\n";
  struct Case {
    const char* what;
    std::string options;
    std::string file;  // a file that must be whole afterwards
  };
  const Case cases[] = {
      {"the network file", "--load a.s1p --touchstone out.s1p", "out.s1p"},
      {"the record files", "--load a.s1p --record rec", ""},
  };
  std::mt19937 random(24 + static_cast<unsigned>(signal.number));
  for (const Case& c : cases) {
    for (int run = 0; run < 4; ++run) {
      SCOPED_TRACE(std::string(signal.name) + ", " + c.what + ", run " + std::to_string(run));
      const std::string dir = subprocess::make_temp_dir();
      // A program the shell starts in the background ignores SIGINT and SIGQUIT unless it is
      // given the default actions back; no core is dumped.
      std::string script = sweep("a.s1p", 3, 100, 1) +
                           "ulimit -c 0 && printf '%s' \"$1\" > keys && { env --default-signal "
                           "\"$0\" " +
                           c.options + " < keys > /dev/null 2>&1 & } && sleep 0." +
                           std::to_string(200 + std::uniform_int_distribution<>(0, 600)(random)) +
                           " && kill -" + std::to_string(signal.number) + " $! && wait $!";
      const auto r = subprocess::run({"/bin/sh", "-c", script, ZDESIGN_PROGRAM, keeps}, "", dir);
      EXPECT_EQ(r.status, 128 + signal.number) << r.err;
      EXPECT_EQ(no_temporary_in(".")(dir), "");
      if (c.file.empty()) {
        EXPECT_EQ(no_temporary_in("rec")(dir), "");
        EXPECT_EQ(file_exists("rec/000001-line.txt")(dir), "");
      } else {
        EXPECT_EQ(file_contains(c.file, "# MHZ S RI R 50")(dir), "");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryEndingSignal, FileSignals,
    ::testing::Values(EndingSignal{"SIGTERM", SIGTERM}, EndingSignal{"SIGINT", SIGINT},
                      EndingSignal{"SIGHUP", SIGHUP}, EndingSignal{"SIGQUIT", SIGQUIT},
                      EndingSignal{"SIGUSR1", SIGUSR1}, EndingSignal{"SIGUSR2", SIGUSR2},
                      EndingSignal{"SIGALRM", SIGALRM}, EndingSignal{"SIGVTALRM", SIGVTALRM},
                      EndingSignal{"SIGPROF", SIGPROF}, EndingSignal{"SIGXCPU", SIGXCPU},
                      EndingSignal{"SIGPWR", SIGPWR}, EndingSignal{"SIGRTMIN+4", SIGRTMIN + 4}),
    [](const ::testing::TestParamInfo<EndingSignal>& row) {
      std::string name = row.param.name;
      for (char& c : name) c = c == '+' ? '_' : c;
      return name;
    });

}  // namespace
