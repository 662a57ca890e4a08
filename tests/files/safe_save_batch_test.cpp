// Saves for a batch: begin_regular_at never follows a link nor replaces
// anything but a regular file, commit_later and settle put a group of files
// in place together, and a file that holds the bytes already is left as it
// is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_save.h"
#include "support/current_dir.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// The current directory, open for a test's saves until it ends (past settle).
struct HereOpen {
  int fd = safe_save::open_directory(".");
  ~HereOpen() { ::close(fd); }
};

bool save_later(const HereOpen& here, const char* name, const std::string& text) {
  safe_save::begin_regular_at(here.fd, name);
  safe_save::put(text.data(), text.size());
  return safe_save::commit_later();
}

struct stat stat_of(const char* name) {
  struct stat st {};
  EXPECT_EQ(::lstat(name, &st), 0) << name;
  return st;
}

TEST(SafeSaveBatch, GroupPutInPlaceBySettle) {
  const std::string dir = test::temp_dir();
  test::CurrentDir here(dir);
  const HereOpen cwd;
  test::write_file("old.txt", "old");
  ASSERT_EQ(::chmod("old.txt", 0640), 0);
  test::write_file("same.txt", "same bytes");
  const struct stat same_before = stat_of("same.txt");
  test::write_file("outside.txt", "outside");
  fs::create_symlink("outside.txt", "link.txt");
  ASSERT_EQ(::mkfifo("pipe.txt", 0644), 0);

  EXPECT_TRUE(save_later(cwd, "new.txt", "new"));
  EXPECT_TRUE(save_later(cwd, "old.txt", "replaced"));
  EXPECT_TRUE(save_later(cwd, "same.txt", "same bytes"));
  EXPECT_EQ(safe_save::size(), 10u);
  // Refused at once: a link and a pipe are left alone.
  errno = 0;
  EXPECT_FALSE(save_later(cwd, "link.txt", "x"));
  EXPECT_EQ(errno, ELOOP);
  errno = 0;
  EXPECT_FALSE(save_later(cwd, "pipe.txt", "x"));
  EXPECT_EQ(errno, EEXIST);
  // A link put in the place of a pending file before settle is left alone.
  EXPECT_TRUE(save_later(cwd, "later.txt", "later"));
  fs::create_symlink("outside.txt", "later.txt");
  // Nothing is in place yet.
  EXPECT_FALSE(fs::exists("new.txt"));
  EXPECT_EQ(test::read_text("old.txt"), "old");

  const std::vector<int> result = safe_save::settle();
  EXPECT_EQ(result, (std::vector<int>{0, 0, 0, ELOOP}));
  EXPECT_EQ(test::read_text("new.txt"), "new");
  EXPECT_EQ(test::read_text("old.txt"), "replaced");
  EXPECT_EQ(stat_of("old.txt").st_mode & 0777, 0640u);
  // The file that held the bytes is the same file, untouched.
  const struct stat same_after = stat_of("same.txt");
  EXPECT_EQ(same_after.st_ino, same_before.st_ino);
  EXPECT_EQ(same_after.st_mtim.tv_nsec, same_before.st_mtim.tv_nsec);
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_TRUE(fs::is_symlink("later.txt"));
  EXPECT_TRUE(fs::is_fifo("pipe.txt"));
  EXPECT_EQ(test::read_text("outside.txt"), "outside");
  // No new file is left beside them, and a second settle has nothing to do.
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".zeb-"), std::string::npos) << e.path();
  EXPECT_TRUE(safe_save::settle().empty());
}

// A regular file with another name elsewhere is replaced, not written
// over: the other name keeps its bytes.
TEST(SafeSaveBatch, HardLinkIsReplacedNotWrittenOver) {
  const std::string dir = test::temp_dir();
  test::CurrentDir here(dir);
  const HereOpen cwd;
  test::write_file("elsewhere.txt", "keep");
  fs::create_hard_link("elsewhere.txt", "out.txt");
  EXPECT_TRUE(save_later(cwd, "out.txt", "new bytes"));
  EXPECT_EQ(safe_save::settle(), std::vector<int>{0});
  EXPECT_EQ(test::read_text("out.txt"), "new bytes");
  EXPECT_EQ(test::read_text("elsewhere.txt"), "keep");
}

}  // namespace
