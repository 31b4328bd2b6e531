// Installation and the Debian package: `cmake --install` puts both programs and their manual
// pages under a prefix; the package built by CPack declares its libraries, installs into a
// temporary root, and both programs run from there under the scripted front-end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app/app.h"
#include "rangecalc/program.h"
#include "tests/ecosystem/support.h"
#include "zdesign/program.h"

namespace {

// These five strings are macros the build defines when this test is compiled. `cmake --install`
// and CPack work from the binary directory as it stands, and the install step only copies, so the
// programs must be built before these tests run.
const std::string kBinaryDir = BINARY_DIR;
const std::string kCmake = CMAKE_PROGRAM;
const std::string kCpack = CPACK_PROGRAM;
const std::string kDpkg = DPKG;
const std::string kDpkgDeb = DPKG_DEB;

std::string example(const std::string& name) {
  return subprocess::read_file(eco::kSourceDir + "/examples/" + name);
}

// Both programs from `bin` run a worked example to the normal end.
void expect_programs_run(const std::string& bin) {
  const std::string dir = subprocess::make_temp_dir();
  // The example's answers are the program's whole input, so a run that stops early or asks for
  // more than the file holds shows up in the status or in the missing closing text.
  const auto z = subprocess::run({bin + "/zdesign"}, example("l-network-14mhz.txt"), dir);
  EXPECT_EQ(z.status, 0) << z.err;
  EXPECT_NE(z.out.find("GOOD-BY"), std::string::npos);
  const auto r = subprocess::run({bin + "/rangecalc"}, example("vhf-air-ground-dbm.txt"), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("MAXIMUM EXPECTED RANGE"), std::string::npos);
  const auto v = subprocess::run({bin + "/zdesign", "--version"}, "", dir);
  // Compares the first line with its newline and ignores whatever follows. With no newline at all,
  // npos + 1 wraps to 0, the substring is empty and the comparison fails.
  EXPECT_EQ(v.out.substr(0, v.out.find('\n') + 1), "zdesign 1.0.0\n");
  // zmatch takes its load and frequency as arguments, so its input is empty. Only the label of a
  // solution is looked for, not the computed value.
  const auto m = subprocess::run({bin + "/zmatch", "--z", "25,-30", "--at", "14.2"}, "", dir);
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_NE(m.out.find(" 1 SERIES C: "), std::string::npos) << m.out;
}

TEST(ManualPages, RenderCleanlyAndDescribeEveryOption) {
  const std::string groff = GROFF;
  ASSERT_FALSE(groff.empty()) << "groff is missing: tools/setup.sh installs groff-base";
  for (const std::string program : {"zdesign", "rangecalc"}) {
    const std::string page = eco::kSourceDir + "/docs/" + program + ".1";
    // Every option the program declares (the print-screen key only on zdesign's graphics screen).
    std::vector<std::string> options;
    // The list comes from the programs' own declarations, not from a copy kept here, so a newly
    // added option fails this test until its manual page mentions it.
    for (const auto& option : basrt::command_line_options(
             program == "zdesign" ? zdesign::program_info() : rangecalc::program_info())) {
      options.push_back(option.name);
    }
    // -z formats without output and -ww turns on all warnings. groff can exit with 0 despite
    // warnings, which is why its error output must be empty too.
    const auto lint = subprocess::run({groff, "-man", "-ww", "-z", page}, "");
    EXPECT_EQ(lint.status, 0) << program;
    EXPECT_EQ(lint.err, "") << program;
    // The searches below need unbroken plain text. The ASCII device prints an escaped minus as
    // '-', so an option such as --record can be found, and -P-cbou has the output stage leave out
    // colour escapes, bold, overstrikes and underlining, which would otherwise split words.
    const auto text = subprocess::run({groff, "-man", "-Tascii", "-P-cbou", page}, "");
    for (const std::string& part : std::vector<std::string>{"NAME",
                                                            "SYNOPSIS",
                                                            "DESCRIPTION",
                                                            "OPTIONS",
                                                            "FILES",
                                                            "ENVIRONMENT",
                                                            "EXIT STATUS",
                                                            "EXAMPLES",
                                                            "COPYRIGHT",
                                                            "NO_COLOR",
                                                            program + ".prn"}) {
      EXPECT_NE(text.out.find(part), std::string::npos) << program << ": " << part;
    }
    for (const std::string& option : options) {
      EXPECT_NE(text.out.find(option), std::string::npos) << program << ": " << option;
    }
  }
}

TEST(Install, ProgramsAndManualPagesGoUnderThePrefix) {
  const std::string prefix = subprocess::make_temp_dir() + "/usr";
  // --prefix overrides the configured prefix for this run alone, so the files go into the
  // temporary directory and not into the system.
  const auto r = subprocess::run({kCmake, "--install", kBinaryDir, "--prefix", prefix}, "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string path : {"/bin/zdesign",
                                 "/bin/rangecalc",
                                 "/bin/zmatch",
                                 "/share/man/man1/zmatch.1.gz",
                                 "/share/man/man1/zdesign.1.gz",
                                 "/share/man/man1/rangecalc.1.gz",
                                 "/share/doc/radiocalc/examples/quarter-wave-transformer.txt",
                                 "/share/doc/radiocalc/path-loss-model.md"}) {
    EXPECT_TRUE(eco::exists(prefix + path)) << path;
  }
  // -dc unpacks to standard output and leaves the installed page in place; the text must equal the
  // source page byte for byte.
  const auto page =
      subprocess::run({"/bin/gzip", "-dc", prefix + "/share/man/man1/zdesign.1.gz"}, "");
  EXPECT_EQ(page.out, subprocess::read_file(eco::kSourceDir + "/docs/zdesign.1"));
  expect_programs_run(prefix + "/bin");
}

