// Saving never destroys the old file: failures of every kind leave it as it
// was and are reported; a replaced file keeps its mode; links are followed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "files/safe_save.h"

namespace {

namespace fs = std::filesystem;

class SafeSave : public test::FilesTest {
 protected:
  // A picture whose file is some 20 kB.
  static void draw_big_picture() {
    for (int r = 0; r < 300; ++r)
      for (int c = 0; c < 79; ++c) cell(c, r, static_cast<std::uint8_t>('a' + (c + r) % 26), static_cast<std::uint8_t>(1 + (c * 7 + r) % 127));
  }
};

TEST_F(SafeSave, FailuresLeaveTheOldFileAndReportFalse) {
  draw_big_picture();
  test::write_file(path("old.ans"), "the old picture");
  fs::create_directory(path("sub"));
  EXPECT_FALSE(save_as(path("missing/old.ans")));
  EXPECT_FALSE(save_as(path("sub")));
  EXPECT_FALSE(save_as(""));
  EXPECT_FALSE(save_as(path("\x1b")));  // Esc typed into the Save As prompt
  EXPECT_FALSE(save_as(path("pic\x01.ans")));
  EXPECT_TRUE(fs::is_directory(path("sub")));
  EXPECT_EQ(bytes(path("old.ans")), "the old picture");
  EXPECT_EQ(names(), (std::vector<std::string>{"old.ans", "sub"}));
}

TEST_F(SafeSave, WriteFailingMidwayLeavesTheOldFile) {
  draw_big_picture();
  test::write_file(path("old.ans"), "the old picture");
  // Files may grow to 4 kB only: the save fails after its first 4096 bytes.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 4096;
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool ok = save_as(path("old.ans"));
  bool ok_new = save_as(path("new.ans"));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(ok_new);
  EXPECT_EQ(bytes(path("old.ans")), "the old picture");
  EXPECT_EQ(names(), (std::vector<std::string>{"old.ans"}));  // no half-written file left
  // Without the limit the same save succeeds.
  set_file_name(path("old.ans").c_str());
  EXPECT_TRUE(write_ansi());
  EXPECT_GT(test::read_file(path("old.ans")).size(), 4096u);
}

// The folder lets anyone create and rename files, so only the file's own
// mode keeps it. As root (CI) the save runs in a child as user nobody.
TEST_F(SafeSave, FileWeMayNotWriteIsNotReplaced) {
  test::write_file(path("ro.ans"), "protected");
  ASSERT_EQ(::chmod(path("ro.ans").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  cell(0, 0, 'x', 0x0F);
  if (::geteuid() != 0) {
    EXPECT_FALSE(save_as(path("ro.ans")));
  } else {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
      _exit(save_as(path("ro.ans")) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save replaced the file; 3: could not become nobody";
  }
  EXPECT_EQ(bytes(path("ro.ans")), "protected");
  EXPECT_EQ(names(), (std::vector<std::string>{"ro.ans"}));
}

TEST_F(SafeSave, FullDeviceReportsFailure) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  draw_big_picture();
  EXPECT_FALSE(save_as("/dev/full"));
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));  // written in place, never replaced
}

TEST_F(SafeSave, ReplacedFileKeepsItsPermissionBits) {
  test::write_file(path("p.ans"), "old");
  ASSERT_EQ(::chmod(path("p.ans").c_str(), 0640), 0);
  cell(0, 0, 'x', 0x0F);
  ASSERT_TRUE(save_as(path("p.ans")));
  struct stat st;
  ASSERT_EQ(::stat(path("p.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(bytes(path("p.ans")), "\x1b[0;1mx\r\n\x1b[0m\x1a");
  // A new file gets the usual mode under the umask.
  mode_t mask = ::umask(022);
  ASSERT_TRUE(save_as(path("n.ans")));
  ::umask(mask);
  ASSERT_EQ(::stat(path("n.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(names(), (std::vector<std::string>{"n.ans", "p.ans"}));
}

TEST_F(SafeSave, SymbolicLinksAreSavedToTheirTarget) {
  fs::create_directory(path("art"));
  test::write_file(path("art/real.ans"), "old");
  fs::create_symlink("art/real.ans", path("link.ans"));          // relative to the link's folder
  fs::create_symlink("link.ans", path("link2.ans"));             // a chain
  fs::create_symlink(path("art/new.ans"), path("dangling.ans"));  // target not there yet
  cell(0, 0, 'x', 0x0F);
  ASSERT_TRUE(save_as(path("link2.ans")));
  ASSERT_TRUE(save_as(path("dangling.ans")));
  EXPECT_TRUE(fs::is_symlink(path("link.ans")));
  EXPECT_TRUE(fs::is_symlink(path("link2.ans")));
  EXPECT_TRUE(fs::is_symlink(path("dangling.ans")));
  EXPECT_EQ(bytes(path("art/real.ans")), "\x1b[0;1mx\r\n\x1b[0m\x1a");
  EXPECT_EQ(bytes(path("art/new.ans")), "\x1b[0;1mx\r\n\x1b[0m\x1a");
  fs::create_symlink("loop.ans", path("loop.ans"));
  EXPECT_FALSE(save_as(path("loop.ans")));
}

TEST_F(SafeSave, NewFileOnlyNeverReplaces) {
  test::write_file(path("r.ans"), "keep");
  fs::create_symlink(path("elsewhere.ans"), path("l.ans"));
  cell(0, 0, 'x', 0x0F);
  const int here = safe_save::open_directory(dir.c_str());
  const int parent = safe_save::open_directory(fs::path(dir).parent_path().c_str());
  ASSERT_GE(here, 0);
  ASSERT_GE(parent, 0);
  set_file_name("r.ans");
  EXPECT_FALSE(write_ansi_new_at(here, 0666));
  set_file_name("l.ans");
  EXPECT_FALSE(write_ansi_new_at(here, 0666));  // a link's name is taken too; it is not followed
  EXPECT_EQ(errno, EEXIST);  // so that the caller tries the next name
  set_file_name(fs::path(dir).filename().c_str());
  EXPECT_FALSE(write_ansi_new_at(parent, 0666));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(fs::exists(path("elsewhere.ans")));
  set_file_name("fresh.ans");
  EXPECT_TRUE(write_ansi_new_at(here, 0666));
  ::close(here);
  ::close(parent);
  EXPECT_EQ(bytes(path("r.ans")), "keep");
}

}  // namespace
