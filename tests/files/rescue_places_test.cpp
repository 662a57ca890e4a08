// The rescue always has a place: the current directory, else the home
// directory (of any length), else $XDG_RUNTIME_DIR, else $TMPDIR or the
// system's temporary directory; it is as private as the picture (0600 for a
// picture of no file, at most 0600 in a shared place), and every end signal
// writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

struct Ended {
  int status = -1;   // exit status, or 1000 + the signal
  std::string err;   // standard error
};

// Runs zeb --play in work (with args, under env: a value of "-" unsets the
// variable) on a script that types, marks itself ready and polls; once ready
// the work directory is removed when remove_work, then the signal is sent.
Ended run_and_signal(const std::string& root, const std::string& work, const std::map<std::string, std::string>& env,
                   int signo, bool remove_work, const std::vector<std::string>& args = {}) {
  const std::string ready = root + "/ready.bin";
  std::error_code ec;
  fs::remove(ready, ec);
  const std::string script = test::write_file(root + "/script.txt", test::ready_script("type Rescue me\n", ready));
  const std::string err_path = root + "/stderr.txt";
  std::vector<std::string> a = {"--play", script};
  a.insert(a.end(), args.begin(), args.end());
  test::Child zeb = test::start_zeb(a, work, err_path, env);
  Ended r;
  if (!test::wait_ready(zeb, ready) && !zeb.running()) {
    r.err = test::read_text(err_path);
    return r;
  }
  if (remove_work) fs::remove_all(work, ec);
  ::kill(zeb.pid(), signo);
  r.status = zeb.wait();
  r.err = test::read_text(err_path);
  return r;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// SIGINT and SIGQUIT rescue as SIGTERM and SIGHUP do.
TEST(RescuePlaces, EveryEndSignalRescues) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    const std::string root = test::temp_dir();
    fs::create_directory(root + "/work");
    const Ended r = run_and_signal(root, root + "/work", {}, sig, false);
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    const std::string rescue = fs::canonical(root).string() + "/work/zeb-rescue-1.ans";
    EXPECT_NE(test::read_text(rescue).find("Rescue me"), std::string::npos);
    EXPECT_EQ(r.err, "zeb: the unsaved picture was written to " + rescue + "\n");
  }
}

// Where the current directory takes no file (it has been removed), the
// rescue goes to the next place that does; the places that are shared get
// a private file.
TEST(RescuePlaces, NextPlaceWhenTheCurrentDirectoryTakesNone) {
  const std::string root = fs::canonical(test::temp_dir()).string();
  // A home directory whose path is longer than any file name the editor
  // holds.
  std::string long_home = root + "/home";
  while (long_home.size() < 400) long_home += "/a-rather-long-directory-name";
  fs::create_directories(long_home);
  fs::create_directories(root + "/runtime");
  fs::create_directories(root + "/tmp");
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    std::string place;
    mode_t most;  // the rescue's bits, at most
  } cases[] = {
      {"a long HOME", {{"HOME", long_home}}, long_home, 0600},
      {"no HOME", {{"HOME", "-"}, {"XDG_RUNTIME_DIR", root + "/runtime"}}, root + "/runtime", 0600},
      {"a relative HOME", {{"HOME", "home"}, {"XDG_RUNTIME_DIR", "-"}, {"TMPDIR", root + "/tmp"}}, root + "/tmp", 0600},
      {"a HOME that is gone", {{"HOME", root + "/gone"}, {"XDG_RUNTIME_DIR", "-"}, {"TMPDIR", "-"}}, P_tmpdir, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = root + "/work";
    fs::create_directories(work);
    // The system's temporary directory may hold rescues of other runs.
    std::string rescue;
    for (int n = 1; rescue.empty(); ++n) {
      const std::string p = c.place + "/zeb-rescue-" + std::to_string(n) + ".ans";
      if (!fs::exists(fs::symlink_status(p))) rescue = p;
    }
    const Ended r = run_and_signal(root, work, c.env, SIGTERM, true);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(r.err, "zeb: the unsaved picture was written to " + rescue + "\n");
    EXPECT_NE(test::read_text(rescue).find("Rescue me"), std::string::npos);
    EXPECT_EQ(mode_of(rescue) & ~c.most, 0u) << std::oct << mode_of(rescue);
    if (std::string(c.place) == P_tmpdir) fs::remove(rescue);
  }
}

// The rescue is as private as the picture's file; a picture of no file
// gets 0600.
TEST(RescuePlaces, PermissionsOfThePicture) {
  const std::string root = fs::canonical(test::temp_dir()).string();
  const mode_t old_umask = ::umask(0);  // the run inherits it: only the rescue's own bits count
  const struct {
    const char* what;
    mode_t picture;  // 0: no file
    mode_t want;
  } cases[] = {{"0600 picture", 0600, 0600}, {"0640 picture", 0640, 0640}, {"no file", 0, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = root + "/" + c.what;
    fs::create_directories(work);
    std::vector<std::string> args = {"pic.ans"};
    if (c.picture) {
      test::write_file(work + "/pic.ans", "old");
      ASSERT_EQ(::chmod((work + "/pic.ans").c_str(), c.picture), 0);
    }
    const Ended r = run_and_signal(root, work, {}, SIGHUP, false, args);
    EXPECT_EQ(r.status, 128 + SIGHUP) << r.err;
    EXPECT_EQ(mode_of(work + "/zeb-rescue-1.ans"), c.want);
  }
  ::umask(old_umask);
}

}  // namespace
