// The scheduler every screen front end shares, on a clock of the test's own:
// when frames are shown, with what damage, and how long each wait lasts, as
// functions of time.
#include "pc/screen_front_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/input_queue.h"
#include "pc/machine.h"

namespace {

// The test's clock, in milliseconds.
std::int64_t g_now_ms = 0;
std::int64_t test_clock_us() { return g_now_ms * 1000; }

// A front end whose waits pass no time but the clock's: each wait moves the
// clock on by its timeout and reports no input, until `waits` run out.
class FakeScreen : public pc::ScreenFrontEnd {
 public:
  std::int64_t& t = g_now_ms;
  int waits = 0;
  std::vector<std::int64_t> timeouts;  // of each wait
  struct Frame {
    std::int64_t at;
    bool full;
    int cells;  // text cells damaged
    bool text_on;
  };
  std::vector<Frame> frames;

 protected:
  void deliver(const pc::Machine&) override {}
  void present(const pc::Machine&, const pc::Damage& d, pc::BlinkPhase ph) override {
    int cells = 0;
    for (int r = 0; r < pc::TEXT_ROWS; ++r)
      if (d.col1[r] >= d.col0[r]) cells += d.col1[r] - d.col0[r] + 1;
    frames.push_back({t, d.full, cells, ph.text_on});
  }
  bool wait(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (timeout_ms > 0) t += timeout_ms;
    return --waits < 0;  // input at last: idle returns
  }
};

// The clock's time at which the blink clock reads 0.
std::int64_t blink_zero() { return -pc::blink_clock_at(0); }

class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset();
    pc::machine.cursor_row = 25;  // parked: only blinking text changes
    pc::set_clock(test_clock_us);
    fe.t = blink_zero();
  }
  void TearDown() override { pc::set_clock(nullptr); }
  FakeScreen fe;
};

// One blinking cell: a full first frame, then a frame with that cell alone
// at each change of the text phase; each wait lasts until the next one.
TEST_F(Scheduler, BlinkingTextGivesAFrameAtEachPhaseChange) {
  const std::int64_t start = fe.t;
  pc::machine.text[(7 * 80 + 3) * 2 + 1] = 0x8E;
  fe.waits = 4;
  fe.idle(pc::machine, -1);
  // Text changes at 228.292 ms steps: 229, 457, 685, 914 (whole ms after).
  const std::int64_t toggles[] = {229, 457, 685, 914};
  ASSERT_EQ(fe.frames.size(), 5u);
  EXPECT_TRUE(fe.frames[0].full);
  EXPECT_TRUE(fe.frames[0].text_on);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(fe.frames[k + 1].at - start, toggles[k]) << k;
    EXPECT_FALSE(fe.frames[k + 1].full) << k;
    EXPECT_EQ(fe.frames[k + 1].cells, 1) << k;
    EXPECT_EQ(fe.frames[k + 1].text_on, k % 2 == 1) << k;
  }
  ASSERT_EQ(fe.timeouts.size(), 5u);
  EXPECT_EQ(fe.timeouts[0], 229);
  EXPECT_EQ(fe.timeouts[1], 457 - 229);
}

// Nothing blinks and nothing changes: one frame, then a wait without end.
TEST_F(Scheduler, AStillScreenSleepsUntilInput) {
  fe.waits = 0;
  fe.idle(pc::machine, -1);
  ASSERT_EQ(fe.frames.size(), 1u);
  ASSERT_EQ(fe.timeouts.size(), 1u);
  EXPECT_EQ(fe.timeouts[0], -1);
}

