// Select, Attribute and Cursor Position, driven through scripted runs.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "pc/machine.h"
#include "support/run.h"
#include "tools/fill.h"
#include "tools/fill_support.h"
#include "tools/select.h"

namespace {

// y 392 falls in screen row 24 (392 / 16), below the edit rows 1 to 22, so the pointer is clear of
// the cells compared later.
const char* const kPark = "to 300 392\npoll 10\n";

// Rows here are screen rows, one more than the Canvas row while view_top is 0. The pointer arrives
// before the button goes down, and a poll follows each step so that the editor sees press,
// movement and release separately.
std::string drag_cells(int c0, int r0, int c1, int r1) {
  return test::to_cell(c0, r0) + "buttons 1\npoll 30\n" + test::to_cell(c1, r1) + "poll 30\nbuttons 0\npoll 30\n";
}

void bind_select() { editor.button1_tool = select_tool; }

// The screen shows the rectangle inverted and everything else as it is.
void expect_marked(int left, int top, int right, int bottom) {
  EXPECT_EQ(selection.sel_left, left);
  EXPECT_EQ(selection.sel_top, top);
  EXPECT_EQ(selection.sel_right, right);
  EXPECT_EQ(selection.sel_bottom, bottom);
  // Works only for a picture that is 0x0F all over with view_top at 0: screen row r then shows
  // Canvas row r - 1, and a marked cell reads 0x7F - 0x0F = 0x70.
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      bool inside = c >= left && c <= right && r >= top && r <= bottom;
      ASSERT_EQ(test::screen_attr(c, r), inside ? 0x70 : 0x0F) << c << "," << r;
      // The Canvas must keep its attribute even where the screen is inverted.
      ASSERT_EQ(canvas_cell(c, r - 1)[1], 0x0F);
    }
}

TEST(Select, DragInBothDirections) {
  // The first three drags run along different directions of one rectangle, so the corners must
  // come out sorted whichever was pressed first. The last never leaves its cell and must still
  // select that one cell.
  struct Case {
    int c0, r0, c1, r1;
  } cases[] = {{10, 5, 3, 2}, {3, 2, 10, 5}, {3, 5, 10, 2}, {7, 7, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c0) + "," + std::to_string(c.r0));
    ASSERT_EQ(test::play_tools("poll 10\n" + drag_cells(c.c0, c.r0, c.c1, c.r1) + kPark, bind_select), test::Ended::script);
    if (c.c0 == c.c1)
      expect_marked(7, 7, 7, 7);
    else
      expect_marked(3, 2, 10, 5);
  }
}

// A drag beyond the edit area keeps the corner on its edge rows and columns.
TEST(Select, ClampedAtEditAreaEdges) {
  // Every drag starts in cell (40, 10), which therefore stays one corner of the result. The other
  // is clamped to columns 0 to 78 and rows 1 to 22: x 639 is column 79 and becomes 78, y 372 is
  // row 23 and becomes 22.
  struct Case {
    int x, y;  // pointer pixel at the release
    int left, top, right, bottom;
  } cases[] = {
      {40 * 8, 0, 40, 1, 40, 10},        // onto the menu bar
      {40 * 8, 23 * 16 + 4, 40, 10, 40, 22},  // onto the palette row
      {40 * 8, 399, 40, 10, 40, 22},      // onto the colour row
      {639, 10 * 16, 40, 10, 78, 10},     // onto the scroll bar
      {0, 0, 0, 1, 40, 10},               // the top left corner of the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // The release point is given in raw pixels because to_cell adds 3 and 5 and so cannot reach
    // the screen's outermost pixels, 0 and 639.
    std::string script = "poll 10\n" + test::to_cell(40, 10) + "buttons 1\npoll 30\nto " + std::to_string(c.x) +
                         " " + std::to_string(c.y) + "\npoll 30\nbuttons 0\npoll 30\n" + kPark;
    ASSERT_EQ(test::play_tools(script, bind_select), test::Ended::script);
    expect_marked(c.left, c.top, c.right, c.bottom);
    // Dragging onto the bars must not scroll the view.
    EXPECT_EQ(canvas.view_top, 0);
  }
}

// The marking is a screen-only preview: 0x7F minus the attribute.
TEST(Select, MarkingInvertsAttributes) {
  // mark_selection is called directly here, without a scripted run, so the global state left by
  // earlier tests has to be cleared first.
  core::reset_all_state();
  pc::reset();
  // The subtraction wraps within a byte: 0x7F - 0x1E is 0x61, while 0x7F - 0x8F gives 0xF0, which
  // keeps the top bit set.
  struct Case {
    std::uint8_t attr, shown;
  } cases[] = {{0x0F, 0x70}, {0x1E, 0x61}, {0x8F, 0xF0}, {0x00, 0x7F}, {0x7F, 0x00}};
  int c = 0;
  for (const Case& k : cases) test::fill_cells(c, 3, c, 3, 'A', k.attr), ++c;
  // The columns are passed right to left to check the sorting; screen row 4 is Canvas row 3, where
  // the samples were put.
  mark_selection(4, 4, 0, 4);
  EXPECT_EQ(selection.sel_left, 0);
  EXPECT_EQ(selection.sel_right, 4);
  c = 0;
  for (const Case& k : cases) {
    EXPECT_EQ(test::screen_char(c, 4), 'A');
    EXPECT_EQ(test::screen_attr(c, 4), k.shown) << int(k.attr);
    EXPECT_EQ(canvas_cell(c, 3)[1], k.attr);
    ++c;
  }
}

