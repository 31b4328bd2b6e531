// The new options from outside, on a small graphics dialog and on zdesign itself: the
// print-screen key of a scripted run, the PDF printer and its refusal to overwrite, saved
// sessions logged and replayed, and the refusals of a bad command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/app/app.h"
#include "rangecalc/program.h"
#include "tests/ecosystem/support.h"
#include "zdesign/program.h"

namespace {

subprocess::Outcome run(const std::string& program, std::vector<std::string> args,
                        const std::string& input, const std::string& cwd) {
  args.insert(args.begin(), program);
  return subprocess::run(args, input, cwd);
}

// The chart dialog: a key at the chart, a title, a count of extra report lines, a key at the end.
std::string demo_keys(const std::string& chart_keys, const std::string& title, int extra) {
  return chart_keys + title + "\n" + std::to_string(extra) + "\nx";
}

TEST(PrintScreen, TheDumpKeyWritesTheChartAsPngAndNamesTheFile) {
  const std::string dir = subprocess::make_temp_dir();
  const auto r = run(
      eco::kChartDemo, {"--dump-key", "16", "--record", "rec"}, demo_keys("\x10x", "T", 0), dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "chartdemo: screen dump written: chartdemo-screen-001.png\n");
  // The dump shows the screen of that wait, as recorded, each bitmap row two or three times.
  const eco::Grey pbm = eco::read_pbm(dir + "/rec/000001-key.pbm");
  const eco::Grey png = eco::read_png(dir + "/chartdemo-screen-001.png");
  ASSERT_EQ(pbm.width, 640);
  ASSERT_EQ(pbm.height, 200);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(png.at(x, y), pbm.at(x, y * 5 / 12) ? 255 : 0) << x << "," << y;
    }
  }
  // The key itself never reached the program: the same dialog without it records the same.
  const std::string plain = subprocess::make_temp_dir();
  const auto p = run(eco::kChartDemo, {"--record", "rec"}, demo_keys("x", "T", 0), plain);
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, r.out);
  EXPECT_EQ(eco::list_dir(plain + "/rec"), eco::list_dir(dir + "/rec"));
  EXPECT_EQ(subprocess::read_file(plain + "/rec/000002-line.txt"),
            subprocess::read_file(dir + "/rec/000002-line.txt"));
}

TEST(PrintScreen, ZdesignsChartWithTheLoadPlottedDumpsAsShown) {
  // Graphics, discrete points; 50 ohms; the load 50 - j25 at 145 MHz plotted; Ctrl-P at the chart.
  const std::string dir = subprocess::make_temp_dir();
  const auto r = run(eco::kZdesign,
                     {"--dump-key", "16", "--record", "rec"},
                     "2\nD\n50\n1\n145\n50,-25\nY\nN\nY\n\x10x14\nN\n",
                     dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zdesign: screen dump written: zdesign-screen-001.png\n");
  // The only key wait of the session is the chart's.
  std::string chart;
  for (const auto& name : eco::list_dir(dir + "/rec")) {
    if (name.find("-key.pbm") != std::string::npos) chart = dir + "/rec/" + name;
  }
  ASSERT_FALSE(chart.empty());
  const eco::Grey pbm = eco::read_pbm(chart);
  const eco::Grey png = eco::read_png(dir + "/zdesign-screen-001.png");
  ASSERT_EQ(pbm.height, 200);
  ASSERT_EQ(png.height, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(png.at(x, y), pbm.at(x, y * 5 / 12) ? 255 : 0) << x << "," << y;
    }
  }
  // The outer circle's top (320,10) and the short-circuit end (103,100) are on the chart.
  EXPECT_EQ(png.at(320, 24), 255);
  EXPECT_EQ(png.at(103, 240), 255);
}

TEST(PrintScreen, WithoutTheOptionTheByteIsAnOrdinaryKey) {
  const std::string dir = subprocess::make_temp_dir();
  const auto r = run(eco::kChartDemo, {}, demo_keys("\x10", "T", 0), dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"chartdemo.prn"});
}

