// Ending on signals: a second SIGHUP or SIGTERM that comes while the first
// is being handled (closing a terminal sends two within milliseconds) waits
// until the rescue file is written and named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/editor_pane.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

namespace fs = std::filesystem;

// zeb --play in dir on a script that types into the picture, says it is
// ready once the typing is done, and then keeps polling; running once it is
// ready, else it ended first.
test::Child start_ready(const std::string& dir) {
  const std::string ready = dir + "/ready.bin";
  const std::string script = test::write_file(dir + "/script.txt", test::ready_script("type Rescue me\n", ready));
  test::Child zeb = test::start_zeb({"--play", script}, dir, dir + "/stderr.txt");
  test::wait_ready(zeb, ready);
  return zeb;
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
    test::Child zeb = start_ready(dir);
    EXPECT_TRUE(zeb.running()) << "zeb ended before it was signalled: " << test::read_text(dir + "/stderr.txt");
    if (!zeb.running()) continue;
    ::kill(zeb.pid(), first);
    // The gap between the two signals is what is tested, so it is slept.
    std::this_thread::sleep_for(std::chrono::microseconds(run * 5000 / (runs - 1)));
    ::kill(zeb.pid(), second);
    const int status = zeb.wait();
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
  test::Child one = start_ready(root + "/one");
  ASSERT_TRUE(one.running());
  ::kill(one.pid(), SIGTERM);
  ASSERT_EQ(one.wait(), 128 + SIGTERM);
  test::Child two = start_ready(root + "/two");
  ASSERT_TRUE(two.running());
  for (int i = 0; i < 3; ++i) ::kill(two.pid(), SIGTERM);
  ASSERT_EQ(two.wait(), 128 + SIGTERM);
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
      test::EditorPane pane("zeb-hup-test", 80, 25, test::EditorPane::AtBash{dir});
      ASSERT_TRUE(pane.type_command("2>err.txt")) << pane.capture();
      std::string got = pane.wait_for_text("untitled.ans", 10000);
      ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
      pane.type("Rescued");
      got = pane.wait_for_text("Rescued", 10000);
      ASSERT_NE(got.find("Rescued"), std::string::npos) << got;
      pane.tmux("kill-pane -t t");
    }
    const std::string rescue = dir + "/zeb-rescue-1.ans";
    test::wait_until([&] { return test::read_text(rescue).find("Rescued") != std::string::npos; }, 5000);
    EXPECT_NE(test::read_text(rescue).find("Rescued"), std::string::npos) << "run " << run;
  }
}

}  // namespace
