// Shade Select's hold on later edits, and Fill against shapes drawn with
// the other tools: scripted runs of the whole editor.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/text_entry.h"
#include "pc/machine.h"
#include "support/run.h"
#include "tools/block_engine.h"
#include "tools/draw.h"
#include "tools/fill.h"
#include "tools/fill_support.h"
#include "tools/select.h"

namespace {

using test::attr_at;
using test::ch_at;
using test::count_visited;
using test::kPark;

std::string drag_pixels(int px0, int py0, int px1, int py1, int buttons) {
  return test::to_pixel(px0, py0) + "buttons " + std::to_string(buttons) + "\npoll 30\n" +
         test::to_pixel(px1, py1) + "poll 30\nbuttons 0\npoll 30\n";
}

// A red block (Canvas columns 10-14, rows 4-7) with a cell below it that is
// red above and blue below; the rest of the picture is black.
void red_region_picture() {
  editor.button1_tool = draw_tool;
  editor.button2_tool = shade_select_tool;
  test::fill_cells(10, 4, 14, 7, 0xDB, 0x04);
  test::fill_cells(12, 8, 12, 8, 0xDF, 0x14);
  canvas.current_attr = 0x0E;
}

// Shade Select on the red region, a yellow Draw stroke down across its
// lower edge, then a second press inside the region that ends it.
TEST(ShadeSelect, DrawStrokeChangesOnlySelectedColour) {
  std::string dir = test::temp_dir();
  std::string script = "poll 10\n" + test::click_pixel(22, 12, 2) + kPark + "snap " + dir + "/marked.bin\n" +
                       drag_pixels(24, 6, 24, 22, 1) + kPark + "snap " + dir + "/drawn.bin\n" +
                       test::click_pixel(20, 12, 2) + kPark + "snap " + dir + "/ended.bin\npoll 5\n";
  ASSERT_EQ(test::play_tools(script, red_region_picture), test::Ended::script);

  // While marked: "[Shd]", complementary colours outside the region.
  auto marked = test::read_file(dir + "/marked.bin");
  ASSERT_EQ(marked.size(), 4000u);
  std::string indicator;
  for (int c = 52; c < 57; ++c) indicator.push_back(static_cast<char>(marked[c * 2]));
  EXPECT_EQ(indicator, "[Shd]");
  EXPECT_EQ(marked[(1 + 4) * 160 + 11 * 2 + 1], 0x04);  // inside: true colours
  EXPECT_EQ(marked[(1 + 8) * 160 + 12 * 2 + 1], 0x14);  // partly inside: true colours
  EXPECT_EQ(marked[(1 + 10) * 160 + 40 * 2 + 1], 0x70);  // outside: 0x7F - 0x0F

  // The stroke ran down column 12's left pixels from Canvas row 2 to row 10.
  for (int r = 2; r <= 3; ++r) EXPECT_EQ(attr_at(12, r), 0x0F) << r;  // outside, black
  for (int r = 4; r <= 7; ++r) {
    EXPECT_EQ(ch_at(12, r), 0xDD) << r;  // yellow left half on the red
    EXPECT_EQ(attr_at(12, r), 0x4E) << r;
  }
  EXPECT_EQ(ch_at(12, 8), 0xDF);  // yellow where it was red, the blue half kept
  EXPECT_EQ(attr_at(12, 8), 0x1E);
  for (int r = 9; r <= 10; ++r) EXPECT_EQ(attr_at(12, r), 0x0F) << r;
  for (int r = 4; r <= 7; ++r) EXPECT_EQ(attr_at(11, r), 0x04);
  auto drawn = test::read_file(dir + "/drawn.bin");
  ASSERT_EQ(drawn.size(), 4000u);
  EXPECT_EQ(drawn[(1 + 8) * 160 + 12 * 2], 0xDF);
  EXPECT_EQ(drawn[(1 + 8) * 160 + 12 * 2 + 1], 0x1E);
  EXPECT_EQ(drawn[(1 + 3) * 160 + 12 * 2 + 1], 0x70);  // still shown complementary

  // The second press inside ends Shade Select.
  EXPECT_EQ(shade.shade_active, 0);
  EXPECT_EQ(engine.transparent_colour, 0);
  auto ended = test::read_file(dir + "/ended.bin");
  ASSERT_EQ(ended.size(), 4000u);
  indicator.clear();
  for (int c = 52; c < 57; ++c) indicator.push_back(static_cast<char>(ended[c * 2]));
  EXPECT_EQ(indicator, "[Nrm]");
  EXPECT_EQ(ended[(1 + 10) * 160 + 40 * 2 + 1], 0x0F);
}

// A press on another colour replaces the region; scrolling ends it.
TEST(ShadeSelect, NewRegionAndScrollEnd) {
  std::string script = "poll 10\n" + test::click_pixel(22, 12, 2) + test::click_pixel(60, 30, 2);
  ASSERT_EQ(test::play_tools(script, red_region_picture), test::Ended::script);
  EXPECT_EQ(shade.shade_active, 1);
  EXPECT_EQ(engine.transparent_colour, 0);  // the black region now
  EXPECT_EQ(shade.shade_cover[5 * 80 + 11], 0);
  EXPECT_EQ(shade.shade_cover[10 * 80 + 40], 4);

  script += "to 636 17\npoll 10\nbuttons 1\npoll 20\nbuttons 0\npoll 20\n" + std::string(kPark);
  ASSERT_EQ(test::play_tools(script, red_region_picture), test::Ended::script);
  EXPECT_EQ(canvas.view_top, 1);
  EXPECT_EQ(shade.shade_active, 0);
  EXPECT_EQ(test::screen_attr(40, 10), 0x0F);
}

// Fill inside a Shade Select region paints only the region's pixels.
TEST(ShadeSelect, FillInsideRegion) {
  std::string script = "poll 10\n" + test::click_pixel(22, 12, 2) + test::click_pixel(22, 12, 1) + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               red_region_picture();
                               editor.button1_tool = fill_tool;
                               canvas.current_attr = 0x0A;
                             }),
            test::Ended::script);
  EXPECT_EQ(shade.shade_active, 1);
  EXPECT_EQ(ch_at(11, 5), 0xDB);
  EXPECT_EQ(attr_at(11, 5), 0x0A);
  EXPECT_EQ(ch_at(12, 8), 0xDF);  // the red half green, the blue half kept
  EXPECT_EQ(attr_at(12, 8), 0x1A);
  EXPECT_EQ(attr_at(9, 5), 0x0F);
}