// A press with any tool in the edit area repaints first: the marking goes.
TEST(Select, NextToolPressRemovesMarking) {
  // The second press uses button 2 and lands outside the marked cells, so neither a new selection
  // nor a hit on the old one is involved.
  std::string script = "poll 10\n" + drag_cells(2, 2, 6, 6) + test::to_cell(40, 15) +
                       "buttons 2\npoll 30\nbuttons 0\npoll 30\n" + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               editor.button1_tool = select_tool;
                               editor.button2_tool = cursor_tool;
                             }),
            test::Ended::script);
  // -1 in the corners means that nothing is selected.
  EXPECT_EQ(selection.sel_left, -1);
  EXPECT_EQ(selection.sel_bottom, -1);
  // Column 3 crosses the old rectangle in rows 2 to 6, which would still read 0x70 if the marking
  // had stayed.
  for (int r = 1; r <= EDIT_ROWS; ++r) EXPECT_EQ(test::screen_attr(3, r), 0x0F);
}

// Attribute recolours whole cells and keeps their characters.
TEST(Attribute, RecoloursCellsAlongStroke) {
  // The script names only the end columns, 5 and 15; the cells between them must be recoloured
  // too. Screen row 8 is Canvas row 7.
  std::string script = "poll 10\n" + test::to_cell(5, 8) + "buttons 1\npoll 30\n" + test::to_cell(15, 8) +
                       "poll 30\nbuttons 0\npoll 30\n" + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               editor.button1_tool = attribute_tool;
                               canvas.current_attr = 0x1E;
                               // The strip reaches two cells past the stroke at both ends, to show
                               // where recolouring stops. The 'Q' checks that a character other
                               // than a block survives as well.
                               test::fill_cells(3, 7, 17, 7, 0xDC, 0x07);
                               canvas_cell(9, 7)[0] = 'Q';
                             }),
            test::Ended::script);
  for (int c = 3; c <= 17; ++c) {
    bool stroked = c >= 5 && c <= 15;
    EXPECT_EQ(canvas_cell(c, 7)[0], c == 9 ? 'Q' : 0xDC) << c;
    EXPECT_EQ(canvas_cell(c, 7)[1], stroked ? 0x1E : 0x07) << c;
    EXPECT_EQ(test::screen_attr(c, 8), stroked ? 0x1E : 0x07) << c;
  }
  // The rows directly above and below the stroke stay as they were.
  EXPECT_EQ(canvas_cell(5, 6)[1], 0x0F);
  EXPECT_EQ(canvas_cell(5, 8)[1], 0x0F);
}

// Under Shade Select only cells wholly inside the region are recoloured.
TEST(Attribute, ShadeSelectLimitsToFullyCoveredCells) {
  // The region must be selected before the stroke starts. Block pixel (24, 13) lies in column 12
  // and screen row 6, which is Canvas row 5, inside the red block.
  std::string script = "poll 10\n" + test::click_pixel(2 * 12, 2 * 6 + 1, 2) + test::to_cell(8, 6) +
                       "buttons 1\npoll 30\n" + test::to_cell(17, 6) + "poll 30\nbuttons 0\npoll 30\n" + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               editor.button1_tool = attribute_tool;
                               editor.button2_tool = shade_select_tool;
                               canvas.current_attr = 0x1E;
                               test::fill_cells(10, 4, 14, 7, 0xDB, 0x04);  // red block
                               test::fill_cells(15, 5, 15, 5, 0xDD, 0x04);  // red left half
                             }),
            test::Ended::script);
  EXPECT_EQ(shade.shade_active, 1);
  // shade_cover counts a cell's quadrants inside the region, so the left half block scores 2 of 4
  // and the stroke must skip it.
  EXPECT_EQ(shade.shade_cover[5 * 80 + 15], 2);
  for (int c = 8; c <= 17; ++c) {
    bool inside = c >= 10 && c <= 14;
    // Columns 10 to 14 take the pen, column 15 keeps its red, and 8, 9, 16 and 17 keep the 0x0F of
    // the empty picture.
    EXPECT_EQ(canvas_cell(c, 5)[1], inside ? 0x1E : (c == 15 || inside ? 0x04 : 0x0F)) << c;
  }
  EXPECT_EQ(canvas_cell(15, 5)[0], 0xDD);
}

TEST(CursorPosition, PressSetsTypingPosition) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::to_cell(30, 12) + "buttons 1\npoll 30\nbuttons 0\npoll 30\n",
                             [] { editor.button1_tool = cursor_tool; }),
            test::Ended::script);
  EXPECT_EQ(text_entry.cursor_col, 30);
  // The typing position is a Canvas row, 11, while the machine's cursor is on screen row 12, below
  // the menu bar.
  EXPECT_EQ(text_entry.cursor_row, 11);
  EXPECT_EQ(pc::machine.cursor_col, 30);
  EXPECT_EQ(pc::machine.cursor_row, 12);
}

}  // namespace