TEST(PrintScreen, SeveralDumpsAreNumberedAndListedOnOneLine) {
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/chartdemo-screen-001.png", "kept");
  const auto r =
      run(eco::kChartDemo, {"--dump-key=0"}, demo_keys(std::string("\0\0x", 3), "T", 0), dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "chartdemo: screen dumps written: chartdemo-screen-002.png chartdemo-screen-003.png\n");
  EXPECT_EQ(subprocess::read_file(dir + "/chartdemo-screen-001.png"), "kept");
}

TEST(PdfPrinterOption, TheDocumentHoldsThePrintedLines) {
  // The same dialog printing to a plain file and to a PDF: 4 report lines and 70 more run onto
  // a second page.
  const std::string dir = subprocess::make_temp_dir();
  const std::string keys = demo_keys("x", "LINK  TO  THE  HILL", 70);
  ASSERT_EQ(run(eco::kChartDemo, {"--printer", "paper.prn"}, keys, dir).status, 0);
  const auto r = run(eco::kChartDemo, {"--printer", "paper.pdf"}, keys, dir);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> printed =
      eco::printed_lines(subprocess::read_file(dir + "/paper.prn"));
  ASSERT_EQ(printed.size(), 74u);
  EXPECT_EQ(printed[1], "       TITLE:  LINK  TO  THE  HILL");
  eco::expect_pdf_shows(dir + "/paper.pdf", eco::into_pages(printed));
}

TEST(PdfPrinterOption, ZdesignsScreenCopiesReadAsOnPaper) {
  // The load review and a series-inductor trial printed (answers Y at the print question, 2 at
  // the iteration menu), once to a plain file and once to a PDF.
  const std::string dir = subprocess::make_temp_dir();
  const std::string keys = "1\n50\n1\n14\n12.5,0\nY\nY\n2\n0.2461\n2\n1\n14\nN\n";
  ASSERT_EQ(run(eco::kZdesign, {"--printer", "copies.prn"}, keys, dir).status, 0);
  ASSERT_EQ(run(eco::kZdesign, {"--printer", "copies.pdf"}, keys, dir).status, 0);
  const auto printed = eco::printed_lines(subprocess::read_file(dir + "/copies.prn"));
  // Two copies of 1 + 8 + 2 lines each: reset line, eight screen rows, two empty lines.
  ASSERT_EQ(printed.size(), 22u);
  EXPECT_EQ(printed[12], "ADD SERIES INDUCTOR");
  eco::expect_pdf_shows(dir + "/copies.pdf", {printed});
}

TEST(PdfPrinterOption, AnExistingPdfIsNeverOverwritten) {
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/paper.pdf", "yesterday's report");
  const auto r = run(eco::kChartDemo, {"--printer", "paper.pdf"}, demo_keys("x", "T", 0), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "chartdemo: printer file 'paper.pdf' already exists; a PDF is never "
            "overwritten (remove it or name another)\n");
  EXPECT_EQ(subprocess::read_file(dir + "/paper.pdf"), "yesterday's report");
  // A plain printer file is still appended to, as always.
  eco::write_file(dir + "/paper.prn", "OLD\r\n");
  EXPECT_EQ(run(eco::kChartDemo, {"--printer", "paper.prn"}, demo_keys("x", "T", 0), dir).status,
            0);
  EXPECT_EQ(subprocess::read_file(dir + "/paper.prn").substr(0, 5), "OLD\r\n");
}

// A whole zdesign session in text mode: an L-network at 14 MHz, two sections kept.
std::string l_network_keys() {
  return subprocess::read_file(eco::kSourceDir + "/examples/l-network-14mhz.txt");
}

void expect_same_records(const std::string& a, const std::string& b) {
  const auto names = eco::list_dir(a);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(eco::list_dir(b), names);
  for (const auto& name : names) {
    EXPECT_EQ(subprocess::read_file(b + "/" + name), subprocess::read_file(a + "/" + name)) << name;
  }
}

