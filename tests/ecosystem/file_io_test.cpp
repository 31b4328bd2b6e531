// Writing a file whole (common/devices/file_io), the one way the record files, the network file,
// the PNG dumps and the PDF printer's first page are made: the mode the umask gives to a new
// file, the mode, owner and group a replaced one hands on, a file that is kept when asked, names
// as long as the directory takes, nothing left beside the target after a failure, and all of it
// on a disk without hard links.
#include "common/devices/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ecosystem/support.h"
#include "tests/support/no_hard_links.h"

namespace {

using basrt::IfExists;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// The umask for as long as it lives, the previous one back afterwards.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t previous_;
};

TEST(WholeFile, ANewFileTakesTheModeTheUmaskGivesAndAReplacedOneKeepsItsMode) {
  struct Case {
    const char* what;
    mode_t umask;
    int previous;  // the mode of the file replaced, -1 for none
    mode_t expected;
  };
  const Case cases[] = {
      {"new, umask 022", 022, -1, 0644},
      {"new, umask 027", 027, -1, 0640},
      {"new, umask 077", 077, -1, 0600},
      {"new, umask 002", 002, -1, 0664},
      {"replaced 0600 under umask 022", 022, 0600, 0600},
      {"replaced 0640 under umask 077", 077, 0640, 0640},
      {"replaced 0755 under umask 022", 022, 0755, 0755},
      {"replaced 0444 (read-only to everyone)", 022, 0444, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = subprocess::make_temp_dir();
    const std::string path = dir + "/out.s1p";
    if (c.previous >= 0) {
      eco::write_file(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.previous)), 0);
    }
    const Umask mask(c.umask);
    ASSERT_EQ(basrt::write_file_whole(path, "new"), 0);
    EXPECT_EQ(mode_of(path), c.expected) << std::oct << mode_of(path);
    EXPECT_EQ(subprocess::read_file(path), "new");
    EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"out.s1p"});
  }
}

// Only root may give a file to another owner; as anyone else the mode alone is kept.
TEST(WholeFile, AReplacedFileOfAnotherOwnerKeepsItsOwnerAndGroupWherePermitted) {
  const std::string path = subprocess::make_temp_dir() + "/theirs.s1p";
  eco::write_file(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(basrt::write_file_whole(path, "new"), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name: never half of one
}

TEST(WholeFile, KeepingAnExistingFileFailsWithEexistAndLeavesItAsItWas) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string path = dir + "/taken.pdf";
  eco::write_file(path, "someone else's");
  int fd = 99;
  EXPECT_EQ(basrt::write_file_whole(path, "mine", IfExists::kKeep, &fd), EEXIST);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(subprocess::read_file(path), "someone else's");
  EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"taken.pdf"});

  // A free name: the file is there whole, and stays open for what comes after.
  const std::string free_path = dir + "/free.pdf";
  ASSERT_EQ(basrt::write_file_whole(free_path, "first", IfExists::kKeep, &fd), 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::pwrite(fd, " more", 5, 5), 5);
  ::close(fd);
  EXPECT_EQ(subprocess::read_file(free_path), "first more");
  EXPECT_EQ(eco::list_dir(dir), (std::vector<std::string>{"free.pdf", "taken.pdf"}));
}

// The temporary's name is cut to fit where the target's name leaves no room for what is added.
TEST(WholeFile, AnyNameTheDirectoryTakesHasRoomForItsTemporary) {
  for (const size_t length : {1u, 200u, 248u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string dir = subprocess::make_temp_dir();
    const std::string name = std::string(length - 1, 'n') + "p";
    EXPECT_EQ(basrt::probe_beside(dir + "/" + name), "");
    EXPECT_EQ(basrt::write_file_whole(dir + "/" + name, "whole"), 0);
    EXPECT_EQ(subprocess::read_file(dir + "/" + name), "whole");
    EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{name});
  }
}

TEST(WholeFile, AFailureLeavesNothingBesideTheTarget) {
  struct Case {
    const char* what;
    std::string target;  // in a fresh directory
    IfExists if_exists;
    int error;
  };
  const Case cases[] = {
      {"a directory where the file goes", "sub", IfExists::kReplace, EISDIR},
      {"a directory that is missing", "missing/out.s1p", IfExists::kReplace, ENOENT},
      {"a name that is taken, kept", "sub", IfExists::kKeep, EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = subprocess::make_temp_dir();
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
    EXPECT_EQ(basrt::write_file_whole(dir + "/" + c.target, "bytes", c.if_exists), c.error)
        << std::strerror(c.error);
    EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"sub"});
    EXPECT_EQ(eco::list_dir(dir + "/sub"), std::vector<std::string>{});
  }
  EXPECT_NE(basrt::probe_beside(subprocess::make_temp_dir() + "/missing/out.s1p"), "");
}

// On a disk without hard links (link refused with EPERM, as FAT and exFAT refuse it) a file that
// must not replace another still takes a free name whole, stays open for what comes after, and a
// name that is taken stays as it was: by a rename that replaces nothing, and where the file
// system takes no rename flags either (a FUSE stick), by claiming the name first. Each write runs
// in a child process, as the refusal cannot be lifted.
TEST(WholeFile, ADiskWithoutHardLinksKeepsTheSamePromises) {
  struct Case {
    const char* what;
    bool no_rename_flags;
    bool taken;  // someone else's file has the name already
    int error;
    const char* holds;  // the file afterwards
  };
  const Case cases[] = {
      {"a free name, by a rename that replaces nothing", false, false, 0, "first more"},
      {"a taken name, by a rename that replaces nothing", false, true, EEXIST, "someone else's"},
      {"a free name, by a claimed name", true, false, 0, "first more"},
      {"a taken name, by a claimed name", true, true, EEXIST, "someone else's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = subprocess::make_temp_dir();
    const std::string path = dir + "/p.pdf";
    if (c.taken) eco::write_file(path, "someone else's");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (test_seams::refuse_hard_links(c.no_rename_flags) != 0) ::_exit(200);
      if (::link(path.c_str(), (dir + "/l").c_str()) == 0 || errno != EPERM) ::_exit(201);
      int fd = -1;
      const int error = basrt::write_file_whole(path, "first", IfExists::kKeep, &fd);
      if (fd >= 0 && ::pwrite(fd, " more", 5, 5) != 5) ::_exit(202);
      ::_exit(error);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.error) << std::strerror(WEXITSTATUS(status));
    EXPECT_EQ(subprocess::read_file(path), c.holds);
    EXPECT_EQ(eco::list_dir(dir), std::vector<std::string>{"p.pdf"});
  }
}

}  // namespace
