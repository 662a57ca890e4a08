// Draw, Line and Box through scripted mouse drags, the line rasteriser, and
// Undo.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/machine.h"
#include "platform/mouse.h"
#include "support/run.h"
#include "tools/block_engine.h"
#include "tools/draw.h"
#include "tools/undo.h"

namespace {

using Pixel = std::pair<int, int>;

// Pointer on half-cell (hx, hy): pixel inside that half cell.
std::string to_half(int hx, int hy) {
  return "to " + std::to_string(hx * 4 + 1) + " " + std::to_string(hy * 8 + 1) + "\npoll 20\n";
}

// A left-button drag through the given half-cell positions.
std::string drag(const std::vector<Pixel>& points) {
  std::string s = "poll 10\n" + to_half(points[0].first, points[0].second) + "buttons 1\npoll 20\n";
  for (std::size_t i = 1; i < points.size(); ++i) s += to_half(points[i].first, points[i].second);
  return s + "buttons 0\npoll 20\nto 600 340\npoll 20\n";
}

// A left click on palette row column col.
std::string palette_press(int col) {
  return "poll 10\nto " + std::to_string(col * 8 + 4) + " 376\npoll 10\nbuttons 1\npoll 20\nbuttons 0\npoll 20\n";
}

std::uint8_t ch_at(int col, int screen_row) { return canvas_cell(col, canvas.view_top + screen_row - 1)[0]; }
std::uint8_t attr_at(int col, int screen_row) { return canvas_cell(col, canvas.view_top + screen_row - 1)[1]; }

// The edit-area cells (col, screen row) of the Canvas that are not blank 0x0F.
std::set<Pixel> marked_cells() {
  std::set<Pixel> out;
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c < 80; ++c)
      if (ch_at(c, r) != 0x20 || attr_at(c, r) != 0x0F) out.insert({c, r});
  return out;
}

// The screen's edit area shows the Canvas, apart from the drawn pointer.
void expect_screen_shows_canvas() {
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      if (c >= pointer.col && c <= pointer.col + 1 && r >= pointer.row && r <= pointer.row + 1) continue;
      ASSERT_EQ(pc::machine.text[r * 160 + c * 2], ch_at(c, r)) << c << "," << r;
      ASSERT_EQ(pc::machine.text[r * 160 + c * 2 + 1], attr_at(c, r)) << c << "," << r;
    }
}