// A change right after a frame waits for the frame interval (16 ms); a
// wake time comes first when it is earlier; iCE colours (bit 7 a bright
// background) stop the blink.
TEST_F(Scheduler, FramesKeepTheirIntervalAndWakeTimesCount) {
  fe.waits = 0;
  fe.idle(pc::machine, -1);  // the first frame
  pc::machine.text[0] = 'x';
  fe.timeouts.clear();
  fe.frames.clear();
  fe.waits = 1;
  fe.idle(pc::machine, -1);
  ASSERT_EQ(fe.frames.size(), 1u);
  EXPECT_EQ(fe.frames[0].cells, 1);
  ASSERT_GE(fe.timeouts.size(), 1u);
  EXPECT_EQ(fe.timeouts[0], 16);

  fe.timeouts.clear();
  fe.waits = 5;
  fe.idle(pc::machine, fe.t + 40);  // returns at the wake time
  ASSERT_EQ(fe.timeouts.size(), 1u);
  EXPECT_EQ(fe.timeouts[0], 40);

  pc::machine.text[1] = 0x8F;
  pc::bios_set_blink(false);
  fe.frames.clear();
  fe.timeouts.clear();
  fe.waits = 0;
  fe.idle(pc::machine, -1);
  ASSERT_EQ(fe.frames.size(), 1u);
  EXPECT_TRUE(fe.frames[0].full);  // every attribute's bit 7 means something else now
  EXPECT_EQ(fe.timeouts[0], -1);   // nothing blinks
}

// A paced poll (keyboard pointer mode's steps) waits out its time, showing
// what is due on the way, and never longer: here the cursor's blink change
// at 115 ms comes between, too soon after the frame that showed the cursor
// to be shown before the pace is over.
TEST_F(Scheduler, PaceWaitsUntilItsTime) {
  fe.waits = 0;
  fe.idle(pc::machine, -1);
  pc::machine.cursor_row = 3;
  fe.frames.clear();
  fe.timeouts.clear();
  fe.t = blink_zero() + 110;
  fe.waits = 100;
  fe.pace(pc::machine, fe.t + 8);
  EXPECT_EQ(fe.t, blink_zero() + 118);
  ASSERT_EQ(fe.timeouts.size(), 2u);
  EXPECT_EQ(fe.timeouts[0], 5);  // to the cursor's change
  EXPECT_EQ(fe.timeouts[1], 3);
  ASSERT_EQ(fe.frames.size(), 1u);  // the cursor moved
  EXPECT_EQ(fe.frames[0].at, blink_zero() + 110);
  // The next pace shows the change once the frame interval is over.
  fe.timeouts.clear();
  fe.pace(pc::machine, fe.t + 16);
  ASSERT_EQ(fe.frames.size(), 2u);
  EXPECT_EQ(fe.frames[1].at, blink_zero() + 126);
  EXPECT_FALSE(fe.frames[1].full);
  EXPECT_EQ(fe.frames[1].cells, 1);
}

// Queued input that waits for the program: idle returns at once.
TEST_F(Scheduler, QueuedInputIsNotSleptOn) {
  pc::queue_mouse_buttons(1);
  pc::queue_mouse_buttons(0);
  ASSERT_TRUE(pc::input_waiting());
  fe.waits = 5;
  fe.idle(pc::machine, -1);
  EXPECT_TRUE(fe.timeouts.empty());
}

}  // namespace

namespace {

// A front end whose own cursor blinks (a terminal's).
class OwnCursorScreen : public FakeScreen {
 protected:
  bool blinks_own_cursor() const override { return true; }
};

}  // namespace

// The cursor on the screen and nothing blinking: a window wakes at every
// change of the cursor's phase, a terminal, whose cursor blinks by itself,
// shows one frame and then sleeps until input comes.
TEST_F(Scheduler, CursorBlinkWakesOnlyWhereTheFrontEndDrawsIt) {
  pc::machine.cursor_row = 5;
  fe.waits = 3;
  fe.idle(pc::machine, -1);
  ASSERT_GE(fe.timeouts.size(), 3u);
  for (std::int64_t timeout : fe.timeouts) EXPECT_GT(timeout, 0) << "the window wakes for the cursor";
  EXPECT_EQ(fe.frames.size(), 4u);
  OwnCursorScreen own;
  own.t = fe.t;
  own.waits = 3;
  own.idle(pc::machine, -1);
  EXPECT_EQ(own.frames.size(), 1u);
  ASSERT_FALSE(own.timeouts.empty());
  EXPECT_EQ(own.timeouts[0], -1) << "a terminal waits without a deadline";
}