// Builds the Debian package with CPack into a fresh directory; its path, or "" after failing.
std::string build_package() {
  // A fresh directory for each call means that a package found below was built by this call.
  const std::string out = subprocess::make_temp_dir();
  const auto built = subprocess::run(
      {kCpack, "-G", "DEB", "--config", kBinaryDir + "/CPackConfig.cmake", "-B", out}, "");
  // The ASSERT macros return without a value and so can't be used in a function that returns a
  // string. A failure is recorded here, and callers stop on the empty path.
  EXPECT_EQ(built.status, 0) << built.out << built.err;
  for (const auto& name : eco::list_dir(out)) {
    // The architecture part of the name is left open: radiocalc_1.0.0_amd64.deb and
    // radiocalc_1.0.0_arm64.deb both match.
    if (name.rfind("radiocalc_1.0.0_", 0) == 0 && name.size() > 4 &&
        name.substr(name.size() - 4) == ".deb") {
      return out + "/" + name;
    }
  }
  ADD_FAILURE() << "no package built: " << built.out;
  return "";
}

TEST(DebianPackage, DeclaresItsLibrariesAndRunsFromATemporaryRoot) {
  ASSERT_FALSE(kDpkg.empty() || kDpkgDeb.empty()) << "dpkg is missing";
  const std::string deb = build_package();
  ASSERT_FALSE(deb.empty());

  const auto depends = subprocess::run({kDpkgDeb, "--field", deb, "Depends"}, "");
  ASSERT_EQ(depends.status, 0) << depends.err;
  // Searching for substrings leaves version constraints and name suffixes free, so "libpng16-16
  // (>= 1.6)" is accepted.
  for (const std::string library :
       {"libc6", "libpng16-16", "libcairo2", "libfontconfig1", "fonts-dejavu-core"}) {
    EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
  }

  // Installed by dpkg into a root of its own, with an empty package database there: the
  // libraries are the machine's, so dpkg names each dependency it cannot see in that root.
  const std::string root = subprocess::make_temp_dir() + "/root";
  // dpkg expects its database directories to exist already; -p creates the root along with them.
  ASSERT_EQ(
      subprocess::run(
          {"/bin/mkdir", "-p", root + "/var/lib/dpkg/info", root + "/var/lib/dpkg/updates"}, "")
          .status,
      0);
  eco::write_file(root + "/var/lib/dpkg/status", "");
  // --root moves both the files and the database. --force-depends turns unmet dependencies into
  // warnings, --force-not-root lets an ordinary user install, and --force-script-chrootless runs
  // maintainer scripts without a chroot into a root that has no shell. The log goes to /dev/null,
  // away from the machine's own.
  const auto installed = subprocess::run({kDpkg,
                                          "--root=" + root,
                                          "--log=/dev/null",
                                          "--force-depends",
                                          "--force-not-root",
                                          "--force-script-chrootless",
                                          "--install",
                                          deb},
                                         "");
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  // The warning about a library absent from the empty database shows that dpkg really evaluated
  // the dependencies.
  EXPECT_NE(installed.err.find("libpng16-16"), std::string::npos) << installed.err;
  const auto listed = subprocess::run({kDpkg, "--root=" + root, "--status", "radiocalc"}, "");
  EXPECT_NE(listed.out.find("Status: install ok installed"), std::string::npos) << listed.out;
  for (const std::string path : {"/usr/share/man/man1/zdesign.1.gz",
                                 "/usr/share/man/man1/rangecalc.1.gz",
                                 "/usr/share/man/man1/zmatch.1.gz",
                                 "/usr/bin/zmatch",
                                 "/usr/share/doc/radiocalc/README.md"}) {
    EXPECT_TRUE(eco::exists(root + path)) << path;
  }
  expect_programs_run(root + "/usr/bin");
}