TEST(SavedSession, ALoggedSessionReplaysToTheSameScreens) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string keys = l_network_keys();
  ASSERT_FALSE(keys.empty());
  const auto typed =
      run(eco::kZdesign, {"--keys-log", "design.keys", "--record", "typed"}, keys, dir);
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(subprocess::read_file(dir + "/design.keys"), keys);
  const auto replayed =
      run(eco::kZdesign, {"--keys", "design.keys", "--record", "replayed"}, "", dir);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, typed.out);
  expect_same_records(dir + "/typed", dir + "/replayed");
}

TEST(SavedSession, AReplayedDesignIsContinuedByHandAndTheLogGrows) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string keys = l_network_keys();
  ASSERT_EQ(run(eco::kZdesign, {"--record", "whole"}, keys, dir).status, 0);
  // The first seven answers were saved yesterday; the rest is typed today, with CR LF ends.
  size_t cut = 0;
  for (int line = 0; line < 7; ++line) cut = keys.find('\n', cut) + 1;
  eco::write_file(dir + "/design.keys", keys.substr(0, cut));
  std::string by_hand;
  for (const char c : keys.substr(cut))
    by_hand += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto r =
      run(eco::kZdesign,
          {"--keys", "design.keys", "--keys-log", "design.keys", "--record", "continued"},
          by_hand,
          dir);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_same_records(dir + "/whole", dir + "/continued");
  EXPECT_EQ(subprocess::read_file(dir + "/design.keys"), keys);
}

TEST(SavedSession, TheReplayHandsOverToTheKeyboardAndItsEnd) {
  const std::string dir = subprocess::make_temp_dir();
  eco::write_file(dir + "/start.keys", "1\n50\n");
  const auto r = run(eco::kZdesign, {"--keys", "start.keys"}, "", dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "zdesign: input ended\n");
  EXPECT_NE(r.out.find("WHAT IS THE CHARACTERISTIC IMPEDANCE (IN OHMS)? 50"), std::string::npos);
}

TEST(CommandLineAdditions, RefusalsGiveStatus2AndSayWhy) {
  const std::string dir = subprocess::make_temp_dir();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--keys", "missing.keys"},
       "zdesign: cannot read keys file 'missing.keys': No such file or directory\n"},
      {{"--keys-log", "no/such/dir/log"},
       "zdesign: cannot open keys log 'no/such/dir/log': No such file or directory\n"},
      {{"--keys"}, "zdesign: option '--keys' needs a value\n"},
      {{"--keys-log"}, "zdesign: option '--keys-log' needs a value\n"},
      {{"--dump-key"}, "zdesign: option '--dump-key' needs a value\n"},
      {{"--graphics"}, "zdesign: option '--graphics' needs a value\n"},
      {{"--graphics", "sixels"},
       "zdesign: option '--graphics' takes auto, kitty, sixel or braille, not 'sixels'\n"},
      {{"--gaphics"}, "zdesign: unknown option '--gaphics'\n"},
      {{"--gaphics=kitty"}, "zdesign: unknown option '--gaphics'\n"},
      {{"50"}, "zdesign: unexpected argument '50' (the program takes its answers on the screen"},
  };
  for (const auto& c : cases) {
    const auto r = run(eco::kZdesign, c.args, "1\n", dir);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.args[0];
  }
  for (const std::string bad : {"256", "-1", "10", "13", "x", "1.5", "0016x"}) {
    const auto r = run(eco::kZdesign, {"--dump-key", bad}, "1\n", dir);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("option '--dump-key' takes a byte value"), std::string::npos) << bad;
  }
  EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{});
}