// A left press on the colour row picks colour k as the pen.
std::string pick_pen(int k) {
  return "to " + std::to_string(k * 40 + 4) + " 392\npoll 10\nbuttons 1\npoll 20\nbuttons 0\npoll 20\n";
}

// Fill inside a white box drawn at half-cell resolution: the box's pixels
// bound the region inside the cells they share with it.
TEST(Fill, BoundedByDrawnBox) {
  std::string script = "poll 10\n" + drag_pixels(20, 6, 41, 19, 1) + pick_pen(4) + test::click_pixel(30, 12, 2) + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               editor.button1_tool = box_tool;
                               editor.button2_tool = fill_tool;
                             }),
            test::Ended::script);
  EXPECT_EQ(canvas.current_attr, 0x04);
  // The inside: pixels 21-40 by 7-18, less the four corner pixels that the
  // box's corner cells show as full blocks.
  EXPECT_EQ(count_visited(), 20 * 12 - 4);
  struct Case {
    int col, row;  // Canvas cell
    std::uint8_t ch, attr;
  } cases[] = {
      {10, 2, 0xDB, 0x0F},  // corner cell
      {10, 4, 0xDD, 0x4F},  // white left half, red right half
      {20, 4, 0xDE, 0x4F},  // red left half, white right half
      {15, 2, 0xDF, 0x4F},  // white upper half, red lower half
      {15, 8, 0xDC, 0x4F},  // red upper half, white lower half
      {15, 5, 0x20, 0x40},  // wholly inside
      {9, 4, 0x20, 0x0F},   // outside, untouched
      {21, 4, 0x20, 0x0F},
      {15, 1, 0x20, 0x0F},
      {15, 9, 0x20, 0x0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ch_at(c.col, c.row), c.ch) << c.col << "," << c.row;
    EXPECT_EQ(attr_at(c.col, c.row), c.attr) << c.col << "," << c.row;
  }
}

// A diagonal line: the areas on its two sides touch only at corners, so
// Fill on one side stays there.
TEST(Fill, DiagonalLineKeepsCornerTouchingRegionsApart) {
  std::string script = "poll 10\n" + drag_pixels(0, 2, 43, 45, 1) + pick_pen(4) + test::click_pixel(0, 40, 2) + kPark;
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               editor.button1_tool = draw_tool;
                               editor.button2_tool = fill_tool;
                             }),
            test::Ended::script);
  // The line's cells (c, screen row c + 1) are full white blocks; Fill took
  // the cells left of them and none right of them.
  EXPECT_EQ(count_visited(), 4 * (21 * 22 / 2));
  for (int r = 0; r < EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      std::uint8_t want_ch = c == r ? 0xDB : 0x20;
      std::uint8_t want_attr = c == r ? 0x0F : c < r ? 0x40 : 0x0F;
      ASSERT_EQ(ch_at(c, r), want_ch) << c << "," << r;
      ASSERT_EQ(attr_at(c, r), want_attr) << c << "," << r;
    }
}

// Cursor Position, then typing continues at the pressed cell.
TEST(CursorPosition, TypingFollows) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::to_cell(30, 12) + "buttons 1\npoll 30\nbuttons 0\npoll 30\n" +
                                 kPark + "type AB\npoll 40\n",
                             [] {
                               editor.button1_tool = cursor_tool;
                               canvas.current_attr = 0x1E;
                             }),
            test::Ended::script);
  EXPECT_EQ(ch_at(30, 11), 'A');
  EXPECT_EQ(ch_at(31, 11), 'B');
  EXPECT_EQ(attr_at(31, 11), 0x1E);
  EXPECT_EQ(text_entry.cursor_col, 32);
  EXPECT_EQ(text_entry.cursor_row, 11);
}

// Typing under Shade Select lands only in cells wholly inside the region.
TEST(ShadeSelect, TypingOnlyInsideRegion) {
  std::string script = "poll 10\n" + test::click_pixel(22, 12, 2) + test::to_cell(9, 6) +
                       "buttons 1\npoll 30\nbuttons 0\npoll 30\n" + kPark + "type ABC\npoll 40\n";
  ASSERT_EQ(test::play_tools(script,
                             [] {
                               red_region_picture();
                               editor.button1_tool = cursor_tool;
                             }),
            test::Ended::script);
  EXPECT_EQ(shade.shade_active, 1);
  EXPECT_EQ(ch_at(9, 5), 0x20);  // outside
  EXPECT_EQ(ch_at(10, 5), 'B');
  EXPECT_EQ(ch_at(11, 5), 'C');
  EXPECT_EQ(attr_at(11, 5), 0x0E);
  EXPECT_EQ(text_entry.cursor_col, 12);
}

}  // namespace