// The placeholder maintainer address, which only a packager can replace (RADIOCALC_MAINTAINER).
const std::string kPlaceholderAddress = "radiocalc@localhost";

TEST(DebianPackage, PassesLintianButForThePlaceholderAddress) {
  const std::string lintian = LINTIAN;
  ASSERT_FALSE(lintian.empty()) << "lintian is missing: tools/setup.sh installs it";
  const std::string deb = build_package();
  ASSERT_FALSE(deb.empty());
  const std::string maintainer = MAINTAINER;
  // Asked for a single field, dpkg-deb prints the bare value and a newline, without the field
  // name.
  EXPECT_EQ(subprocess::run({kDpkgDeb, "--field", deb, "Maintainer"}, "").out, maintainer + "\n");
  const auto contents = subprocess::run({kDpkgDeb, "--contents", deb}, "");
  for (const std::string path :
       {"./usr/share/doc/radiocalc/copyright", "./usr/share/doc/radiocalc/changelog.gz"}) {
    // The leading space and the newline pin the whole path at the end of a listing line, so a
    // longer path or a symbolic link, listed with its target, doesn't match.
    EXPECT_NE(contents.out.find(" " + path + "\n"), std::string::npos) << path;
  }
  // Errors and warnings; only the placeholder address may be reported, as long as it is the one
  // configured.
  const auto report = subprocess::run({lintian, "--tag-display-limit", "0", deb}, "");
  // With a real maintainer address configured this is false, and then any error or warning line
  // fails the test.
  const bool placeholder = maintainer.find("@localhost>") != std::string::npos;
  for (const auto& line : eco::split_lines(report.out)) {
    if (line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) continue;
    const bool address_tag = line.find(": bogus-mail-host") != std::string::npos &&
                             line.find(" " + kPlaceholderAddress) != std::string::npos;
    EXPECT_TRUE(placeholder && address_tag) << line;
  }
  // 127 is the customary status of a command that could not be started; its empty report would
  // otherwise pass the loop above. Other statuses are accepted, as the tolerated address tag may
  // itself make lintian exit with a nonzero one.
  EXPECT_NE(report.status, 127) << report.err;
}

}  // namespace
