// Ending on signals: a second SIGHUP or SIGTERM that comes while the first
// is being handled (closing a terminal sends two within milliseconds) waits
// until the rescue file is written and named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

// zeb --play on a script that types into the picture, writes dir/ready.bin
// once the typing is done, and then keeps polling; returns its pid once it is
// ready (-1 if it ended first).
pid_t start_ready(const std::string& dir) {
  const std::string script = test::write_file(
      dir + "/script.txt", "poll 30\ntype Rescue me\npoll 300\nsnap " + dir + "/ready.bin\npoll 1000000000\n");
  const pid_t pid = fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(120);
    const int err = ::open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::execl(ZEB_BINARY, ZEB_BINARY, "--play", script.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(dir + "/ready.bin") && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pid;
}

// Exit status, or 1000 + the signal that ended the process.
int wait_status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Runs the editor kRuns times, sends it first(run) and 0 to 5 ms later
// (spread over the runs) second(run); returns how many runs left the
// whole rescue, named on standard error.
template <typename First, typename Second>
int rescued_after_pairs(int runs, First first_of, Second second_of) {
  const std::string root = test::temp_dir();
  int rescued = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string dir = root + "/" + std::to_string(run);
    fs::create_directories(dir);
    const int first = first_of(run), second = second_of(run);
    const pid_t pid = start_ready(dir);
    EXPECT_GT(pid, 0) << "zeb ended before it was signalled: " << test::read_text(dir + "/stderr.txt");
    if (pid <= 0) continue;
    ::kill(pid, first);
    std::this_thread::sleep_for(std::chrono::microseconds(run * 5000 / (runs - 1)));
    ::kill(pid, second);
    const int status = wait_status(pid);
    const std::string text = test::read_text(dir + "/zeb-rescue-1.ans");
    const std::string err = test::read_text(dir + "/stderr.txt");
    // Both may be pending when the process next runs; the lower number comes first.
    const bool ok = (status == 128 + first || status == 128 + second) && text.find("Rescue me") != std::string::npos &&
                    err.find(fs::canonical(dir).string() + "/zeb-rescue-1.ans") != std::string::npos;
    EXPECT_TRUE(ok) << "run " << run << ": status " << status << ", stderr " << err;
    rescued += ok;
  }
  return rescued;
}

TEST(EndSignals, SecondSignalWithinMillisecondsWaitsForTheRescue) {
  EXPECT_EQ(rescued_after_pairs(
                50, [](int run) { return run % 2 ? SIGTERM : SIGHUP; },
                [](int run) { return run % 3 ? SIGHUP : SIGTERM; }),
            50);
}

// The keyboard's signals too: a SIGINT or SIGQUIT 0 to 5 ms after any end
// signal (or another of its own kind) waits until the rescue is named.
TEST(EndSignals, KeyboardSignalDuringTheRescueWaits) {
  const int firsts[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
  EXPECT_EQ(rescued_after_pairs(
                40, [&](int run) { return firsts[run % 4]; }, [](int run) { return run % 3 ? SIGINT : SIGQUIT; }),
            40);
}

// The rescue file after a signal is the whole picture: the same bytes as
// after a single signal.
TEST(EndSignals, RescueAfterTwoSignalsIsComplete) {
  const std::string root = test::temp_dir();
  fs::create_directories(root + "/one");
  fs::create_directories(root + "/two");
  const pid_t one = start_ready(root + "/one");
  ASSERT_GT(one, 0);
  ::kill(one, SIGTERM);
  ASSERT_EQ(wait_status(one), 128 + SIGTERM);
  const pid_t two = start_ready(root + "/two");
  ASSERT_GT(two, 0);
  for (int i = 0; i < 3; ++i) ::kill(two, SIGTERM);
  ASSERT_EQ(wait_status(two), 128 + SIGTERM);
  const std::string want = test::read_text(root + "/one/zeb-rescue-1.ans");
  EXPECT_NE(want.find("Rescue me"), std::string::npos);
  EXPECT_EQ(test::read_text(root + "/two/zeb-rescue-1.ans"), want);
  EXPECT_FALSE(fs::exists(root + "/two/zeb-rescue-2.ans"));
}

#define REQUIRE_TMUX() \
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

// Closing a terminal under an interactive bash: the editor gets SIGHUP from
// bash and from the kernel; its unsaved picture is rescued every time.
TEST(EndSignals, ClosedTerminalUnderInteractiveBashLeavesTheRescue) {
  REQUIRE_TMUX();
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  const std::string root = test::temp_dir();
  constexpr int kRuns = 3;
  for (int run = 0; run < kRuns; ++run) {
    const std::string dir = root + "/" + std::to_string(run);
    fs::create_directories(dir);
    {
      test::TmuxPane pane("zeb-hup-test", 80, 25, dir, "env -i PATH=/usr/bin:/bin TERM=tmux-256color PS1=ready: HOME=" +
                                                         dir + " /bin/bash --norc --noprofile -i");
      pane.wait_for_text("ready:", 10000);
      pane.tmux("send-keys -t t -l " + test::shell_quote(std::string(ZEB_BINARY) + " --console=terminal 2>err.txt"));
      pane.tmux("send-keys -t t Enter");
      std::string got = pane.wait_for_text("untitled.ans", 10000);
      ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
      pane.tmux("send-keys -t t -l Rescued");
      got = pane.wait_for_text("Rescued", 10000);
      ASSERT_NE(got.find("Rescued"), std::string::npos) << got;
      pane.tmux("kill-pane -t t");
    }
    const std::string rescue = dir + "/zeb-rescue-1.ans";
    for (int waited = 0; waited < 5000 && test::read_text(rescue).find("Rescued") == std::string::npos; waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(test::read_text(rescue).find("Rescued"), std::string::npos) << "run " << run;
  }
}

}  // namespace
