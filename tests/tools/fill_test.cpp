// Fill and Shade Select: the flood walk over block pixels, driven through
// scripted runs and directly.
#include <gtest/gtest.h>

#include <cstring>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/machine.h"
#include "support/run.h"
#include "tools/block_engine.h"
#include "tools/fill.h"
#include "tools/fill_support.h"

namespace {

using test::attr_at;
using test::ch_at;
using test::count_visited;
using test::kPark;

// Fill over the picture at start-up, with a dark and a bright pen.
TEST(Fill, EmptyPictureDarkAndBrightPen) {
  struct Case {
    std::uint8_t attr, ch, result_attr;
  } cases[] = {{0x04, 0x20, 0x40}, {0x0E, 0xDB, 0x0E}};
  for (const Case& c : cases) {
    ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(40, 20, 2) + kPark,
                               [&] { canvas.current_attr = c.attr; }),
              test::Ended::script);
    for (int r = 0; r < EDIT_ROWS; ++r)
      for (int col = 0; col <= EDIT_LAST_COL; ++col) {
        ASSERT_EQ(ch_at(col, r), c.ch) << col << "," << r;
        ASSERT_EQ(attr_at(col, r), c.result_attr) << col << "," << r;
        ASSERT_EQ(test::screen_char(col, r + 1), c.ch);
        ASSERT_EQ(test::screen_attr(col, r + 1), c.result_attr);
      }
    // Column 79 and the rows below the view are left alone.
    for (int r = 0; r < EDIT_ROWS; ++r) EXPECT_EQ(attr_at(79, r), 0x0F);
    EXPECT_EQ(attr_at(10, EDIT_ROWS), 0x0F);
    EXPECT_EQ(canvas.write_through, 0);
    EXPECT_EQ(engine.fill_phase, 0);
  }
}

// The region is found on the half-cell grid: a white upper half bounds it,
// and two black areas that touch only at a corner stay apart.
TEST(Fill, HalfCellBoundsAndCornersKeepRegionsApart) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(21, 2 * 5 + 2 + 1, 2) + kPark,
                             [] {
                               test::fill_cells(0, 0, 78, 21, 0xDB, 0x0F);  // all white
                               canvas_cell(10, 5)[0] = 0xDF;  // lower half black
                               canvas_cell(11, 6)[0] = 0xDC;  // upper half black, corner to it
                               canvas.current_attr = 0x04;
                             }),
            test::Ended::script);
  EXPECT_EQ(ch_at(10, 5), 0xDF);
  EXPECT_EQ(attr_at(10, 5), 0x4F);  // white upper half on red
  EXPECT_EQ(ch_at(11, 6), 0xDC);    // untouched: reached only through a corner
  EXPECT_EQ(attr_at(11, 6), 0x0F);
  EXPECT_EQ(count_visited(), 2);
  for (int r = 0; r < EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      if ((c == 10 && r == 5) || (c == 11 && r == 6)) continue;
      ASSERT_EQ(attr_at(c, r), 0x0F) << c << "," << r;
    }
}

// A white upper half among black cells: Fill from below reaches the lower
// quadrants; a dark pen becomes the background.
TEST(Fill, DarkPenUnderWhiteUpperHalf) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(20, 2 * 9 + 2, 2) + kPark,
                             [] {
                               test::fill_cells(10, 5, 10, 5, 0xDF, 0x0F);
                               canvas.current_attr = 0x04;
                             }),
            test::Ended::script);
  EXPECT_EQ(ch_at(10, 5), 0xDF);
  EXPECT_EQ(attr_at(10, 5), 0x4F);
  EXPECT_EQ(ch_at(11, 5), 0x20);
  EXPECT_EQ(attr_at(11, 5), 0x40);
}

// Mode 4 with a light brush: whole cells get the brush, a cell the region
// covers only in part is drawn in block pixels in the brush's background.
TEST(Fill, Mode4LightBrush) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(40, 20, 2) + kPark,
                             [] {
                               test::fill_cells(30, 10, 30, 10, 0xDC, 0x0F);  // lower half white
                               set_draw_mode(4, 0xB1);
                               build_block_lookup();
                               canvas.current_attr = 0x1E;
                             }),
            test::Ended::script);
  EXPECT_EQ(ch_at(30, 10), 0xDC);
  EXPECT_EQ(attr_at(30, 10), 0x1F);
  for (int r = 0; r < EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c)
      if (!(c == 30 && r == 10)) {
        ASSERT_EQ(ch_at(c, r), 0xB1) << c << "," << r;
        ASSERT_EQ(attr_at(c, r), 0x1E) << c << "," << r;
      }
}

// When target equals current_attr the walk cannot mark what it visits:
// nothing happens. With another background the region is rendered again.
TEST(Fill, PenColourOverItsOwnColour) {
  struct Case {
    std::uint8_t attr;
    int visited;
  } cases[] = {{0x0F, 0}, {0x1F, 4 * 3 * 2}};
  for (const Case& c : cases) {
    ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(2 * 11, 2 * 3 + 2, 2) + kPark,
                               [&] {
                                 test::fill_cells(10, 2, 12, 3, 0xDB, 0x0F);
                                 canvas.current_attr = c.attr;
                               }),
              test::Ended::script);
    EXPECT_EQ(count_visited(), c.visited) << int(c.attr);
    for (int r = 2; r <= 3; ++r)
      for (int col = 10; col <= 12; ++col) {
        EXPECT_EQ(ch_at(col, r), 0xDB);
        EXPECT_EQ(attr_at(col, r), 0x0F);
      }
    EXPECT_EQ(attr_at(9, 2), 0x0F);
    EXPECT_EQ(ch_at(9, 2), 0x20);
  }
}

