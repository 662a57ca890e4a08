// The scripted front end seen from the PC layer: which query carries out
// which lines, the keyboard as a PC's, and the program run as a process
// (refused scripts: malformed, or not a readable regular file).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "support/process.h"
#include "support/run.h"

namespace {

using test::lines;
using test::Outcome;
using test::run_zeb;

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
  }
  void TearDown() override { pc::set_front_end(nullptr); }
  void start(const std::string& script) {
    fe_ = test::script_front_end(script);
    ASSERT_TRUE(fe_);
    pc::set_front_end(fe_.get());
  }
  std::unique_ptr<pc::HeadlessFrontEnd> fe_;
};

// The first query carries out the lines up to "poll 3"; three queries pass;
// the fifth carries out the next lines; once the script is used up, the next
// query ends the run.
TEST_F(HeadlessTest, EachQueryCarriesOutLinesOnlyAfterThePollRunsOut) {
  start("key a\npoll 3\nkey b\npoll 2\n");
  std::vector<int> counts;
  for (int i = 0; i < 7; ++i) {
    pc::bios_key_peek();
    counts.push_back(pc::machine.key_count);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 2, 2, 2}));
  EXPECT_THROW(pc::bios_key_peek(), pc::ScriptEnded);
}

// Ctrl, Alt and Shift alone put nothing into the buffer and leave the next
// key's word as written; a modified word is written out in hex.
TEST_F(HeadlessTest, ModifiersAloneGiveNoWordAndChangeNoLaterWord) {
  start("press Ctrl\npress Alt\npress Shift\nkey a\nkey 0x2308\nrelease Shift\nrelease Alt\n"
        "release Ctrl\nkey Shift\nkey Ctrl\nkey Alt\nkey A\npoll 1\n");
  pc::bios_key_peek();
  EXPECT_EQ(test::take_key_words(), (std::vector<std::uint16_t>{0x1E61, 0x2308, 0x1E41}));
}

// In keyboard pointer mode presses and releases reach the key-down table of
// the scan code and nothing reaches the buffer; outside it, the opposite.
TEST_F(HeadlessTest, KeyPointerModeKeysGoToTheTableNotTheBuffer) {
  start("poll 1\npress Right\npress a\npress Ctrl\npoll 1\nrelease Right\npoll 1\n");
  toggle_key_pointer();
  ASSERT_EQ(keyboard.key_pointer_mode, 1);
  for (int i = 0; i < 10 && !keyboard.key_down[0x4D]; ++i) pc::key_table_query();
  EXPECT_EQ(keyboard.key_down[0x4D], 1);
  EXPECT_EQ(keyboard.key_down[0x1E], 1);
  EXPECT_EQ(keyboard.key_down[0x1D], 1);
  EXPECT_EQ(pc::machine.key_count, 0);
  for (int i = 0; i < 10 && keyboard.key_down[0x4D]; ++i) pc::key_table_query();
  EXPECT_EQ(keyboard.key_down[0x4D], 0);
  EXPECT_EQ(keyboard.key_down[0x1E], 1);
  EXPECT_EQ(pc::machine.key_count, 0);
}

// A malformed line anywhere stops the run before any line is carried out
// (the snap on line 1 is never written), naming the line, with status 2.
TEST(Process, MalformedScriptRunsNothing) {
  const std::string dir = test::temp_dir();
  const std::string script = test::write_file(dir + "/s.txt", "snap " + dir + "/snap.bin\npoll 5\n\n# c\npress Nokey\npoll 5\n");
  const Outcome r = run_zeb(dir, "--play " + script);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
  EXPECT_NE(access((dir + "/snap.bin").c_str(), F_OK), 0);
  // The same script without the bad line runs, snaps and ends with status 0.
  test::write_file(script, "snap " + dir + "/snap.bin\npoll 5\n");
  EXPECT_EQ(run_zeb(dir, "--play " + script).status, 0);
  EXPECT_EQ(test::read_file(dir + "/snap.bin").size(), 4000u);
}

// A script must be a readable regular file of at most 64 MB: anything else is
// refused with one line naming it and status 2, before the editor starts.
TEST(Process, ScriptThatIsNoReadableRegularFileIsRefused) {
  const std::string dir = test::temp_dir();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir + "/big.txt";
  test::write_file(big, "poll 1\n");
  ASSERT_EQ(::truncate(big.c_str(), (64L << 20) + 1), 0);
  for (const std::string& script : {dir, std::string("/dev/zero"), fifo, big, dir + "/missing.txt"}) {
    const Outcome r = run_zeb(dir, "--play " + script);
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_EQ(lines(r.err), 1) << script << ": " << r.err;
    EXPECT_NE(r.err.find(script), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << script;
  }
}

// A file nobody may read is refused too (root reads everything: skipped).
TEST(Process, UnreadableScriptIsRefused) {
  const std::string dir = test::temp_dir();
  const std::string script = test::write_file(dir + "/s.txt", "poll 1\n");
  ASSERT_EQ(::chmod(script.c_str(), 0), 0);
  if (::access(script.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files whatever their mode";
  const Outcome r = run_zeb(dir, "--play " + script);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(script), std::string::npos) << r.err;
}

}  // namespace
