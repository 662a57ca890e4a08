// How pointer polls hand control to a front end: key-driven steps are paced
// instead of sleeping, quiet polls sleep only after a run of quiet queries,
// and nothing is paced on the graphics screen.
#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "pc/frontend.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "platform/console.h"

namespace {

class RecordingFrontEnd : public pc::FrontEnd {
 public:
  void pump(const pc::Machine&) override {
    ++pumps;
    if (pumps == deliver_at) pc::event_mouse_motion(1, 0);
  }
  void idle(const pc::Machine&, std::int64_t) override { ++idles; }
  void refresh(const pc::Machine&) override { ++refreshes; }
  void pace(const pc::Machine&, std::int64_t until_ms) override { untils.push_back(until_ms); }
  int pumps = 0, idles = 0, refreshes = 0, deliver_at = -1;
  std::vector<std::int64_t> untils;
};

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    pc::set_front_end(&fe);
    // The first look at the screen finds it new and refreshes; start after it.
    for (int i = 0; i <= pc::QUIET_QUERIES_BEFORE_IDLE; ++i) pc::bios_key_peek();
    fe = RecordingFrontEnd{};
  }
  void TearDown() override { pc::set_front_end(nullptr); }
  static void key_pointer_mode_with(std::uint8_t scan) {
    toggle_key_pointer();
    key_hook(scan);
  }
  RecordingFrontEnd fe;
};

TEST_F(PacingTest, HeldArrowPollsArePacedAtTheStepRate) {
  key_pointer_mode_with(pc::SCAN_RIGHT);
  const int n = 50;
  for (int i = 0; i < n; ++i) mouse_call(MOUSE_POLL);
  EXPECT_EQ(pointer.x, 2 * n);
  EXPECT_EQ(fe.idles, 0);  // a moving pointer never sleeps until input
  // The first step starts the schedule; the later ones wait for their turn
  // (a stall of the machine may restart the schedule once in a while).
  ASSERT_GE(fe.untils.size(), 40u);
  const std::int64_t period_ms = 1000 / pc::POINTER_STEPS_PER_SECOND;  // 8
  for (std::size_t i = 1; i < fe.untils.size(); ++i)
    EXPECT_GE(fe.untils[i] - fe.untils[i - 1], period_ms) << i;
}

TEST_F(PacingTest, HeldButtonsAloneAreNotPaced) {
  key_pointer_mode_with(pc::SCAN_CTRL);
  for (int i = 0; i < 50; ++i) mouse_call(MOUSE_POLL);
  EXPECT_EQ(pointer.buttons, 1);
  EXPECT_TRUE(fe.untils.empty());
  EXPECT_GT(fe.idles, 0);
}

// With an arrow held, a loop that polls the mouse steps at the paced rate
// and never sleeps; a loop that waits on key_ready alone (the message box)
// moves nothing, and its queries sleep like any quiet ones.
TEST_F(PacingTest, KeyReadyAloneWithAnArrowHeldSleeps) {
  key_pointer_mode_with(pc::SCAN_RIGHT);
  for (int i = 0; i < 50; ++i) {
    key_ready();
    mouse_call(MOUSE_POLL);
  }
  EXPECT_EQ(fe.idles, 0);
  EXPECT_GE(fe.untils.size(), 40u);
  fe = RecordingFrontEnd{};
  for (int i = 0; i < 100; ++i) EXPECT_EQ(key_ready(), 0);
  EXPECT_GT(fe.idles, 0);
  EXPECT_TRUE(fe.untils.empty());
}

TEST_F(PacingTest, GraphicsScreenIsNotPaced) {
  key_pointer_mode_with(pc::SCAN_DOWN);
  pc::bios_set_mode(0x13);
  for (int i = 0; i < 50; ++i) mouse_call(MOUSE_POLL);
  EXPECT_EQ(pointer.y, 100);
  EXPECT_TRUE(fe.untils.empty());
}

// Quiet queries sleep only after a run of them; an event starts the run again.
TEST_F(PacingTest, SleepOnlyAfterARunOfQuietQueries) {
  const int run = pc::QUIET_QUERIES_BEFORE_IDLE + 1;  // the last one sleeps
  for (int i = 0; i < 3 * run; ++i) pc::bios_key_peek();
  EXPECT_EQ(fe.idles, 3);
  fe = RecordingFrontEnd{};
  fe.deliver_at = run - 1;
  for (int i = 0; i < 2 * run; ++i) pc::bios_key_peek();
  EXPECT_EQ(fe.idles, 1);  // the delivery restarted the run
  EXPECT_EQ(fe.refreshes, 0);
  EXPECT_TRUE(fe.untils.empty());
}

// A program that changes the screen between its polls is busy: it gets
// refreshes, which never wait, and never sleeps until input.
TEST_F(PacingTest, DrawingBetweenPollsNeverSleeps) {
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0) pc::machine.text[(i / 3) * 2 % 4000] ^= 1;
    pc::bios_key_peek();
  }
  EXPECT_EQ(fe.idles, 0);
  EXPECT_GT(fe.refreshes, 10);
  // Graphics too; and a change of the font alone (the pointer moving inside
  // its cell) counts.
  pc::bios_set_mode(0x13);
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0) pc::bios_put_pixel(i / 3, 7, 9);
    pc::bios_key_peek();
  }
  pc::bios_set_mode(0x03);
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0) pc::machine.font[204 * 16 + (i / 3) % 64] ^= 0x80;
    pc::bios_key_peek();
  }
  EXPECT_EQ(fe.idles, 0);
}

}  // namespace