TEST(DrawLine, PixelsInOrder) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::tuple<int, int, int>> calls;  // x, y, defer
  } cases[] = {
      // The start point is painted again only when it lies in the end point's cell.
      {10, 10, 13, 11, {{10, 10, 1}, {11, 10, 1}, {12, 10, 1}, {13, 11, 0}}},
      {13, 11, 10, 10, {{13, 11, 1}, {12, 11, 1}, {11, 11, 1}, {10, 10, 0}}},
      {10, 10, 11, 13, {{10, 10, 1}, {10, 11, 1}, {10, 12, 1}, {11, 13, 0}}},
      {0, 2, 4, 4, {{0, 2, 1}, {1, 2, 1}, {2, 3, 1}, {3, 3, 1}, {4, 4, 0}}},
      {5, 5, 5, 5, {{5, 5, 0}, {5, 5, 0}}},
      {10, 10, 11, 11, {{10, 10, 1}, {10, 10, 0}, {11, 11, 0}}},
      {5, 9, 5, 6, {{5, 9, 1}, {5, 8, 1}, {5, 7, 1}, {5, 6, 0}}},
      {8, 4, 4, 6, {{8, 4, 1}, {7, 4, 1}, {6, 5, 1}, {5, 5, 1}, {4, 6, 0}}},
      {3, 3, 5, 5, {{3, 3, 1}, {4, 4, 1}, {5, 5, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::tuple<int, int, int>> got;
    line_pixels(c.x1, c.y1, c.x2, c.y2, [&](int x, int y, int d) { got.emplace_back(x, y, d); });
    EXPECT_EQ(got, c.calls) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(DrawLine, LeavesTheLastCellHeldAndWriteThroughClear) {
  core::reset_all_state();
  set_draw_mode(0, 0);
  build_block_lookup();
  draw_line(20, 10, 23, 10);
  EXPECT_EQ(canvas.write_through, 0);
  EXPECT_EQ(engine.held_cell.open, 1);
  EXPECT_EQ(ch_at(10, 5), 0xDF);  // the first cell was rendered when the line moved on
}

// On a blank picture every cell a line crosses shows exactly the pixels the
// line gave it: a cell is never rendered early and taken up again, which
// would count a whole half block as painted.
TEST(DrawLine, EachCellShowsItsOwnPixels) {
  for (int mode = 0; mode <= 2; ++mode)
    for (int ex = 14; ex <= 26; ++ex)
      for (int ey = 4; ey <= 16; ++ey) {
        core::reset_all_state();
        set_draw_mode(static_cast<std::int16_t>(mode), 0);
        build_block_lookup();
        draw_line(20, 10, static_cast<std::int16_t>(ex), static_cast<std::int16_t>(ey));
        canvas.write_through = 1;
        flush_pixels();
        canvas.write_through = 0;
        int pattern[80][25] = {};
        line_pixels(20, 10, ex, ey, [&](int x, int y, int) { pattern[x / 2][y / 2] |= 1 << ((y % 2) * 2 + x % 2); });
        for (int c = 5; c <= 15; ++c)
          for (int r = 1; r <= 9; ++r) {
            const std::uint8_t want = pattern[c][r] ? engine.block_lookup[pattern[c][r]][1] : 0x20;
            ASSERT_EQ(ch_at(c, r), want) << "mode " << mode << " line to " << ex << "," << ey << " cell " << c << "," << r;
          }
      }
}

// One stroke across several cells in each mode the palette row offers.
TEST(DrawTool, StrokeInEachMode) {
  const std::vector<Pixel> stroke = {{21, 6}, {24, 6}, {26, 6}, {26, 9}};
  struct Case {
    int palette_col;
    int mode;
    std::uint8_t row3[4];  // cells 10-13 of screen row 3
    // Cell 13 of row 4 holds (26, 8) and the end point (26, 9), rendered
    // together: a left half in quadrant mode, not a full block.
    std::uint8_t cell13_row4;
  } cases[] = {
      {0, 0, {0xDF, 0xDF, 0xDF, 0xDD}, 0xDD},
      {9, 1, {0xDF, 0xDF, 0xDF, 0xDB}, 0xDB},
      {18, 2, {0xDE, 0xDB, 0xDB, 0xDD}, 0xDD},
      {54, 4, {0xB0, 0xB0, 0xB0, 0xB0}, 0xB0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(test::play(palette_press(c.palette_col) + drag(stroke)), test::Ended::script);
    EXPECT_EQ(engine.draw_mode, c.mode);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(ch_at(10 + i, 3), c.row3[i]) << "mode " << c.mode << " col " << 10 + i;
      EXPECT_EQ(attr_at(10 + i, 3), 0x0F) << "mode " << c.mode << " col " << 10 + i;
    }
    EXPECT_EQ(ch_at(13, 4), c.cell13_row4) << "mode " << c.mode;
    EXPECT_EQ(marked_cells().size(), 5u) << "mode " << c.mode;
    EXPECT_EQ(engine.held_cell.open, 0);
    expect_screen_shows_canvas();
  }
}

TEST(DrawTool, ClickWithoutMovePaintsOnePixel) {
  ASSERT_EQ(test::play(drag({{20, 10}})), test::Ended::script);
  EXPECT_EQ(marked_cells(), (std::set<Pixel>{{10, 5}}));
  EXPECT_EQ(ch_at(10, 5), 0xDF);
  EXPECT_EQ(attr_at(10, 5), 0x0F);
}

TEST(DrawTool, DragOffTheEditAreaStaysOnItsEdges) {
  struct Case {
    const char* what;
    int hx, hy;  // press
    int x, y;    // dragged to this pointer pixel
    std::set<Pixel> cells;
  } cases[] = {
      {"right onto the scroll bar", 150, 10, 639, 87, {{75, 5}, {76, 5}, {77, 5}, {78, 5}}},
      {"up onto the menu bar", 20, 5, 81, 0, {{10, 1}, {10, 2}}},
      {"down onto the colour row", 20, 42, 81, 399, {{10, 21}, {10, 22}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(test::play("poll 10\n" + to_half(c.hx, c.hy) + "buttons 1\npoll 20\nto " + std::to_string(c.x) +
                         " " + std::to_string(c.y) + "\npoll 20\nbuttons 0\npoll 20\n"),
              test::Ended::script);
    EXPECT_EQ(marked_cells(), c.cells) << c.what;
  }
  EXPECT_EQ(test::screen_char(10, 23), 0xDF);  // the palette row is untouched
}

TEST(LineTool, RubberBandLeavesOnlyTheLastLine) {
  ASSERT_EQ(test::play_with_tools(drag({{20, 6}, {40, 20}, {60, 30}, {30, 6}}), line_tool), test::Ended::script);
  std::set<Pixel> want;
  for (int c = 10; c <= 15; ++c) want.insert({c, 3});
  EXPECT_EQ(marked_cells(), want);
  for (int c = 10; c <= 15; ++c) EXPECT_EQ(ch_at(c, 3), 0xDF) << c;
  expect_screen_shows_canvas();
  // Undo removes the line; a second Undo changes nothing more.
  undo_command();
  EXPECT_TRUE(marked_cells().empty());
  undo_command();
  EXPECT_TRUE(marked_cells().empty());
}

TEST(LineTool, DraggedAwayAndBackLeavesOnePixel) {
  ASSERT_EQ(test::play_with_tools(drag({{20, 6}, {50, 30}, {20, 6}}), line_tool), test::Ended::script);
  EXPECT_EQ(marked_cells(), (std::set<Pixel>{{10, 3}}));
  EXPECT_EQ(ch_at(10, 3), 0xDF);
}

TEST(LineTool, BrushModeWritesTheBrushIntoEveryCellTouched) {
  ASSERT_EQ(test::play_with_tools(palette_press(54) + "poll 10\nto 392 392\npoll 10\nbuttons 2\npoll 20\nbuttons 0\npoll 20\n" +
                                      drag({{20, 10}, {31, 11}}),
                                  line_tool),
            test::Ended::script);
  // Colour row right press on colour 9 gave background 1.
  std::set<Pixel> want;
  for (int c = 10; c <= 15; ++c) want.insert({c, 5});
  EXPECT_EQ(marked_cells(), want);
  for (int c = 10; c <= 15; ++c) {
    EXPECT_EQ(ch_at(c, 5), 0xB0);
    EXPECT_EQ(attr_at(c, 5), 0x1F);
  }
}

TEST(BoxTool, RubberBandLeavesOnlyTheLastBox) {
  ASSERT_EQ(test::play_with_tools(drag({{20, 6}, {40, 20}, {30, 14}}), box_tool), test::Ended::script);
  std::set<Pixel> want;
  for (int c = 10; c <= 15; ++c) want.insert({c, 3}), want.insert({c, 7});
  for (int r = 3; r <= 7; ++r) want.insert({10, r}), want.insert({15, r});
  EXPECT_EQ(marked_cells(), want);
  EXPECT_EQ(ch_at(10, 3), 0xDB);  // corner: top and left sides
  EXPECT_EQ(ch_at(12, 3), 0xDF);  // top side
  EXPECT_EQ(ch_at(12, 7), 0xDF);  // bottom side, py 14 is an upper half
  EXPECT_EQ(ch_at(10, 5), 0xDD);  // left side
  EXPECT_EQ(ch_at(15, 5), 0xDD);  // right side, px 30 is a left half
  expect_screen_shows_canvas();
  undo_command();
  EXPECT_TRUE(marked_cells().empty());
}

// The corner where the right side meets the bottom side holds two pixels
// (upper and lower left): a left half, like the side above it.
TEST(BoxTool, CornerWithTwoPixelsIsAHalfBlock) {
  ASSERT_EQ(test::play_with_tools(drag({{20, 6}, {30, 13}}), box_tool), test::Ended::script);
  EXPECT_EQ(ch_at(15, 5), 0xDD);
  EXPECT_EQ(ch_at(15, 6), 0xDD);
  EXPECT_EQ(ch_at(14, 6), 0xDC);
  EXPECT_EQ(ch_at(10, 6), 0xDB);  // three pixels of the lower left corner
}

TEST(BoxTool, ZeroWidthIsAVerticalLine) {
  ASSERT_EQ(test::play_with_tools(drag({{21, 6}, {21, 13}}), box_tool), test::Ended::script);
  std::set<Pixel> want;
  for (int r = 3; r <= 6; ++r) want.insert({10, r});
  EXPECT_EQ(marked_cells(), want);
  // A right half all the way down, the end cell included.
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(ch_at(10, r), 0xDE) << r;
}

// A run of typing is an undo step of its own: the stroke before it and the
// one after it are undone apart from it.
TEST(Undo, TakesTypedTextApartFromTheStrokes) {
  ASSERT_EQ(test::play(drag({{20, 10}, {40, 10}}) + "type hi\npoll 20\ntype s\npoll 20\n" + drag({{20, 30}})),
            test::Ended::script);
  EXPECT_EQ(ch_at(2, 1), 's');
  const std::set<Pixel> stroke_and_click = marked_cells();
  undo_command();  // the click after the text
  EXPECT_EQ(ch_at(0, 1), 'h');
  EXPECT_EQ(ch_at(2, 1), 's');
  std::set<Pixel> stroke = marked_cells();
  EXPECT_LT(stroke.size(), stroke_and_click.size());
  for (int c = 0; c < 3; ++c) stroke.erase({c, 1});
  EXPECT_FALSE(stroke.empty());
  undo_command();  // "his", typed in two goes, at once
  EXPECT_EQ(marked_cells(), stroke);
  undo_command();  // the stroke
  EXPECT_TRUE(marked_cells().empty());
  expect_screen_shows_canvas();
}

// A menu item: press on the title at row 0, release on the item's row.
std::string choose(int title_col, int item_row) {
  const std::string x = std::to_string(title_col * 8 + 4);
  return "poll 10\nto " + x + " 8\npoll 30\nbuttons 1\npoll 40\nto " + x + " " +
         std::to_string(item_row * 16 + 8) + "\npoll 30\nbuttons 0\npoll 40\nto 600 340\npoll 20\n";
}

TEST(Undo, ThroughTheMenusAfterBoxAndLine) {
  const std::string box = choose(20, 4), line = choose(20, 3), undo_item = choose(13, 1);
  ASSERT_EQ(test::play(drag({{100, 30}}) + box + drag({{20, 6}, {40, 20}, {30, 14}}) + undo_item), test::Ended::script);
  EXPECT_EQ(marked_cells(), (std::set<Pixel>{{50, 15}}));  // the Draw click before the box stays
  ASSERT_EQ(test::play(line + drag({{20, 6}, {40, 20}, {30, 6}})), test::Ended::script);
  EXPECT_EQ(marked_cells().size(), 6u);
  ASSERT_EQ(test::play(line + drag({{20, 6}, {40, 20}, {30, 6}}) + undo_item + undo_item), test::Ended::script);
  EXPECT_TRUE(marked_cells().empty());
  expect_screen_shows_canvas();
}

// Undo from the menu takes back the typed text, and once nothing is left to
// undo changes nothing: no empty buffer is written over the picture.
TEST(Undo, FromTheMenuStopsAtTheStart) {
  ASSERT_EQ(test::play("poll 10\ntype abc\npoll 40\n" + choose(13, 1) + choose(13, 1)), test::Ended::script);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(ch_at(c, 1), 0x20) << c;
    EXPECT_EQ(attr_at(c, 1), 0x0F) << c;
  }
  EXPECT_EQ(ch_at(0, 2), 0x20);
  EXPECT_EQ(attr_at(0, 2), 0x0F);
}

TEST(Undo, WritesBackWhereTheSnapshotWasTaken) {
  core::reset_all_state();
  canvas_cell(5, 3)[0] = 'A';
  take_undo_snapshot();
  canvas_cell(5, 3)[0] = 'B';
  canvas.view_top = 100;
  undo_command();
  EXPECT_EQ(canvas_cell(5, 3)[0], 'A');
  EXPECT_EQ(canvas_cell(5, 103)[0], 0x20);
}

// Before the first snapshot there is nothing to go back to: Undo must not
// write the empty buffer over the top of the picture.
TEST(Undo, DoesNothingBeforeTheFirstSnapshot) {
  core::reset_all_state();
  canvas_cell(5, 3)[0] = 'A';
  undo_command();
  restore_undo_snapshot();
  EXPECT_EQ(canvas_cell(5, 3)[0], 'A');
  EXPECT_EQ(canvas_cell(0, 0)[0], 0x20);
  EXPECT_EQ(canvas_cell(0, 0)[1], 0x0F);
}

}  // namespace
