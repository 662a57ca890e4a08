// The blink clock and the display snapshot shared by the front ends: blink
// phases as a pure function of time, and the damage between frames.
#include "pc/display.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

// A VGA at 70.086 frames a second: the cursor changes every 8 frames
// (114.146 ms), text every 16 (228.292 ms).
TEST(BlinkClock, PhaseIsAFunctionOfTime) {
  struct Case {
    std::int64_t ms;
    bool cursor_on, text_on;
  } cases[] = {
      {0, true, true},      {114, true, true},    {115, false, true},  {228, false, true},
      {229, true, false},   {342, true, false},   {343, false, false}, {456, false, false},
      {457, true, true},    {1000, true, true},   {1028, false, true}, {60000, false, true},
  };
  for (const Case& c : cases) {
    const pc::BlinkPhase p = pc::blink_phase(c.ms);
    EXPECT_EQ(p.cursor_on, c.cursor_on) << c.ms;
    EXPECT_EQ(p.text_on, c.text_on) << c.ms;
  }
}

TEST(BlinkClock, NextChangeDependsOnWhatBlinks) {
  pc::reset();
  struct Case {
    const char* what;
    int cursor_row;
    bool blinking_cell;
    bool graphics;
    std::int64_t at, next;
  } cases[] = {
      {"nothing blinks", 25, false, false, 0, -1},
      {"the cursor", 10, false, false, 0, 115},
      {"the cursor, later", 10, false, false, 200, 229},
      {"blinking text alone", 25, true, false, 0, 229},
      {"blinking text, after its change", 25, true, false, 229, 457},
      {"both", 10, true, false, 120, 229},
      {"mode 13h", 10, true, true, 0, -1},
  };
  for (const Case& c : cases) {
    pc::reset();
    if (c.graphics) pc::bios_set_mode(0x13);
    pc::machine.cursor_row = c.cursor_row;
    if (c.blinking_cell) pc::machine.text[1] = 0x8F;
    EXPECT_EQ(pc::next_blink_change(pc::machine, c.at), c.next) << c.what;
  }
}

// After a frame, what changes is exactly the damage: cells by row, the
// cursor's old and new cells, blinking cells at a phase change.
TEST(DisplaySnapshot, DamageIsWhatChanged) {
  pc::reset();
  pc::machine.cursor_row = 25;
  const pc::BlinkPhase on{true, true}, text_off{false, true};
  pc::Damage d = pc::display_take(pc::machine, on);
  EXPECT_TRUE(d.full);
  EXPECT_FALSE(pc::display_differs(pc::machine, on));

  pc::machine.text[(3 * 80 + 7) * 2] = 'x';
  pc::machine.text[(3 * 80 + 20) * 2 + 1] = 0x1F;
  EXPECT_TRUE(pc::display_differs(pc::machine, on));
  d = pc::display_take(pc::machine, on);
  EXPECT_FALSE(d.full);
  EXPECT_EQ(d.col0[3], 7);
  EXPECT_EQ(d.col1[3], 20);
  for (int r = 0; r < pc::TEXT_ROWS; ++r)
    if (r != 3) {
      EXPECT_LT(d.col1[r], d.col0[r]) << r;
    }

  // A blinking cell changes at the text phase change, nothing else does.
  pc::machine.text[(5 * 80 + 2) * 2 + 1] = 0x87;
  pc::display_take(pc::machine, on);
  EXPECT_TRUE(pc::display_differs(pc::machine, text_off));
  d = pc::display_take(pc::machine, text_off);
  EXPECT_EQ(d.col0[5], 2);
  EXPECT_EQ(d.col1[5], 2);
  EXPECT_LT(d.col1[3], d.col0[3]);

  // The cursor moves: both of its cells.
  pc::machine.cursor_col = 4;
  pc::machine.cursor_row = 9;
  pc::display_take(pc::machine, text_off);
  pc::machine.cursor_col = 60;
  d = pc::display_take(pc::machine, text_off);
  EXPECT_EQ(d.col0[9], 4);
  EXPECT_EQ(d.col1[9], 60);

  // Mode 13h: the rows of pixels that changed, all of them after a palette change.
  pc::bios_set_mode(0x13);
  EXPECT_TRUE(pc::display_take(pc::machine, on).full);
  pc::machine.framebuffer[50 * 320 + 3] = 9;
  pc::machine.framebuffer[70 * 320 + 300] = 9;
  d = pc::display_take(pc::machine, on);
  EXPECT_EQ(d.gfx_y0, 50);
  EXPECT_EQ(d.gfx_y1, 70);
  pc::dac_set(9, 1, 2, 3);
  d = pc::display_take(pc::machine, on);
  EXPECT_EQ(d.gfx_y0, 0);
  EXPECT_EQ(d.gfx_y1, 199);
  EXPECT_FALSE(pc::display_take(pc::machine, on).any);
  pc::display_invalidate();
  EXPECT_TRUE(pc::display_take(pc::machine, on).full);
}

}  // namespace
