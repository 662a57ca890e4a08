// Screen primitives: text output, row fill, reading cells back, the cursor
// and the video mode with the pointer's glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    std::memset(pc::machine.text, 0, sizeof pc::machine.text);
  }
};

TEST_F(ScreenTest, WriteTextClipsAtTheScreenEdge) {
  struct Case {
    const char* text;
    int col, row;
    const char* shown;  // what row `row` holds from `col` on, up to column 79
  } cases[] = {
      {"ABCDEFGH", 75, 3, "ABCDE"}, {"", 10, 3, ""}, {"xy", 78, 24, "xy"}, {"xy", 79, 24, "x"},
      {"xy", 0, 25, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    write_text(0x1E, c.text, static_cast<std::int16_t>(c.col), static_cast<std::int16_t>(c.row));
    int written = 0;
    for (int i = 0; i < 4000; i += 2)
      if (pc::machine.text[i] != 0) ++written;
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.shown))) << c.text << " at " << c.col;
    if (c.row < 25)
      for (std::size_t i = 0; i < std::strlen(c.shown); ++i) {
        EXPECT_EQ(test::screen_char(c.col + static_cast<int>(i), c.row), c.shown[i]);
        EXPECT_EQ(test::screen_attr(c.col + static_cast<int>(i), c.row), 0x1E);
      }
  }
}

TEST_F(ScreenTest, FillRowWritesTheScreenOnly) {
  canvas.write_through = 1;
  std::uint8_t before[CANVAS_BYTES];
  std::memcpy(before, canvas.canvas, sizeof before);
  fill_row(0x6E, 11);
  canvas.write_through = 0;
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(test::screen_char(c, 11), 0x20);
    EXPECT_EQ(test::screen_attr(c, 11), 0x6E);
  }
  EXPECT_EQ(test::screen_char(0, 10), 0);
  EXPECT_EQ(test::screen_char(0, 12), 0);
  EXPECT_EQ(std::memcmp(before, canvas.canvas, sizeof before), 0);
  fill_row(0x6E, 25);  // off the screen: nothing
  fill_row(0x6E, -1);
}

TEST_F(ScreenTest, ReadCellsBackAndOffTheScreen) {
  put_cell('Q', 0x4A, 79, 24);
  EXPECT_EQ(read_char(79, 24), 'Q');
  EXPECT_EQ(read_attr(79, 24), 0x4A);
  // The pointer's block at the edge asks for column 80 and row 25.
  (void)read_char(80, 24);
  (void)read_attr(79, 25);
  (void)read_char(80, 25);
}

TEST_F(ScreenTest, CursorAndHideCursor) {
  set_cursor(12, 7);
  EXPECT_EQ(pc::machine.cursor_col, 12);
  EXPECT_EQ(pc::machine.cursor_row, 7);
  hide_cursor();
  EXPECT_EQ(pc::machine.cursor_col, 0);
  EXPECT_EQ(pc::machine.cursor_row, 25);
}

// A mode set brings the font's own glyphs back to 204-207; the next show
// loads the pointer's glyphs again.
TEST_F(ScreenTest, ModeSetRestoresGlyphsAndShowLoadsThemAgain) {
  build_pointer_shape();
  set_video_mode(3);
  pointer.x = 3;
  pointer.y = 2;
  mouse_call(MOUSE_SHOW);
  std::uint8_t pieces[64];
  std::memcpy(pieces, pc::machine.font + 204 * 16, 64);
  EXPECT_NE(std::memcmp(pieces, font_8x16 + 204 * 16, 64), 0);
  mouse_call(MOUSE_HIDE);
  EXPECT_EQ(std::memcmp(pieces, pc::machine.font + 204 * 16, 64), 0);  // kept while hidden
  set_video_mode(3);
  EXPECT_EQ(std::memcmp(pc::machine.font, font_8x16, 4096), 0);
  mouse_call(MOUSE_SHOW);
  EXPECT_EQ(std::memcmp(pieces, pc::machine.font + 204 * 16, 64), 0);
  EXPECT_EQ(test::screen_char(0, 0), 204);
}

}  // namespace