// The environment chooses like --graphics, the option wins; a value that is no choice is refused
// as a bad command line would be. rangecalc has no graphics screen and knows neither.
TEST(CommandLineAdditions, GraphicsChoiceFromTheEnvironment) {
  const std::string dir = subprocess::make_temp_dir();
  const auto bad = run("/usr/bin/env", {"RADIOCALC_GRAPHICS=pixels", eco::kZdesign}, "1\n", dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n') + 1),
            "zdesign: RADIOCALC_GRAPHICS takes auto, kitty, sixel or braille, not 'pixels'\n");
  const auto overridden = run("/usr/bin/env",
                              {"RADIOCALC_GRAPHICS=pixels", eco::kZdesign, "--graphics", "braille"},
                              "1\n",
                              dir);
  EXPECT_EQ(overridden.status, 3) << overridden.err;
  const auto good = run("/usr/bin/env", {"RADIOCALC_GRAPHICS=sixel", eco::kZdesign}, "1\n", dir);
  EXPECT_EQ(good.status, 3) << good.err;
  const auto ignored = run("/usr/bin/env", {"RADIOCALC_GRAPHICS=pixels", eco::kRangecalc}, "", dir);
  EXPECT_EQ(ignored.status, 3) << ignored.err;
  const auto refused = run(eco::kRangecalc, {"--graphics", "sixel"}, "", dir);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("unknown option '--graphics'"), std::string::npos) << refused.err;
}

