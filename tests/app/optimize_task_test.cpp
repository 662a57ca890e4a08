// zeb --optimize as a process: the log on standard output, the exit status,
// the progress bar on a terminal, and the same outputs as the File menu's
// optimiser.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/optimiser.h"
#include "support/corpus.h"
#include "support/process.h"
#include "support/run.h"
#include "viewers/harness.h"

namespace fs = std::filesystem;

namespace {

// Root enters and lists every directory: as root, a run that must meet a
// permission is made as user nobody, through the command prefix put in as.
bool unprivileged(std::string& as) {
  as.clear();
  if (::geteuid() != 0) return true;
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return false;
  as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  return true;
}

using test::Outcome;
using test::run_zeb;

const char kRule[] = "---------------------------------------------------------\r\n";

// Files, directories and other operands: each gets its line on standard
// output in the order given (a directory's files in name order, named by
// the directory), then the total; the exit status says whether all were
// written.
TEST(OptimizeCommand, OperandsLogAndExitStatus) {
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  test::write_file(dir + "/art/B.ANS", "b");
  test::write_file(dir + "/art/a.ans", "\x1b[31mred\r\n");
  test::write_file(dir + "/art/notes.txt", "not art");
  test::write_file(dir + "/one.ans", "1");
  test::write_file(dir + "/plain.txt", "x");

  const Outcome good = run_zeb(dir, "--optimize " + dir + "/art/ " + dir + "/one.ans");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");  // no bar when standard error is no terminal
  const std::string a = dir + "/art/a.ans", b = dir + "/art/B.ANS", one = dir + "/one.ans";
  // "ESC[31mred CR LF" is 10 bytes; the sizes after are the files' own.
  ASSERT_EQ(fs::file_size(dir + "/art/a.an5"), 23u);  // in dark red, from 07h
  ASSERT_EQ(fs::file_size(dir + "/art/B.AN5"), 14u);
  EXPECT_EQ(good.out, b + "        1       14 -1300%\r\n" +
                          a + "       10       23 -130%\r\n" +
                          one + "        1       14 -1300%\r\n" + kRule +
                          "       3 Files       12       51 -325%\r\n");
  EXPECT_TRUE(fs::exists(dir + "/art/a.an5"));
  EXPECT_TRUE(fs::exists(dir + "/art/B.AN5"));
  EXPECT_TRUE(fs::exists(dir + "/one.an5"));
  EXPECT_FALSE(fs::exists(dir + "/art/optansis.log"));

  // A missing file, a name without .ANS and a directory that cannot be
  // entered are logged and make the status 1; the other files are written.
  const Outcome some = run_zeb(dir, "--optimize " + dir + "/missing.ans " + dir + "/plain.txt " + one);
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(some.out, dir + "/missing.ans cannot be read: No such file or directory\r\n" +
                          dir + "/plain.txt not read: the name does not end in .ANS\r\n" +
                          one + "        1       14 -1300%\r\n" + kRule +
                          "       1 Files        1       14 -1300%\r\n");
  EXPECT_FALSE(fs::exists(dir + "/plain.tx5"));

  // Bad usage: no operand, or an unknown option.
  for (const char* bad : {"--optimize", "--optimize --frobnicate " }) {
    const Outcome r = run_zeb(dir, bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(test::lines(r.err), 1) << bad << ": " << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
}

// The log is the only report of what was written: when it cannot go out
// (a full disk), the run says so on standard error and does not claim that
// all went well, though the outputs themselves were written.
TEST(OptimizeCommand, LostLogIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string dir = test::temp_dir();
  test::write_file(dir + "/a.ans", "a");
  const std::string cmd = "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 " + ZEB_BINARY +
                          " --optimize a.ans >/dev/full 2>err </dev/null";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  EXPECT_EQ(fs::file_size(dir + "/a.an5"), 14u);
  EXPECT_EQ(test::read_text(dir + "/err"),
            "zeb: the log could not be written to standard output: No space left on device\n");
}

// A directory that may be listed but not entered: its .ANS files cannot be
// worked on, and each gets its line instead of being passed over in silence.
// Root enters every directory, so as root the run is made as user nobody.
TEST(OptimizeCommand, FilesOfADirectoryNotEnteredAreLogged) {
  std::string as;
  if (!unprivileged(as)) GTEST_SKIP() << "no setpriv (util-linux)";
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  test::write_file(dir + "/art/A.ANS", "a");
  ASSERT_EQ(::chmod((dir + "/art").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const std::string cmd = "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 " + as + ZEB_BINARY +
                          " --optimize art >out 2>err </dev/null";
  const int st = std::system(cmd.c_str());
  ::chmod((dir + "/art").c_str(), 0755);  // so that the next run can clear it
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1) << test::read_text(dir + "/err");
  EXPECT_EQ(test::read_text(dir + "/out"), std::string("     art/A.ANS cannot be read: Permission denied\r\n") +
                                               kRule + "       0 Files        1        0 100%\r\n");
}

// Started from a directory it may enter but not list, a run over a
// directory named in full works as from anywhere else.
TEST(OptimizeCommand, StartedWhereItMayNotList) {
  std::string as;
  if (!unprivileged(as)) GTEST_SKIP() << "no setpriv (util-linux)";
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  fs::create_directory(dir + "/here");
  test::write_file(dir + "/art/A.ANS", "a");
  ASSERT_EQ(::chmod((dir + "/art").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir + "/here").c_str(), 0311), 0);
  const std::string cmd = "cd " + dir + "/here && ASAN_OPTIONS=detect_leaks=0 " + as + ZEB_BINARY +
                          " --optimize " + dir + "/art >../out 2>../err </dev/null";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << test::read_text(dir + "/err");
  EXPECT_EQ(fs::file_size(dir + "/art/A.AN5"), 14u);
}

// A run removes what killed saves left in the directories it wrote to, and
// nowhere else: not in the directory it was started from.
TEST(OptimizeCommand, TidiesOnlyWhereItWrote) {
  const pid_t gone = ::fork();  // a pid that no process has any more
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  test::write_file(dir + "/art/a.ans", "a");
  const std::string left = "/.a.ans." + std::to_string(gone) + "-0.zeb-tmp";
  test::write_file(dir + left, "left by a killed save");
  test::write_file(dir + "/art" + left, "left by a killed save");
  const std::string cmd = "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 " + ZEB_BINARY +
                          " --optimize art >out 2>err </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << test::read_text(dir + "/err");
  EXPECT_TRUE(fs::exists(dir + "/art/a.an5"));
  EXPECT_FALSE(fs::exists(dir + "/art" + left));
  EXPECT_TRUE(fs::exists(dir + left));
}

// Under a pseudo-terminal (script gives the program one for standard error;
// standard output goes to a file) the bar counts the files up to the total,
// with the rate and the time left, and none of it reaches the log.
TEST(OptimizeCommand, ProgressBarOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script (util-linux)";
  const std::string dir = test::temp_dir();
  for (int i = 0; i < 12; ++i) test::write_file(dir + "/f" + std::to_string(i) + ".ans", "\x1b[1;33mx\r\n");
  const std::string cmd = "cd " + dir + " && script -qec '" + ZEB_BINARY +
                          " --optimize . >log.txt' /dev/null >typescript 2>&1 </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string screen = test::read_text(dir + "/typescript");
  EXPECT_NE(screen.find("[...."), std::string::npos) << screen;  // drawn at the start, empty
  EXPECT_NE(screen.find(" 0/12"), std::string::npos) << screen;
  EXPECT_NE(screen.find("#] 12/12  "), std::string::npos) << screen;  // full at the end
  EXPECT_NE(screen.find(" files/s  0:00 left"), std::string::npos) << screen;
  const std::string log = test::read_text(dir + "/log.txt");
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_NE(log.find("      12 Files"), std::string::npos) << log;
  EXPECT_EQ(screen.find("Files"), std::string::npos) << screen;
}

// Over the corpus, zeb --optimize writes the same .AN5 bytes and the same
// log lines as File > Optimize ANSIs... does.
TEST(OptimizeCommand, SameOutputsAsTheFileMenu) {
  const std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  const std::string root = test::temp_dir();
  const std::string menu = root + "/menu", cli = root + "/cli";
  fs::create_directory(menu);
  fs::create_directory(cli);
  for (const fs::path& f : files) {
    fs::copy_file(f, menu + "/" + f.filename().string());
    fs::copy_file(f, cli + "/" + f.filename().string());
  }
  viewers_test::run_in(menu, [] { EXPECT_TRUE(optimize_directory()); });
  const Outcome r = run_zeb(root, "--optimize " + cli);
  EXPECT_EQ(r.status, 0) << r.out;
  int compared = 0;
  for (const fs::path& f : files) {
    const std::string out = optimised_name(f.filename().string());
    ASSERT_TRUE(fs::exists(menu + "/" + out)) << out;
    EXPECT_EQ(test::read_file(cli + "/" + out), test::read_file(menu + "/" + out)) << out;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(files.size()));
  // The log lines name the files by the directory given; their figures and
  // the total are the menu's log.
  const std::string menu_log = test::read_text(menu + "/optansis.log");
  EXPECT_EQ(r.out.substr(r.out.rfind(kRule)), menu_log.substr(menu_log.rfind(kRule)));
  // Line by line, names without the directory.
  auto name_of = [](const std::string& line) {
    std::size_t s = line.find_first_not_of(' ');
    return line.substr(s, line.find(' ', s) - s);
  };
  std::vector<std::string> got, want;
  for (std::size_t p = 0; p < r.out.size(); p = r.out.find("\r\n", p) + 2) got.push_back(r.out.substr(p, r.out.find("\r\n", p) - p));
  for (std::size_t p = 0; p < menu_log.size(); p = menu_log.find("\r\n", p) + 2) want.push_back(menu_log.substr(p, menu_log.find("\r\n", p) - p));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i + 2 < got.size(); ++i) {
    EXPECT_EQ(name_of(got[i]), cli + "/" + name_of(want[i]));
    EXPECT_EQ(got[i].substr(got[i].size() - 23), want[i].substr(want[i].size() - 23)) << got[i];
  }
}

}  // namespace
