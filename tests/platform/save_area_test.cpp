// Screen save areas: the 23 slots, the block layout, restoring and the
// messages on standard output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/state.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"

namespace {

class SaveAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) set(c, r, ch(c, r), at(c, r));
  }
  static std::uint8_t ch(int c, int r) { return static_cast<std::uint8_t>(32 + (c + r * 5) % 200); }
  static std::uint8_t at(int c, int r) { return static_cast<std::uint8_t>((c * 3 + r) & 0xFF); }
  static void set(int c, int r, std::uint8_t chr, std::uint8_t attr) {
    pc::machine.text[r * 160 + c * 2] = chr;
    pc::machine.text[r * 160 + c * 2 + 1] = attr;
  }
  static void scribble() {
    for (int i = 0; i < 4000; i += 2) {
      pc::machine.text[i] = 'x';
      pc::machine.text[i + 1] = 0x4E;
    }
  }
};

// Rectangles given in either corner order: the block holds the normalised
// corners, then attribute and character of every cell, column by column.
TEST_F(SaveAreaTest, BlockLayout) {
  struct Case {
    int x1, y1, x2, y2;
    int l, t, r, b;
  } cases[] = {
      {0, 12, 79, 12, 0, 12, 79, 12}, {79, 12, 0, 12, 0, 12, 79, 12}, {5, 3, 2, 1, 2, 1, 5, 3},
      {10, 10, 10, 10, 10, 10, 10, 10}, {0, 0, 79, 24, 0, 0, 79, 24},
  };
  for (const Case& k : cases) {
    SetUp();
    int slot = save_area(k.x1, k.y1, k.x2, k.y2);
    ASSERT_EQ(slot, 0);
    const std::uint8_t* b = save_area_block(slot);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], k.l);
    EXPECT_EQ(b[1], k.t);
    EXPECT_EQ(b[2], k.r);
    EXPECT_EQ(b[3], k.b);
    int i = 4;
    for (int c = k.l; c <= k.r; ++c)
      for (int r = k.t; r <= k.b; ++r) {
        EXPECT_EQ(b[i++], at(c, r)) << c << "," << r;
        EXPECT_EQ(b[i++], ch(c, r)) << c << "," << r;
      }
    scribble();
    EXPECT_EQ(restore_area(slot), 1);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        bool inside = c >= k.l && c <= k.r && r >= k.t && r <= k.b;
        EXPECT_EQ(test::screen_char(c, r), inside ? ch(c, r) : 'x');
        EXPECT_EQ(test::screen_attr(c, r), inside ? at(c, r) : 0x4E);
      }
    EXPECT_EQ(save_areas.in_use[slot], 0);
    EXPECT_EQ(save_area_block(slot), nullptr);
  }
}

// The pointer's block at the corner reaches column 80 and row 25: they are
// saved as some value and dropped when written back.
TEST_F(SaveAreaTest, BlockPastTheScreenEdge) {
  int slot = save_area(79, 24, 80, 25);
  ASSERT_EQ(slot, 0);
  const std::uint8_t* b = save_area_block(slot);
  EXPECT_EQ(b[2], 80);
  EXPECT_EQ(b[3], 25);
  EXPECT_EQ(b[4], at(79, 24));
  EXPECT_EQ(b[5], ch(79, 24));
  scribble();
  EXPECT_EQ(restore_area(slot), 1);
  EXPECT_EQ(test::screen_char(79, 24), ch(79, 24));
  EXPECT_EQ(test::screen_char(78, 24), 'x');
  EXPECT_EQ(test::screen_char(79, 23), 'x');
}

TEST_F(SaveAreaTest, LowestFreeSlotAndAnyReleaseOrder) {
  EXPECT_EQ(save_area(0, 0, 1, 1), 0);
  EXPECT_EQ(save_area(0, 0, 1, 1), 1);
  EXPECT_EQ(save_area(0, 0, 1, 1), 2);
  EXPECT_EQ(discard_area(0), -1);
  EXPECT_EQ(save_area(0, 0, 1, 1), 0);
  EXPECT_EQ(restore_area(1), 1);
  EXPECT_EQ(save_area(0, 0, 1, 1), 1);
  EXPECT_EQ(save_area(0, 0, 1, 1), 3);
}