TEST(CommandLineAdditions, HelpNamesTheNewOptionsFilesAndStatuses) {
  const auto r = run(eco::kZdesign, {"--help"}, "", "");
  EXPECT_EQ(r.status, 0);
  for (const std::string text : {"--keys FILE",
                                 "--keys-log FILE",
                                 "--dump-key N",
                                 ".pdf",
                                 "zdesign-screen-NNN.png",
                                 "NO_COLOR",
                                 "Exit status",
                                 "Examples:"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// The options a text names: "--word" in help, "\-\-word" in a manual page.
std::set<std::string> options_named(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  std::set<std::string> options;
  for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
    if (end > at + 2) options.insert(text.substr(at, end - at));
  }
  return options;
}

// The text of a manual page's section, from its .SH line to the next.
std::string page_section(const std::string& page, const std::string& name) {
  const size_t start = page.find(".SH " + name + "\n");
  if (start == std::string::npos) return "";
  const size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The entries of the OPTIONS section: the option each .TP line after it names, and whether the
// line shows a value after the option (".BI \-\-record " DIR"", not ".B \-\-realtime").
std::map<std::string, bool> page_entries(const std::string& page) {
  std::map<std::string, bool> entries;
  const std::vector<std::string> lines = eco::split_lines(page_section(page, "OPTIONS"));
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    const std::set<std::string> named = options_named(lines[i + 1]);
    if (named.size() != 1) continue;  // a file or a variable
    const std::string& option = *named.begin();
    // The line without its macro, its escapes and its quotes: "--record DIR", "--realtime".
    std::string entry;
    for (size_t at = lines[i + 1].find(' ') + 1; at < lines[i + 1].size(); ++at) {
      const char c = lines[i + 1][at];
      if (c != '\\' && c != '"') entry.push_back(c);
    }
    const size_t after = entry.find(option) + option.size();
    entries[option] = entry.find_first_not_of(' ', after) != std::string::npos;
  }
  return entries;
}

basrt::ProgramInfo info_of(const std::string& program) {
  return program == "zdesign" ? zdesign::program_info() : rangecalc::program_info();
}

std::string binary_of(const std::string& program) {
  return program == "zdesign" ? eco::kZdesign : eco::kRangecalc;
}

std::set<std::string> declared_names(const std::string& program) {
  std::set<std::string> names;
  for (const auto& option : basrt::command_line_options(info_of(program)))
    names.insert(option.name);
  return names;
}

// The declaration of each program's options is what its help and its manual page show: every
// option declared has its row in the help, its place in the synopsis and its entry under OPTIONS
// (with a value when it takes one), and neither names an option that is not declared.
TEST(HelpTexts, HelpAndManualPageShowTheDeclaredOptions) {
  for (const std::string program : {"rangecalc", "zdesign"}) {
    const auto help = run(binary_of(program), {"--help"}, "", "");
    ASSERT_EQ(help.status, 0);
    for (const auto& line : eco::split_lines(help.out)) {
      EXPECT_LE(line.size(), 80u) << program << ": a help line wider than a terminal: " << line;
    }
    const std::string page = subprocess::read_file(eco::kSourceDir + "/docs/" + program + ".1");
    const std::map<std::string, bool> entries = page_entries(page);
    const std::set<std::string> synopsis = options_named(page_section(page, "SYNOPSIS"));
    const std::vector<basrt::CommandLineOption> declared =
        basrt::command_line_options(info_of(program));
    ASSERT_FALSE(declared.empty());
    for (const auto& option : declared) {
      const std::string shown =
          option.value.empty() ? option.name : option.name + " " + option.value;
      EXPECT_NE(help.out.find("[" + shown + "]"), std::string::npos) << program << ": " << shown;
      // Its row: the explanation beside it, or below it when it is too wide.
      EXPECT_TRUE(help.out.find("\n  " + shown + " ") != std::string::npos ||
                  help.out.find("\n  " + shown + "\n") != std::string::npos)
          << program << ": " << shown;
      EXPECT_TRUE(synopsis.count(option.name)) << program << ".1 synopsis: " << option.name;
      const auto entry = entries.find(option.name);
      ASSERT_NE(entry, entries.end()) << program << ".1 has no entry for " << option.name;
      EXPECT_EQ(entry->second, !option.value.empty()) << program << ".1: " << option.name;
    }
    const std::set<std::string> names = declared_names(program);
    for (const auto& [option, with_value] : entries) {
      EXPECT_TRUE(names.count(option)) << program << ".1 describes an undeclared " << option;
    }
    for (const std::string& option : synopsis) {
      EXPECT_TRUE(names.count(option)) << program << ".1 synopsis: undeclared " << option;
    }
    for (const std::string& option : options_named(help.out)) {
      EXPECT_TRUE(names.count(option)) << program << " --help names an undeclared " << option;
    }
  }
}

// A value of the kind the declaration names; for a choice "a|b" its first word.
std::string sample_value(const std::string& kind) {
  static const std::map<std::string, std::string> samples = {
      {"PATH", "paper.prn"}, {"DIR", "rec"}, {"FILE", "given.keys"}, {"N", "16"}};
  if (const auto it = samples.find(kind); it != samples.end()) return it->second;
  return kind.substr(0, kind.find('|'));
}

// Options whose value is a file read before the start, or that go with another option: the whole
// arguments that try them.
const std::map<std::string, std::vector<std::string>> kTriedWith = {
    {"--load", {"--load", "load.s1p"}},
    {"--load-at", {"--load", "load.s1p", "--load-at", "100"}},
    {"--sweep", {"--load", "load.s1p", "--sweep", "band.s1p"}},
    {"--trace", {"--load", "load.s1p", "--trace"}},
};

// Every declared option is accepted by its program, and an option only the other program
// declares is refused as unknown.
TEST(HelpTexts, EachProgramTakesItsDeclaredOptionsAndRefusesTheOthersOwn) {
  for (const std::string program : {"rangecalc", "zdesign"}) {
    const std::string other = program == "zdesign" ? "rangecalc" : "zdesign";
    for (const auto& option : basrt::command_line_options(info_of(program))) {
      const std::string dir = subprocess::make_temp_dir();
      eco::write_file(dir + "/given.keys", "");
      eco::write_file(dir + "/load.s1p", "# MHz S RI R 50\n100 0 0.5\n");
      std::vector<std::string> args{option.name};
      if (!option.value.empty()) args.push_back(sample_value(option.value));
      if (const auto it = kTriedWith.find(option.name); it != kTriedWith.end()) args = it->second;
      // Started with no input, an accepted option ends at the first question (3) or at once (0).
      const auto r = run(binary_of(program), args, "", dir);
      EXPECT_EQ(r.err.find("option '" + option.name + "'"), std::string::npos)
          << program << ": " << r.err;
      EXPECT_TRUE(r.status == 0 || r.status == 3) << program << " " << option.name << ": " << r.err;
      if (declared_names(other).count(option.name)) continue;
      const auto refused = run(binary_of(other), {option.name}, "", dir);
      EXPECT_EQ(refused.status, 2) << other << " " << option.name;
      EXPECT_EQ(refused.err.rfind(other + ": unknown option '" + option.name + "'\n", 0), 0u)
          << refused.err;
    }
  }
}

TEST(HelpTexts, RangecalcSpeaksOnlyOfItsTextScreen) {
  const auto help = run(eco::kRangecalc, {"--help"}, "", "");
  ASSERT_EQ(help.status, 0);
  const std::string page = subprocess::read_file(eco::kSourceDir + "/docs/rangecalc.1");
  // (PNG it speaks of for --plot: the screen dumps are named by their file names.)
  for (const std::string foreign :
       {"F12", "-screen-", "screen\\-", ".pbm", "graphics", "design.keys", "dump"}) {
    EXPECT_EQ(help.out.find(foreign), std::string::npos) << "help: " << foreign;
    EXPECT_EQ(page.find(foreign), std::string::npos) << "manual page: " << foreign;
  }
  EXPECT_NE(help.out.find("Q at the result menu"), std::string::npos) << help.out;
  const auto z = run(eco::kZdesign, {"--help"}, "", "");
  EXPECT_NE(z.out.find("14 at the section menu, then anything but Y"), std::string::npos) << z.out;
}

TEST(HelpTexts, VersionCarriesTheLicenceNotice) {
  const std::string licence = subprocess::read_file(eco::kSourceDir + "/LICENSE");
  ASSERT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 the radiocalc authors\n", 0), 0u);
  for (const std::string& binary : {eco::kRangecalc, eco::kZdesign}) {
    const auto v = run(binary, {"--version"}, "", "");
    EXPECT_EQ(v.status, 0);
    EXPECT_NE(v.out.find("\nCopyright (c) 2026 the radiocalc authors\nLicence: MIT"),
              std::string::npos)
        << v.out;
  }
  for (const std::string page : {"rangecalc.1", "zdesign.1"}) {
    const std::string text = subprocess::read_file(eco::kSourceDir + "/docs/" + page);
    EXPECT_NE(text.find(".SH COPYRIGHT\nCopyright (c) 2026 the radiocalc authors."),
              std::string::npos)
        << page;
    EXPECT_NE(text.find("MIT licence"), std::string::npos) << page;
  }
}

TEST(PrinterFaultMessage, AfterTheScreensReportStandardErrorNamesTheFileAndTheCause) {
  const std::string dir = subprocess::make_temp_dir();
  ::mkdir((dir + "/a-directory").c_str(), 0755);
  struct Case {
    std::string path;
    std::string report;  // on the screen, as before
    std::string cause;   // on standard error
  };
  const std::vector<Case> cases = {
      {"missing/rangecalc.prn", "Error 57  at pgm-ctr: ", "No such file or directory"},
      {"a-directory", "Error 57  at pgm-ctr: ", "Is a directory"},
      {"/dev/full", "Error 27  at pgm-ctr: ", "No space left on device"},
      {"missing/report.pdf", "Error 57  at pgm-ctr: ", "No such file or directory"},
  };
  // The air-ground link, printed with P.
  std::string keys = subprocess::read_file(eco::kSourceDir + "/examples/vhf-air-ground-dbm.txt");
  keys.insert(keys.rfind("Q\n"), "P\n");
  for (const Case& c : cases) {
    const auto r = run(eco::kRangecalc, {"--printer", c.path}, keys, dir);
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.err, "rangecalc: printer " + c.path + ": " + c.cause + "\n");
    // The screen as it always was: two empty lines after the answer P, then the report.
    EXPECT_NE(r.out.find("YOUR CHOICE? P\n\n\n" + c.report), std::string::npos) << r.out;
  }
}

}  // namespace
