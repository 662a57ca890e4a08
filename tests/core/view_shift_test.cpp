// The edit area shows 79 of the picture's 80 columns; Ctrl+Right moves the
// view a column to the right so that the last one shows and can be edited,
// Ctrl+Left moves it back. The status line names the key that moves it now.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/text_entry.h"
#include "support/run.h"
#include "tools/fill.h"

namespace {

std::uint8_t ch_at(int col, int row) { return canvas_cell(col, row)[0]; }

// Column c of every row holds a mark of its own: '0' + c % 64.
void mark_columns() {
  for (int r = 0; r < CANVAS_ROWS; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) canvas_cell(c, r)[0] = static_cast<std::uint8_t>('0' + c % 64);
}

TEST(ViewShift, KeysMoveTheViewAColumn) {
  struct Case {
    const char* what;
    const char* keys;
    int left;
    bool moved;
  } cases[] = {
      {"Ctrl+Right", "key 0x7400\n", 1, true},
      {"Ctrl+Right twice: one column is all there is", "key 0x7400\npoll 20\nkey 0x7400\n", 1, true},
      {"Ctrl+Right, then Ctrl+Left", "key 0x7400\npoll 20\nkey 0x7300\n", 0, true},
      {"Ctrl+Left at the left edge", "key 0x7300\n", 0, false},
  };
  for (const Case& c : cases) {
    test::Hooks hooks;
    hooks.after_start = [] {
      mark_columns();
      shade.shade_active = 1;
      redraw_screen();
    };
    // The pointer waits on the colour row, away from the cells read.
    ASSERT_EQ(test::play_hooked(std::string("to 300 392\npoll 100\n") + c.keys + "poll 20\n", hooks),
              test::Ended::script);
    EXPECT_EQ(canvas.view_left, c.left) << c.what;
    // Screen column 0 shows Canvas column view_left, column 78 the one 78 on.
    EXPECT_EQ(test::screen_char(0, 1), '0' + c.left) << c.what;
    EXPECT_EQ(test::screen_char(78, 22), '0' + (78 + c.left) % 64) << c.what;
    EXPECT_EQ(test::screen_attr(79, 1), ATTR_SCROLL_BAR) << c.what << ": the scroll bar stays";
    EXPECT_EQ(shade.shade_active, c.moved ? 0 : 1) << c.what << ": a move ends Shade Select";
    // The status line names the key that moves the view now.
    EXPECT_EQ(test::screen_text(57, 0, 2), c.left ? "^\x1b" : "^\x1a") << c.what;
    EXPECT_EQ(test::screen_attr(58, 0), c.left ? 0x1E : ATTR_MENU_BAR) << c.what;
    // The keys type nothing.
    for (int col = 0; col < CANVAS_COLS; ++col) ASSERT_EQ(ch_at(col, 0), '0' + col % 64) << c.what;
  }
}

// The position on the status line counts the picture's columns: the last
// screen column of a moved view is column 80.
TEST(ViewShift, PositionShowsThePicturesColumn) {
  ASSERT_EQ(test::play("poll 10\nkey 0x7400\npoll 20\nto 628 40\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(test::screen_text(59, 0, 6), "80,  2");
  ASSERT_EQ(test::play("poll 10\nto 628 40\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(test::screen_text(59, 0, 6), "79,  2");
}

// Text goes where the screen shows it: at the last screen column of a
// moved view into column 80, and wraps from there to the next row.
TEST(ViewShift, TypingReachesColumnEighty) {
  test::Hooks hooks;
  hooks.after_start = [] {
    text_entry.cursor_col = 77;
    redraw_screen();
  };
  ASSERT_EQ(test::play_hooked("poll 10\nkey 0x7400\npoll 20\ntype xyz\npoll 40\n", hooks), test::Ended::script);
  EXPECT_EQ(ch_at(78, 0), 'x');
  EXPECT_EQ(ch_at(79, 0), 'y');
  EXPECT_EQ(ch_at(0, 0), ' ');  // hidden while the view is moved
  EXPECT_EQ(ch_at(1, 1), 'z');  // the next row from screen column 0
  EXPECT_EQ(test::screen_char(78, 1), 'y');
}

// Load and New show the picture from its first column again.
TEST(ViewShift, NewPictureStartsAtTheFirstColumn) {
  ASSERT_EQ(test::play("poll 10\nkey 0x7400\npoll 20\n"), test::Ended::script);
  ASSERT_EQ(canvas.view_left, 1);
  reset_picture();
  EXPECT_EQ(canvas.view_left, 0);
  EXPECT_EQ(test::screen_text(57, 0, 2), "^\x1a");
}

}  // namespace
