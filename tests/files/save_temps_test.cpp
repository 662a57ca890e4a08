// The names of a save's own files, and which of those a later save removes:
// only files of exactly that naming, regular, the user's, whose process is
// gone.
#include "files/save_temps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "files/safe_save.h"
#include "support/child.h"

namespace {

namespace fs = std::filesystem;
using save_temps::Kind;

TEST(SaveTemps, NamesAreMadeAndReadBack) {
  char out[256];
  ASSERT_TRUE(save_temps::make_name("art/pic.ans", 4242, 7, Kind::Temp, out, sizeof out));
  EXPECT_STREQ(out, "art/.pic.ans.4242-7.zeb-tmp");
  ASSERT_TRUE(save_temps::make_name("pic.ans", 1, 0, Kind::Copy, out, sizeof out));
  EXPECT_STREQ(out, ".pic.ans.1-0.zeb-copy");
  EXPECT_FALSE(save_temps::make_name("a-rather-long-name.ans", 1, 0, Kind::Temp, out, 20));

  struct Case {
    const char* entry;
    bool ours;
    Kind kind;
    long pid;
    const char* base;
  } cases[] = {
      {".pic.ans.4242-7.zeb-tmp", true, Kind::Temp, 4242, "pic.ans"},
      {".pic.ans.1-0.zeb-copy", true, Kind::Copy, 1, "pic.ans"},
      {".a.b-1.c.99-12.zeb-tmp", true, Kind::Temp, 99, "a.b-1.c"},  // dots and dashes in the name
      {"pic.ans.4242-7.zeb-tmp", false},                              // no leading dot
      {".pic.ans.4242-7.zeb-tmpx", false},
      {".pic.ans.4242-7.zeb-tm", false},
      {".pic.ans.04242-7.zeb-tmp", false},  // never printed with a leading zero
      {".pic.ans.4242-07.zeb-tmp", false},
      {".pic.ans.0-7.zeb-tmp", false},      // no process 0
      {".pic.ans.-7.zeb-tmp", false},
      {".pic.ans.4242.zeb-tmp", false},
      {".pic.ans4242-7.zeb-tmp", false},
      {"..4242-7.zeb-tmp", false},  // no name
      {".pic.ans.12345678901-7.zeb-tmp", false},
      {".zeb-tmp", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Kind kind = Kind::Temp;
    long pid = 0;
    char base[256] = "";
    ASSERT_EQ(save_temps::parse_name(c.entry, &kind, &pid, base, sizeof base), c.ours);
    if (!c.ours) continue;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(pid, c.pid);
    EXPECT_STREQ(base, c.base);
  }
}

class StaleTemps : public test::FilesTest {};

// After a save in the directory, what is left of each file there.
TEST_F(StaleTemps, SaveRemovesOnlyWhatDeadSavesLeft) {
  const std::string gone = std::to_string(test::gone_pid());
  const std::string alive = std::to_string(::getpid());
  test::write_file(path("pic.ans"), "the picture");
  test::write_file(path("torn.ans"), "half of it");
  struct Entry {
    std::string name;
    enum { File, Dir, Link } type;
    std::string content;
    bool stays;
  } entries[] = {
      {".pic.ans." + gone + "-0.zeb-tmp", Entry::File, "x", false},
      {".other.ans." + gone + "-3.zeb-tmp", Entry::File, "x", false},  // a temp of any name
      {".pic.ans." + alive + "-0.zeb-tmp", Entry::File, "x", true},    // a save still running
      {".pic.ans." + gone + "-0.zeb-tmpx", Entry::File, "x", true},
      {"pic.ans." + gone + "-0.zeb-tmp", Entry::File, "x", true},
      {".pic.ans.0" + gone + "-0.zeb-tmp", Entry::File, "x", true},
      {".dir.ans." + gone + "-0.zeb-tmp", Entry::Dir, "", true},
      {".link.ans." + gone + "-0.zeb-tmp", Entry::Link, "pic.ans", true},
      {".pic.ans." + gone + "-1.zeb-copy", Entry::File, "the picture", false},  // the original holds it
      {".torn.ans." + gone + "-1.zeb-copy", Entry::File, "the whole of it", true},  // the only complete one
      {".lost.ans." + gone + "-1.zeb-copy", Entry::File, "all of it", true},  // its original is gone
  };
  for (const Entry& e : entries) {
    if (e.type == Entry::File) test::write_file(path(e.name), e.content);
    if (e.type == Entry::Dir) fs::create_directory(path(e.name));
    if (e.type == Entry::Link) fs::create_symlink(e.content, path(e.name));
  }
  // Another user's file of the naming stays too (needs root to make one).
  const std::string foreign = ".pic.ans." + gone + "-9.zeb-tmp";
  const bool root = ::geteuid() == 0;
  if (root) {
    test::write_file(path(foreign), "x");
    ASSERT_EQ(::chown(path(foreign).c_str(), 65534, 65534), 0);
  }

  cell(0, 0, 'x', 0x0F);
  set_file_name(path("new.ans").c_str());
  ASSERT_TRUE(write_ansi());

  std::vector<std::string> expect = {"new.ans", "pic.ans", "torn.ans"};
  for (const Entry& e : entries)
    if (e.stays) expect.push_back(e.name);
  if (root) expect.push_back(foreign);
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(names(), expect);
  EXPECT_EQ(bytes(path("pic.ans")), "the picture");  // the link's target is untouched
}

// A save that is killed leaves its temporary file; the next save in that
// directory, of any file, removes it.
TEST_F(StaleTemps, FileOfAKilledSaveIsGoneAfterTheNextSave) {
  test::write_file(path("pic.ans"), "old");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    safe_save::begin(path("pic.ans").c_str());
    const std::string part(70000, 'z');  // more than is buffered
    safe_save::put(part.data(), part.size());
    (void)!::write(pipe_fds[1], "w", 1);
    ::pause();  // killed here, mid-save
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  char ch;
  ASSERT_EQ(::read(pipe_fds[0], &ch, 1), 1);
  ::close(pipe_fds[0]);
  std::vector<std::string> during = names();
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(during[0].starts_with(".pic.ans." + std::to_string(child) + "-")) << during[0];
  EXPECT_TRUE(during[0].ends_with(".zeb-tmp")) << during[0];
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(names(), during);  // left behind
  EXPECT_EQ(bytes(path("pic.ans")), "old");

  cell(0, 0, 'x', 0x0F);
  set_file_name(path("other.ans").c_str());
  ASSERT_TRUE(write_ansi());
  EXPECT_EQ(names(), (std::vector<std::string>{"other.ans", "pic.ans"}));
}

}  // namespace
