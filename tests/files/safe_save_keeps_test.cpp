// A save keeps what the old file had: its ACL, its extended attributes and
// its other hard links; a crash at any point of it leaves the old file or a
// complete copy of the new one.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "files/safe_save.h"
#include "support/disk_steps.h"
#include "support/shell.h"

namespace {

namespace fs = std::filesystem;

// The output of a shell command; *ok says whether it exited with status 0.
std::string run(const std::string& command, bool* ok = nullptr) {
  int status = -1;
  std::string out = test::run_command(command + " 2>/dev/null", &status);
  if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

using test::have_program;
using test::shell_quote;

using SafeSaveKeeps = test::FilesTest;

// The hostile set-up: mode 0660 with an ACL that lets the group only read
// (the group bits show the ACL's mask, rw), a named user that may write, an
// extended attribute, and for one case a second name. After a Save all of
// it is there, and both names show the new picture.
TEST_F(SafeSaveKeeps, AclAttributeAndHardLinkSurviveASave) {
  if (!have_program("setfacl") || !have_program("getfacl") || !have_program("setfattr") || !have_program("getfattr"))
    GTEST_SKIP() << "needs setfacl, getfacl (package acl) and setfattr, getfattr (package attr)";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "two names" : "one name");
    SetUp();
    const std::string pic = path("pic.ans"), other = path("other.ans");
    test::write_file(pic, "the old picture");
    ASSERT_EQ(::chmod(pic.c_str(), 0660), 0);
    bool acl_ok = false, attr_ok = false;
    run("setfacl -m g::r--,u:nobody:rw-,m::rw- " + shell_quote(pic), &acl_ok);
    run("setfattr -n user.zeb.artist -v " + shell_quote("Somebody Else") + " " + shell_quote(pic), &attr_ok);
    if (!acl_ok || !attr_ok) GTEST_SKIP() << "the file system at " << dir << " holds no ACLs or user attributes";
    if (linked) {
      ASSERT_EQ(::link(pic.c_str(), other.c_str()), 0);
    }
    const std::string acl_before = run("getfacl -c " + shell_quote(pic));
    ASSERT_NE(acl_before.find("user:nobody:rw-"), std::string::npos) << acl_before;
    struct stat before;
    ASSERT_EQ(::stat(pic.c_str(), &before), 0);

    cell(0, 0, 'x', 0x0F);
    ASSERT_TRUE(save_as(pic));

    EXPECT_EQ(bytes(pic), "\x1b[0;1mx\r\n\x1b[0m\x1a");
    EXPECT_EQ(run("getfacl -c " + shell_quote(pic)), acl_before);
    EXPECT_EQ(run("getfattr --only-values -n user.zeb.artist " + shell_quote(pic)), "Somebody Else");
    struct stat after;
    ASSERT_EQ(::stat(pic.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (linked) {
      EXPECT_EQ(after.st_ino, before.st_ino);  // the same file under both names
      EXPECT_EQ(bytes(other), bytes(pic));
      EXPECT_EQ(names(), (std::vector<std::string>{"other.ans", "pic.ans"}));
    } else {
      EXPECT_EQ(names(), (std::vector<std::string>{"pic.ans"}));
    }
  }
}

// A file of another user's that we may write keeps its owner and its group,
// which a new file of ours could not be given: it is written over in place.
// Before, the saved file was ours and in our group: with mode 0660 its owner
// lost it and our group could write it. The save runs in a child under other
// ids, so the set-up needs root.
TEST_F(SafeSaveKeeps, OwnerAndGroupSurviveASaveByAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to others and save under other ids";
  constexpr uid_t kOwner = 4243, kSaver = 4245;
  constexpr gid_t kShared = 4242, kSaversOwn = 4244;
  const struct {
    const char* what;
    uid_t owner;
    bool saver_in_shared;  // the saver may write through the group
  } cases[] = {
      {"another user's file, written through its group", kOwner, true},
      {"our file in a group we are not in", kSaver, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string pic = path("pic.ans");
    test::write_file(pic, "the old picture");
    ASSERT_EQ(::chown(pic.c_str(), c.owner, kShared), 0);
    ASSERT_EQ(::chmod(pic.c_str(), 0660), 0);
    cell(0, 0, 'x', 0x0F);
    const pid_t child = ::fork();
    if (child == 0) {
      const gid_t groups[] = {kShared};
      if (::setgroups(c.saver_in_shared ? 1 : 0, groups) != 0 || ::setgid(kSaversOwn) != 0 || ::setuid(kSaver) != 0)
        ::_exit(3);
      ::_exit(save_as(pic) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "1: the save failed; 3: could not take the other ids";
    EXPECT_EQ(bytes(pic), "\x1b[0;1mx\r\n\x1b[0m\x1a");
    struct stat after;
    ASSERT_EQ(::stat(pic.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, kShared);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(names(), (std::vector<std::string>{"pic.ans"}));
  }
}

// A file written over in place is the file the save began with: should its
// name have become a link to another file meanwhile (planted by whoever may
// write the directory), the save fails and that other file is untouched.
TEST_F(SafeSaveKeeps, WriteInPlaceNeverGoesThroughANamePlantedMeanwhile) {
  const struct {
    const char* what;
    bool hard;  // a second hard link of the victim, else a symbolic link to it
  } cases[] = {{"symbolic link", false}, {"hard link", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    static std::string pic, victim;
    static bool hard;
    pic = path("pic.ans");
    victim = path("victim.txt");
    hard = c.hard;
    const std::string other = path("other.ans");
    test::write_file(pic, "the old picture");
    ASSERT_EQ(::link(pic.c_str(), other.c_str()), 0);  // so that it is written over in place
    test::write_file(victim, "someone's own file");
    // Once the new file is complete beside the old one under its copy name,
    // the old one is about to be opened.
    test::disk_steps::watch([](const char* call, const char* name) {
      if (std::string(call) != "renameat" || !std::string(name).ends_with(".zeb-copy")) return;
      ::unlink(pic.c_str());
      if (hard ? ::link(victim.c_str(), pic.c_str()) : ::symlink(victim.c_str(), pic.c_str())) std::abort();
    });
    cell(0, 0, 'x', 0x0F);
    const bool saved = save_as(pic);
    test::disk_steps::watch(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(bytes(victim), "someone's own file");
    EXPECT_EQ(bytes(other), "the old picture");
    EXPECT_EQ(names(), (std::vector<std::string>{"other.ans", "pic.ans", "victim.txt"}));  // no copy left
  }
}

// Attribute values come over byte for byte: empty, long and binary ones.
TEST_F(SafeSaveKeeps, AttributeValuesOfAnySizeAreCopied) {
  const std::string pic = path("pic.ans");
  test::write_file(pic, "old");
  const std::string big(3000, 'v');
  const struct {
    const char* name;
    std::string value;
  } attrs[] = {{"user.empty", ""}, {"user.big", big}, {"user.binary", std::string("a\0b\xff", 4)}};
  for (const auto& a : attrs)
    if (::setxattr(pic.c_str(), a.name, a.value.data(), a.value.size(), 0) != 0)
      GTEST_SKIP() << "the file system at " << dir << " holds no user attributes";
  cell(0, 0, 'x', 0x0F);
  ASSERT_TRUE(save_as(pic));
  for (const auto& a : attrs) {
    SCOPED_TRACE(a.name);
    char buf[4096];
    const ssize_t n = ::getxattr(pic.c_str(), a.name, buf, sizeof buf);
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), a.value);
  }
}

// The save is ended by a crash at every point where the disk changes (the
// process kills itself there): afterwards the file holds the old bytes or
// the new ones, or else a complete copy of the new ones is beside it. The
// next save in that directory removes what the crash left, except a copy
// that is the only complete picture.
TEST_F(SafeSaveKeeps, CrashAtAnyPointLeavesTheOldFileOrACompleteCopy) {
  draw_huge_picture();
  const std::string reference = path("reference.ans");
  ASSERT_TRUE(save_as(reference));
  const std::string fresh = bytes(reference);
  ASSERT_GT(fresh.size(), 3u * 65536);
  for (const bool linked : {false, true}) {
    int torn_seen = 0;
    bool finished = false;
    for (int crash_at = 1; crash_at < 40 && !finished; ++crash_at) {
      SCOPED_TRACE(std::string(linked ? "two names" : "one name") + ", crash at step " + std::to_string(crash_at));
      const std::string work = path("work");
      fs::remove_all(work);
      fs::create_directory(work);
      const std::string pic = work + "/pic.ans", other = work + "/other.ans";
      test::write_file(pic, "the old picture");
      if (linked) {
        ASSERT_EQ(::link(pic.c_str(), other.c_str()), 0);
      }

      const int status = test::disk_steps::save_killed_at(crash_at, pic);
      ASSERT_NE(status, -1);
      finished = WIFEXITED(status);
      if (finished) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
      } else {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      }

      const std::string now = bytes(pic);
      std::vector<std::string> left;  // what else the crash left there
      bool kept_copy = false;  // a complete copy under its kept name
      for (const auto& e : fs::directory_iterator(work)) {
        const std::string n = e.path().filename().string();
        if (n == "pic.ans" || n == "other.ans") continue;
        left.push_back(n);
        if (n.ends_with(".zeb-copy") && bytes(e.path().string()) == fresh) kept_copy = true;
      }
      const bool torn = now != "the old picture" && now != fresh;
      torn_seen += torn;
      if (torn) {
        EXPECT_TRUE(kept_copy) << "the picture is in no file";
      }
      if (linked) {
        EXPECT_EQ(bytes(other), now);  // one file under two names
      }
      if (finished) {
        EXPECT_EQ(now, fresh);
        EXPECT_TRUE(left.empty());
      }

      // The next save there, of another file, tidies up: temporary files go,
      // a kept copy stays while the file does not hold its bytes.
      set_file_name((work + "/next.ans").c_str());
      ASSERT_TRUE(write_ansi());
      std::vector<std::string> after;
      for (const auto& e : fs::directory_iterator(work)) {
        const std::string n = e.path().filename().string();
        if (n != "pic.ans" && n != "other.ans" && n != "next.ans") after.push_back(n);
      }
      if (kept_copy && now != fresh)
        EXPECT_EQ(after, (std::vector<std::string>{left[0]})) << "the copy of the picture must stay";
      else
        EXPECT_TRUE(after.empty()) << after.size() << " files left, the first " << (after.empty() ? "" : after[0]);
    }
    EXPECT_TRUE(finished) << "the save never ran to its end";
    // With two names the file is written over in place, one buffer at a
    // time: some crashes fall in the middle of that.
    if (linked)
      EXPECT_GE(torn_seen, 2);
    else
      EXPECT_EQ(torn_seen, 0);
  }
}

// Likewise a pipe put in the name's place: the save fails at once instead of
// waiting for a reader for ever.
TEST_F(SafeSaveKeeps, PipePlantedMeanwhileDoesNotHangTheSave) {
  static std::string pic;
  pic = path("pic.ans");
  const std::string other = path("other.ans");
  test::write_file(pic, "the old picture");
  ASSERT_EQ(::link(pic.c_str(), other.c_str()), 0);  // so that it is written over in place
  test::disk_steps::watch([](const char* call, const char* name) {
    if (std::string(call) != "renameat" || !std::string(name).ends_with(".zeb-copy")) return;
    ::unlink(pic.c_str());
    if (::mkfifo(pic.c_str(), 0644) != 0) std::abort();
  });
  cell(0, 0, 'x', 0x0F);
  ::alarm(20);  // a wait on the pipe ends the test instead of hanging it
  const bool saved = save_as(pic);
  ::alarm(0);
  test::disk_steps::watch(nullptr);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(fs::is_fifo(pic));
  EXPECT_EQ(bytes(other), "the old picture");
  EXPECT_EQ(names(), (std::vector<std::string>{"other.ans", "pic.ans"}));  // no copy left
}

}  // namespace
