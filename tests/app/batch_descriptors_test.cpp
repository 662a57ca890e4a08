// The batch commands work on each directory through the descriptor they
// opened it with: a directory swapped for a link while the run works reads
// and writes nothing elsewhere, and inputs that are links, pipes or other
// non-files of a directory are left alone with a line saying so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/disk_steps.h"
#include "support/process.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// The paths the swap works on, for the watcher (a plain function).
std::string g_swap_dir, g_swap_aside, g_swap_outside;
bool g_swapped;

// At the first new file of the run (the first output being written) the
// directory is renamed and a link to another directory takes its name.
void swap_at_first_output(const char* call, const char* name) {
  if (g_swapped || std::string(call) != "openat" || !std::string(name).ends_with(".zeb-tmp")) return;
  g_swapped = true;
  if (::rename(g_swap_dir.c_str(), g_swap_aside.c_str()) != 0 ||
      ::symlink(g_swap_outside.c_str(), g_swap_dir.c_str()) != 0)
    std::abort();
}

// Runs zeb with args in a child process of this one (so that the watcher
// sees its calls), standard output and error to files in dir; returns its
// exit status.
int run_watched(const std::string& dir, std::vector<std::string> args) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen((dir + "/out").c_str(), "w", stdout);
    std::freopen((dir + "/err").c_str(), "w", stderr);
    g_swapped = false;
    test::disk_steps::watch(swap_at_first_output);
    std::vector<char*> argv;
    args.insert(args.begin(), "zeb");
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int st = zeb_main(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(st);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What a directory holds, names only, sorted.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

struct SwapCase {
  const char* what;
  bool second_operand;  // the swapped directory is the second of two operands
  bool render;          // --render-dir instead of --optimize
};

// The swap happens while the first output is written. Everything the run
// reads and writes afterwards is in the directory it opened, now under its
// other name; the directory the link leads to is untouched.
TEST(BatchDescriptors, DirectorySwappedForALinkDuringTheRun) {
  const SwapCase cases[] = {
      {"optimize, one operand", false, false},
      {"optimize, second of two operands", true, false},
      {"render-dir", false, true},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = test::temp_dir();
    fs::create_directory(dir + "/first");
    fs::create_directory(dir + "/art");
    fs::create_directory(dir + "/outside");
    fs::create_directory(dir + "/pngs");
    test::write_file(dir + "/first/F.ANS", "f");
    test::write_file(dir + "/art/A.ANS", "same");
    test::write_file(dir + "/art/B.ANS", "same");
    // What the link leads to: inputs of the same names and an output in wait.
    test::write_file(dir + "/outside/A.ANS", "secret a");
    test::write_file(dir + "/outside/B.ANS", "secret b");
    test::write_file(dir + "/outside/B.AN5", "victim");
    g_swap_dir = dir + "/art";
    g_swap_aside = dir + "/art.real";
    g_swap_outside = dir + "/outside";
    std::vector<std::string> args;
    if (c.render) args = {"--render-dir", dir + "/art", dir + "/pngs"};
    else if (c.second_operand) args = {"--optimize", dir + "/first", dir + "/art"};
    else args = {"--optimize", dir + "/art"};
    const int st = run_watched(dir, args);
    EXPECT_EQ(st, 0) << test::read_text(dir + "/err");
    ASSERT_TRUE(fs::is_symlink(dir + "/art")) << "the swap never happened";
    EXPECT_EQ(names_in(dir + "/outside"), (std::vector<std::string>{"A.ANS", "B.AN5", "B.ANS"}));
    EXPECT_EQ(test::read_text(dir + "/outside/B.AN5"), "victim");
    if (c.render) {
      EXPECT_EQ(names_in(dir + "/pngs"), (std::vector<std::string>{"A.ANS.png", "B.ANS.png"}));
      // B was drawn from the directory opened, not from the secret.
      EXPECT_EQ(test::read_text(dir + "/pngs/B.ANS.png"), test::read_text(dir + "/pngs/A.ANS.png"));
    } else {
      EXPECT_EQ(names_in(dir + "/art.real"), (std::vector<std::string>{"A.AN5", "A.ANS", "B.AN5", "B.ANS"}));
      // B's output is its own picture, not the secret.
      EXPECT_EQ(test::read_text(dir + "/art.real/B.AN5"), test::read_text(dir + "/art.real/A.AN5"));
    }
  }
}

// Inputs planted in a directory are left alone, each with its line: a link
// (to a secret elsewhere), a FIFO, a socket; a FILE named on the command line
// may be a link, since the user named it.
TEST(BatchDescriptors, PlantedInputsAreLeftAlone) {
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  fs::create_directory(dir + "/pngs");
  test::write_file(dir + "/secret.ans", "the secret");
  test::write_file(dir + "/art/good.ans", "g");
  fs::create_symlink(dir + "/secret.ans", dir + "/art/evil.ans");
  ASSERT_EQ(::mkfifo((dir + "/art/pipe.ans").c_str(), 0644), 0);
  fs::create_symlink(dir + "/secret.ans", dir + "/named.ans");

  const test::Outcome opt = test::run_zeb(dir, "--optimize " + dir + "/art");
  EXPECT_EQ(opt.status, 1);
  EXPECT_NE(opt.out.find("/art/evil.ans not read: it is a symbolic link, left alone\r\n"), std::string::npos) << opt.out;
  EXPECT_NE(opt.out.find("/art/pipe.ans not read: it is a FIFO, left alone\r\n"), std::string::npos) << opt.out;
  EXPECT_EQ(names_in(dir + "/art"), (std::vector<std::string>{"evil.ans", "good.an5", "good.ans", "pipe.ans"}));

  const test::Outcome png = test::run_zeb(dir, "--render-dir " + dir + "/art " + dir + "/pngs");
  EXPECT_EQ(png.status, 1);
  EXPECT_NE(png.err.find("/art/evil.ans: is a symbolic link, left alone\n"), std::string::npos) << png.err;
  EXPECT_NE(png.err.find("/art/pipe.ans: is a FIFO, left alone\n"), std::string::npos) << png.err;
  EXPECT_EQ(names_in(dir + "/pngs"), (std::vector<std::string>{"good.ans.png"}));

  // Named directly, the link is the user's choice: it is read.
  const test::Outcome named = test::run_zeb(dir, "--optimize " + dir + "/named.ans");
  EXPECT_EQ(named.status, 0) << named.out;
  EXPECT_TRUE(fs::is_regular_file(dir + "/named.an5"));
}

// A directory operand may itself be a link to a directory, as find allows.
TEST(BatchDescriptors, DirectoryOperandMayBeALink) {
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  test::write_file(dir + "/art/a.ans", "a");
  fs::create_directory_symlink("art", dir + "/via");
  const test::Outcome r = test::run_zeb(dir, "--optimize " + dir + "/via");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_regular_file(dir + "/art/a.an5"));
}

}  // namespace