// The view's offset: Fill paints the rows on screen, not the top of the
// picture.
TEST(Fill, PaintsTheRowsInView) {
  ASSERT_EQ(test::play_tools("poll 10\n" + test::click_pixel(40, 20, 2) + kPark,
                             [] {
                               canvas.view_top = 100;
                               canvas.current_attr = 0x02;
                             }),
            test::Ended::script);
  EXPECT_EQ(attr_at(0, 99), 0x0F);
  EXPECT_EQ(attr_at(0, 100), 0x20);
  EXPECT_EQ(attr_at(78, 121), 0x20);
  EXPECT_EQ(attr_at(0, 122), 0x0F);
}

class FloodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    build_block_lookup();
  }
};

TEST_F(FloodTest, PixelColourTable) {
  test::fill_cells(0, 0, 78, 21, 0xDD, 0x1E);  // left yellow, right blue
  canvas_cell(78, 21)[1] = 0x4C;
  struct Case {
    int x, y, colour;
  } cases[] = {{-1, 0, -1}, {0, -1, -1}, {158, 0, -1}, {0, 44, -1}, {0, 0, 14}, {1, 0, 1},
               {156, 43, 12}, {157, 43, 4}, {157, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(pixel_colour(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)), c.colour)
        << c.x << "," << c.y;
  canvas.view_top = 378;
  canvas_cell(5, 399)[1] = 0x70;
  EXPECT_EQ(pixel_colour(10, 43), 7);
}

// The largest region there is: every pixel of the edit area, reached by the
// walk within its fixed stack.
TEST_F(FloodTest, LargestRegion) {
  canvas.current_attr = 0x09;
  EXPECT_EQ(flood(157, 43, 1), 1);
  EXPECT_EQ(count_visited(), 158 * 44);
  for (int r = 0; r < EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      ASSERT_EQ(ch_at(c, r), 0xDB);
      ASSERT_EQ(attr_at(c, r), 0x09);
    }
  EXPECT_EQ(attr_at(79, 0), 0x0F);
}

// A region shaped as a long corridor: the walk backs out of every dead end
// and reaches all of it.
TEST_F(FloodTest, ComblikeRegionIsReachedWhole) {
  test::fill_cells(0, 0, 78, 21, 0xDB, 0x0F);
  // Black teeth hanging from a black bar on row 0, one column of white
  // between them.
  test::fill_cells(0, 0, 78, 0, 0x20, 0x0F);
  for (int c = 0; c <= 78; c += 2) test::fill_cells(c, 1, c, 21, 0x20, 0x0F);
  canvas.current_attr = 0x04;
  EXPECT_EQ(flood(100, 40, 1), 1);
  EXPECT_EQ(count_visited(), 158 * 2 + 40 * 2 * 42);
  EXPECT_EQ(attr_at(1, 5), 0x0F);
  EXPECT_EQ(attr_at(2, 21), 0x40);
}

TEST_F(FloodTest, ShadeSelectMarksRegionAndCover) {
  test::fill_cells(5, 3, 5, 3, 0xDF, 0x04);  // red upper half on black
  test::fill_cells(6, 3, 7, 3, 0xDB, 0x04);  // two red cells
  EXPECT_EQ(flood(12, 6, 0), 1);             // the upper left quadrant of (6, 3)
  EXPECT_EQ(engine.transparent_colour, 4);
  EXPECT_EQ(count_visited(), 2 + 8);
  EXPECT_EQ(shade.shade_cover[3 * 80 + 5], 2);
  EXPECT_EQ(shade.shade_cover[3 * 80 + 6], 4);
  EXPECT_EQ(shade.shade_cover[3 * 80 + 7], 4);
  EXPECT_EQ(shade.shade_cover[3 * 80 + 8], 0);
  EXPECT_EQ(shade.shade_pixels[6 * 160 + 10], 1);
  EXPECT_EQ(shade.shade_pixels[7 * 160 + 10], 0);
  // Marking leaves the picture alone.
  EXPECT_EQ(attr_at(6, 3), 0x04);
  EXPECT_EQ(fill_work.fill_colours[6 + 2][12 + 2], 255 - 4);
}

TEST_F(FloodTest, PressInsideRegionEndsShadeSelect) {
  EXPECT_EQ(flood(0, 0, 0), 1);
  shade.shade_active = 1;
  EXPECT_EQ(flood(60, 30, 0), 0);
  EXPECT_EQ(shade.shade_active, 0);
  EXPECT_EQ(engine.transparent_colour, 0);
  for (std::uint8_t v : shade.shade_pixels) ASSERT_EQ(v, 0);
}

TEST_F(FloodTest, OutsideEditAreaDoesNothing) {
  canvas.current_attr = 0x04;
  EXPECT_EQ(flood(158, 0, 1), 0);
  EXPECT_EQ(flood(0, 44, 0), 0);
  EXPECT_EQ(flood(-1, 3, 1), 0);
  EXPECT_EQ(attr_at(0, 0), 0x0F);
  EXPECT_EQ(count_visited(), 0);
}

TEST_F(FloodTest, SnapshotCopiesTheRowsInView) {
  canvas.view_top = 50;
  canvas_cell(3, 50)[0] = 'a';
  canvas_cell(79, 71)[0] = 'z';
  take_shade_snapshot();
  EXPECT_EQ(shade.shade_snapshot[3 * 2], 'a');
  EXPECT_EQ(shade.shade_snapshot[21 * 160 + 79 * 2], 'z');
  EXPECT_EQ(shade.shade_snapshot[21 * 160 + 79 * 2 + 1], 0x0F);
}

}  // namespace
