// mouse_call in normal mode: motion counters, limits, the derived cell and
// half-cell fields, buttons and wait_release.
#include <gtest/gtest.h>

#include <memory>

#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"

namespace {

// Feeds motion and button events to the emulated machine, runs mouse_call and compares the global
// pointer with expected numbers. An event alone leaves pointer.x as it was; the next polling call
// takes it in. Core state and machine are globals, so both are reset before each test, or position
// and buttons would leak into the next one.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
  }
};

TEST_F(MouseTest, StartValues) {
  EXPECT_EQ(pointer.x, 0);
  EXPECT_EQ(pointer.y, 0);
  EXPECT_EQ(pointer.min_x, 0);
  EXPECT_EQ(pointer.max_x, 639);
  EXPECT_EQ(pointer.min_y, 0);
  EXPECT_EQ(pointer.max_y, 399);
  EXPECT_EQ(pointer.key_step, 2);
  EXPECT_EQ(pointer.pointer_shown, 0);
  EXPECT_EQ(pointer.pointer_slot, -1);
}

// Successive motions from (0, 0): the position after each poll.
TEST_F(MouseTest, MotionIsClampedAndMovingBackRespondsAtOnce) {
  // Steps accumulate, so their order matters. Cells are 8 x 16 pixels and half cells 4 x 8: (3,1)
  // plus (4,14) gives (7,15), still cell (0,0) but half cell (1,1).
  struct Step {
    int dx, dy;
    int x, y, col, row, half_col, half_row;
  } steps[] = {
      {-5, -5, 0, 0, 0, 0, 0, 0},
      {3, 1, 3, 1, 0, 0, 0, 0},
      {4, 14, 7, 15, 0, 0, 1, 1},
      {1, 1, 8, 16, 1, 1, 2, 2},
      {631, 383, 639, 399, 79, 24, 159, 49},
      {1000, 1000, 639, 399, 79, 24, 159, 49},
      {-1, -1, 638, 398, 79, 24, 159, 49},
      {100000, -100000, 639, 0, 79, 0, 159, 0},
      {-40000, 40000, 0, 399, 0, 24, 0, 49},
  };
  for (const Step& s : steps) {
    // Overshoot is dropped, not stored. The large steps also need clamping before narrowing: cut
    // to 16 bits, 100000 becomes -31072 and x would end at 0 instead of 639.
    pc::event_mouse_motion(s.dx, s.dy);
    mouse_call(MOUSE_POLL);
    EXPECT_EQ(pointer.x, s.x) << s.dx << "," << s.dy;
    EXPECT_EQ(pointer.y, s.y) << s.dx << "," << s.dy;
    EXPECT_EQ(pointer.col, s.col);
    EXPECT_EQ(pointer.row, s.row);
    EXPECT_EQ(pointer.half_col, s.half_col);
    EXPECT_EQ(pointer.half_row, s.half_row);
  }
}

// Other code may overwrite x, y, col and row; the next poll derives the
// fields again from x and y.
TEST_F(MouseTest, PollRederivesOverwrittenFields) {
  pointer.x = 100;
  pointer.y = 50;
  // Deliberately wrong for (100,50), which gives 100/8 = 12 and 50/16 = 3.
  pointer.col = 70;
  pointer.row = 20;
  mouse_call(MOUSE_POLL);
  EXPECT_EQ(pointer.x, 100);
  EXPECT_EQ(pointer.col, 12);
  EXPECT_EQ(pointer.row, 3);
  EXPECT_EQ(pointer.half_col, 25);
  EXPECT_EQ(pointer.half_row, 6);
}

TEST_F(MouseTest, ButtonsAsTheDriverReportsThem) {
  for (std::uint16_t b : {1, 2, 3, 0, 4}) {
    pc::event_mouse_buttons(b);
    mouse_call(MOUSE_POLL);
    EXPECT_EQ(pointer.buttons, b);
  }
}

TEST_F(MouseTest, EveryCodeButHideWhileShownPolls) {
  build_pointer_shape();
  for (int code : {MOUSE_RESET, MOUSE_SHOW, MOUSE_TRACK, MOUSE_POLL, MOUSE_HIDE}) {
    pc::event_mouse_motion(3, 2);
    int x = pointer.x;
    // Worked out before the call, because a hide clears pointer_shown.
    bool hide_shown = code == MOUSE_HIDE && pointer.pointer_shown;
    mouse_call(code);
    EXPECT_EQ(pointer.x, hide_shown ? x : x + 3) << code;
  }
}

TEST_F(MouseTest, WaitReleaseWithNoButtonMakesNoQuery) {
  std::uint64_t q = pc::machine.queries;
  wait_release();
  EXPECT_EQ(pc::machine.queries, q);
}

TEST_F(MouseTest, WaitReleaseTracksUntilTheRelease) {
  std::unique_ptr<pc::HeadlessFrontEnd> fe =
      test::script_front_end("buttons 1\npoll 6\nmove 10 0\nbuttons 0\npoll 100\n");
  ASSERT_TRUE(fe);
  pc::set_front_end(fe.get());
  build_pointer_shape();
  // This call must see the press first; with no button down wait_release returns without a query
  // and the move is never read.
  mouse_call(MOUSE_SHOW);
  EXPECT_EQ(pointer.buttons, 1);
  wait_release();
  // Detached while fe still exists, so the machine keeps no dangling pointer.
  pc::set_front_end(nullptr);
  EXPECT_EQ(pointer.buttons, 0);
  EXPECT_EQ(pointer.x, 10);
  EXPECT_EQ(pointer.prev_x, 10);  // the pointer was moved along
  // x = 10 lies in column 10/8 = 1.
  EXPECT_EQ(test::screen_char(1, 0), 204);
}

}  // namespace