TEST_F(SaveAreaTest, TwentyFourthSlotFailsWithTheMessage) {
  for (int i = 0; i < SAVE_SLOTS; ++i) ASSERT_EQ(save_area(i, 0, i, 0), i);
  testing::internal::CaptureStdout();
  int slot = save_area(0, 0, 79, 24);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(slot, -1);
  EXPECT_EQ(out, "\aerror in save_area / no saves left..\n");
  // Nothing else changed: the slots still hold their own cells.
  for (int i = 0; i < SAVE_SLOTS; ++i) EXPECT_EQ(save_area_block(i)[0], i);
}

TEST_F(SaveAreaTest, MissingAndFreedSlotsDoNothing) {
  struct Case {
    int slot;
  } cases[] = {{-1}, {0}, {22}, {23}, {-7}, {1000}};
  for (const Case& k : cases) {
    SetUp();
    scribble();
    EXPECT_EQ(restore_area(k.slot), 0) << k.slot;
    EXPECT_EQ(discard_area(k.slot), -1) << k.slot;
    EXPECT_EQ(test::screen_char(0, 0), 'x');
  }
  int s = save_area(0, 0, 3, 3);
  scribble();
  EXPECT_EQ(discard_area(s), -1);
  EXPECT_EQ(restore_area(s), 0);  // freed: draws nothing
  EXPECT_EQ(test::screen_char(0, 0), 'x');
}

// Saved and restored while the pointer is shown over the area: the block
// holds the cells under the pointer, and afterwards the pointer stands over
// the restored cells again.
TEST_F(SaveAreaTest, PointerShownOverTheArea) {
  build_pointer_shape();
  pointer.x = 5 * 8 + 3;
  pointer.y = 5 * 16 + 2;
  mouse_call(MOUSE_SHOW);
  ASSERT_EQ(test::screen_char(5, 5), 204);
  int slot = save_area(4, 4, 7, 7);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(pointer.pointer_shown, 1);
  EXPECT_EQ(test::screen_char(6, 6), 207);
  const std::uint8_t* b = save_area_block(slot);
  int i = 4;
  for (int c = 4; c <= 7; ++c)
    for (int r = 4; r <= 7; ++r) {
      EXPECT_EQ(b[i++], at(c, r));
      EXPECT_EQ(b[i++], ch(c, r));
    }

  // The screen under the pointer changes (pointer hidden for it) ...
  mouse_call(MOUSE_HIDE);
  for (int c = 4; c <= 7; ++c)
    for (int r = 4; r <= 7; ++r) set(c, r, 'n', 0x1F);
  mouse_call(MOUSE_SHOW);
  // ... and the restore puts the old cells back, the pointer over them.
  EXPECT_EQ(restore_area(slot), 1);
  EXPECT_EQ(pointer.pointer_shown, 1);
  EXPECT_EQ(test::screen_char(5, 5), 204);
  EXPECT_EQ(test::screen_attr(5, 5), at(5, 5));
  EXPECT_EQ(test::screen_char(4, 4), ch(4, 4));
  EXPECT_EQ(test::screen_char(7, 7), ch(7, 7));
  mouse_call(MOUSE_HIDE);
  for (int c = 4; c <= 7; ++c)
    for (int r = 4; r <= 7; ++r) EXPECT_EQ(test::screen_char(c, r), ch(c, r));
  for (int i2 = 0; i2 < SAVE_SLOTS; ++i2) EXPECT_EQ(save_areas.in_use[i2], 0);
}

TEST_F(SaveAreaTest, CoordinatesOutsideTheByteRangeAreHeldToIt) {
  int slot = save_area(-3, 2, 1, 300);
  ASSERT_EQ(slot, 0);
  const std::uint8_t* b = save_area_block(slot);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 255);
  scribble();
  EXPECT_EQ(restore_area(slot), 1);
  EXPECT_EQ(test::screen_char(0, 2), ch(0, 2));
  EXPECT_EQ(test::screen_char(1, 24), ch(1, 24));
}

}  // namespace
