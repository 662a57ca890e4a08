// With the view moved a column to the right (Ctrl+Right), every tool works
// on the columns the screen shows: screen column c is Canvas column c + 1,
// so the last screen column of the edit area edits column 80, and column 1,
// hidden, is left alone.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "support/run.h"
#include "tools/block_engine.h"
#include "tools/clipboard.h"
#include "tools/fill.h"
#include "tools/fill_support.h"
#include "tools/select.h"
#include "tools/undo.h"
#include "viewers/harness.h"

namespace {

using test::attr_at;
using test::ch_at;
using test::kPark;

// The four quadrant colours of a Canvas cell, UL UR LL LR.
std::string quadrants(int col, int row) {
  split_cell(ch_at(col, row), attr_at(col, row));
  std::string s;
  for (const Quad& q : engine.split_quads) s += std::to_string(q.colour) + " ";
  return s;
}

// Column c of rows 0-29 holds a letter of its own.
void letters() {
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      canvas_cell(c, r)[0] = static_cast<std::uint8_t>('A' + (c + r) % 26);
      canvas_cell(c, r)[1] = static_cast<std::uint8_t>(0x10 + r % 7);
    }
}

TEST(ShownColumns, DrawAndUndoInColumnEighty) {
  // A click on the right half of screen cell (78, 1): pixel 157 of half-cell row 2.
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(157, 2, 1) + kPark, [] { shift_view_to(1); }),
            test::Ended::script);
  EXPECT_EQ(quadrants(79, 0), "15 15 0 0 ");  // an upper half, as mode 0 draws one pixel
  EXPECT_EQ(ch_at(78, 0), ' ');
  EXPECT_EQ(attr_at(78, 0), 0x0F);
  EXPECT_EQ(test::screen_char(78, 1), ch_at(79, 0));
  undo_command();
  EXPECT_EQ(ch_at(79, 0), ' ');
  EXPECT_EQ(attr_at(79, 0), 0x0F);
}

TEST(ShownColumns, FillCoversTheShownColumns) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(40, 20, 2) + kPark,
                             [] {
                               shift_view_to(1);
                               canvas.current_attr = 0x04;
                             }),
            test::Ended::script);
  for (int r = 0; r < EDIT_ROWS; ++r) {
    EXPECT_EQ(attr_at(0, r), 0x0F) << "row " << r << ": the hidden column";
    for (int c = 1; c < CANVAS_COLS; ++c) ASSERT_EQ(attr_at(c, r), 0x40) << c << "," << r;
  }
}

TEST(ShownColumns, AttributeToolRecoloursColumnEighty) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(156, 4, 1) + kPark,
                             [] {
                               letters();
                               shift_view_to(1);
                               editor.button1_tool = attribute_tool;
                               canvas.current_attr = 0x4E;
                             }),
            test::Ended::script);
  EXPECT_EQ(ch_at(79, 1), 'A' + (79 + 1) % 26);
  EXPECT_EQ(attr_at(79, 1), 0x4E);
  EXPECT_EQ(attr_at(78, 1), 0x11);
}

// Shade Select keeps, in a cell on its edge, what the shown cell held: the
// yellow upper half of column 80 survives a Fill of the black around it,
// though column 79 beside it is a green full block.
TEST(ShownColumns, ShadeSelectPaintsBackTheShownCell) {
  const std::string script = "poll 10\n" + test::click_pixel(20, 20, 1) + test::click_pixel(40, 30, 2) + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               test::fill_cells(78, 5, 78, 5, 0xDB, 0x0A);
                               test::fill_cells(79, 5, 79, 5, 0xDF, 0x0E);
                               shift_view_to(1);
                               editor.button1_tool = shade_select_tool;
                               canvas.current_attr = 0x04;
                             }),
            test::Ended::script);
  ASSERT_EQ(shade.shade_active, 1);
  EXPECT_EQ(quadrants(79, 5), "14 14 4 4 ");
  EXPECT_EQ(quadrants(78, 5), "10 10 10 10 ");
  EXPECT_EQ(attr_at(0, 5), 0x0F);  // hidden, outside the edit area
}

// Select marks what the screen shows; Copy keeps it, and Paste at the top
// left puts column 80's cells into the first shown column, Canvas column 1.
TEST(ShownColumns, SelectCopyAndPaste) {
  viewers_test::Hooks hooks;
  hooks.after_start = [] {
    letters();
    shift_view_to(1);
    mark_selection(78, 1, 78, 2);
    EXPECT_EQ(test::screen_char(78, 1), ch_at(79, 0));
    EXPECT_EQ(test::screen_attr(78, 1), 0x7F - attr_at(79, 0));  // shown inverted
    copy_command();
    paste_command();
  };
  const std::uint8_t ch0 = 'A' + 79 % 26, ch1 = 'A' + 80 % 26;
  ASSERT_EQ(viewers_test::run_script("poll 40\nbuttons 1\npoll 5\nbuttons 0\npoll 20\n", hooks),
            test::Ended::script);
  EXPECT_EQ(ch_at(1, 0), ch0);
  EXPECT_EQ(ch_at(1, 1), ch1);
  EXPECT_EQ(attr_at(1, 1), 0x11);
  EXPECT_EQ(ch_at(0, 0), 'A');  // the hidden column is left alone
  EXPECT_EQ(ch_at(79, 0), ch0);
}

}  // namespace
