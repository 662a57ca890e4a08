// The colour row, the palette row, the character picker and the status
// fields of row 0, through scripted presses.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/palette_rows.h"
#include "core/state.h"
#include "pc/machine.h"
#include "platform/mouse.h"
#include "support/run.h"
#include "tools/block_engine.h"

namespace {

// A press with buttons b at screen cell (col, row), and its release.
std::string press(int col, int row, int b = 1) {
  // The pixel lies inside an 8 by 16 cell: column 47, row 24 gives x 379 and y 392. The polls
  // after the press and after the release let the main loop see both states before the script goes
  // on.
  return "to " + std::to_string(col * 8 + 3) + " " + std::to_string(row * 16 + 8) + "\npoll 10\nbuttons " +
         std::to_string(b) + "\npoll 20\nbuttons 0\npoll 20\n";
}

// The steps build on one another, so the script grows by one press a round and is replayed from
// start-up. A colour is five columns wide, so column 47 gives 47 / 5 = 9.
TEST(ColourRow, PressesChangeTheAttributeAndThePaletteRow) {
  struct Step {
    int col, button;
    // The attribute after this press and the earlier ones: 0x0F becomes 0x09, then the right press
    // puts 9 AND 7 = 1 in the background for 0x19.
    std::uint8_t attr;
  } steps[] = {
      {47, 1, 0x09},  // foreground 9
      {47, 2, 0x19},  // background 9 AND 7 = 1
      {20, 2, 0x49},  // background 4
      {79, 1, 0x4F},  // the whole width of row 24 is the colour row
      {3, 1, 0x40},
  };
  std::string script = "poll 10\n";
  for (const Step& s : steps) {
    ASSERT_EQ(test::play(script + press(s.col, 24, s.button)), test::Ended::script);
    EXPECT_EQ(canvas.current_attr, s.attr) << s.col << " " << s.button;
    for (int c = 0; c < 79; ++c) ASSERT_EQ(test::screen_attr(c, 23), s.attr) << c;
    // Recolouring leaves the characters alone: the first block group still starts with DC and the
    // user group still shows FE.
    EXPECT_EQ(test::screen_char(0, 23), 0xDC);
    EXPECT_EQ(test::screen_char(75, 23), 0xFE);
    script += press(s.col, 24, s.button);
  }
}

// Button mask 3 is left and right together. It counts as neither, so the start attribute 0x0F
// stays.
TEST(ColourRow, BothButtonsDoNothing) {
  ASSERT_EQ(test::play("poll 10\n" + press(47, 24, 3)), test::Ended::script);
  EXPECT_EQ(canvas.current_attr, 0x0F);
}

// Calls the handler directly, with bit 7 set beforehand. Setting the background to 4 must give
// 0x4F and not 0xCF, so the blink bit goes with either button.
TEST(ColourRow, PressClearsBlink) {
  core::reset_all_state();
  canvas.current_attr = 0x8F;
  colour_click(1, 47);
  EXPECT_EQ(canvas.current_attr, 0x09);
  canvas.current_attr = 0x8F;
  colour_click(2, 20);
  EXPECT_EQ(canvas.current_attr, 0x4F);
}

TEST(PaletteRow, StartContents) {
  core::reset_all_state();
  // Groups of eight characters with a blank between them fill columns 0 to 61. Nine blanks follow
  // in columns 62 to 70, and the user group takes 71 to 78, 79 columns in total.
  const unsigned char want[] =
      "\xDC\xDD\xDE\xDF\xDC\xDD\xDE\xDC \xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF \xDD\xDD\xDD\xDD\xDD\xDD\xDD\xDD "
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB \xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2 \xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1 "
      "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0         \xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE";
  EXPECT_EQ(std::string(palette_rows.palette_chars), std::string(reinterpret_cast<const char*>(want)));
  EXPECT_EQ(std::string(palette_tags).size(), 79u);
}

// The first three groups select modes 0, 1 and 2 and leave the brush at FE; the others select mode
// 4 and take the character of their group as the brush. The user group is pressed with masks 1 and
// 3 here, because a right press there opens the picker.
TEST(PaletteRow, PressSelectsModeAndBrush) {
  struct Case {
    int col, button;
    int mode;
    std::uint8_t brush;
  } cases[] = {
      {0, 1, 0, 0xFE},  {7, 2, 0, 0xFE},  {9, 1, 1, 0xFE},  {25, 1, 2, 0xFE},
      {27, 1, 4, 0xDB}, {43, 2, 4, 0xB2}, {45, 1, 4, 0xB1}, {61, 1, 4, 0xB0},
      {66, 1, 4, 0x20}, {71, 1, 4, 0xFE}, {78, 3, 4, 0xFE},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(test::play("poll 10\n" + press(c.col, 23, c.button)), test::Ended::script);
    EXPECT_EQ(engine.draw_mode, c.mode) << c.col;
    EXPECT_EQ(brush_char(), c.brush) << c.col;
    // The lookup was rebuilt for the new mode: mode 2 shows UL as a left half.
    EXPECT_EQ(engine.block_lookup[1][1], c.mode == 2 ? 0xDD : 0xDF) << c.col;
  }
}

TEST(PaletteRow, SeparatorColumnsDoNothing) {
  std::string script = "poll 10\n" + press(20, 23);  // mode 2 first
  // The columns between the groups. A blank alone does not make a separator: column 66 also shows
  // 0x20, yet it selects a blank brush.
  for (int col : {8, 17, 26, 35, 44, 53, 62, 70}) script += press(col, 23);
  ASSERT_EQ(test::play(script), test::Ended::script);
  EXPECT_EQ(engine.draw_mode, 2);
}

TEST(CharacterPicker, PickRedefinesTheUserGroup) {
  std::string dir = test::temp_dir();
  // Right press on the user group opens the picker; code 03 is grid column
  // 0, screen row 6.
  ASSERT_EQ(test::play("poll 10\nto 603 376\npoll 10\nbuttons 2\npoll 20\nbuttons 0\npoll 20\nto 300 300\npoll 20\n"
                       "snap " + dir + "/picker.bin\n" + press(10, 6)),
            test::Ended::script);
  // The snapshot was taken while the picker was open, before the press that picks.
  auto snap = test::read_file(dir + "/picker.bin");
  ASSERT_EQ(snap.size(), 4000u);
  // A snapshot holds 25 rows of 80 cells, two bytes a cell with the character first, hence 160
  // bytes a row.
  auto at = [&](int c, int r) { return snap[r * 160 + c * 2]; };
  auto attr = [&](int c, int r) { return snap[r * 160 + c * 2 + 1]; };
  // FE (grid column 15, row 3 + 14) is marked; excluded codes show X.
  EXPECT_EQ(at(70, 17), 0xFE);
  EXPECT_EQ(at(69, 17), '[');
  EXPECT_EQ(at(71, 17), ']');
  // A code's high digit gives the column, 10 + 4 * digit, and its low digit the row, 3 + digit.
  // For 1B that is column 14, row 14.
  EXPECT_EQ(at(14, 14), 'X');  // 1B
  EXPECT_EQ(attr(14, 14), 0x0C);
  EXPECT_EQ(at(10, 3 + 7), 'X');  // 07
  EXPECT_EQ(at(10, 4), 0x01);
  EXPECT_EQ(attr(10, 4), 0x0F);
  EXPECT_EQ(at(58, 15), 'X');  // CC
  EXPECT_EQ(at(10, 6), 0x03);
  // After the pick: the group shows 03 and mode 4 draws with it.
  for (int c = 71; c <= 78; ++c) EXPECT_EQ(test::screen_char(c, 23), 0x03) << c;
  // Column 70 is the separator before the group and must not be redefined with it.
  EXPECT_EQ(test::screen_char(70, 23), 0x20);
  EXPECT_EQ(engine.draw_mode, 4);
  EXPECT_EQ(brush_char(), 0x03);
  // The edit area shows the picture again.
  EXPECT_EQ(test::screen_char(14, 14), 0x20);
  EXPECT_EQ(test::screen_char(70, 17), 0x20);
}

// Besides two excluded codes, the presses fall just outside the grid: row 2 above it, row 19 below
// it, column 7 to its left and column 73 to its right. Mode 4 is still expected, as the press that
// opened the picker had selected the user group.
TEST(CharacterPicker, PressesThatChangeNothing) {
  struct Case {
    int col, row;
  } cases[] = {{14, 14} /* X: 1B */, {10, 2}, {10, 19}, {7, 6}, {73, 6}, {10, 12} /* 09 */};
  for (const Case& c : cases) {
    ASSERT_EQ(test::play("poll 10\nto 603 376\npoll 10\nbuttons 2\npoll 20\nbuttons 0\npoll 20\n" + press(c.col, c.row)), test::Ended::script);
    EXPECT_EQ(static_cast<std::uint8_t>(palette_rows.palette_chars[75]), 0xFE) << c.col << "," << c.row;
    EXPECT_EQ(brush_char(), 0xFE);
    EXPECT_EQ(engine.draw_mode, 4);
  }
}

// The first grid column takes presses from column 8 up to 13, and column 14 starts the second. Row
// 3 stands for low digit 0 and row 18 for F, so column 9, row 18 picks 0F.
TEST(CharacterPicker, EdgesOfTheGrid) {
  struct Case {
    int col, row;
    std::uint8_t code;
  } cases[] = {{8, 4, 0x01}, {13, 5, 0x02}, {72, 17, 0xFE}, {71, 16, 0xFD}, {14, 3, 0x10}, {9, 18, 0x0F}};
  for (const Case& c : cases) {
    ASSERT_EQ(test::play("poll 10\nto 603 376\npoll 10\nbuttons 2\npoll 20\nbuttons 0\npoll 20\n" + press(c.col, c.row)), test::Ended::script);
    EXPECT_EQ(static_cast<std::uint8_t>(palette_rows.palette_chars[71]), c.code) << c.col << "," << c.row;
  }
}

TEST(CharacterPicker, BothButtonsSelectWithoutPicking) {
  ASSERT_EQ(test::play("poll 10\n" + press(75, 23, 3) + "poll 10\n"), test::Ended::script);
  EXPECT_EQ(engine.draw_mode, 4);
  EXPECT_EQ(brush_char(), 0xFE);
  // With the picker open this cell would show 03; a blank proves that it stayed closed.
  EXPECT_EQ(test::screen_char(10, 6), 0x20);
}

TEST(StatusLine, PositionAndModeIndicator) {
  // Scroll to view_top 100, then point at row 24 and column 79.
  ASSERT_EQ(test::play("poll 10\nto 636 107\npoll 10\nbuttons 1\npoll 20\nbuttons 0\npoll 20\nto 636 392\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(canvas.view_top, 100);
  // The position counts from 1 and is held to the edit area. Column 79 would be the 80th but shows
  // as 79, and row 24 is held to 22, which with view_top 100 gives 122.
  EXPECT_EQ(test::screen_text(59, 0, 6), "79,122");
  EXPECT_EQ(test::screen_text(52, 0, 5), "[Nrm]");
  for (int c = 52; c <= 64; ++c)
    if (c < 57 || c > 58) {
      EXPECT_EQ(test::screen_attr(c, 0), 0x1F) << c;
    }
  // This run starts with the view at the top again. Pixel 84, 80 is cell 10, 5, shown as 11 and 5;
  // the menu bar in row 0 is held to row 1.
  ASSERT_EQ(test::play("poll 10\nto 84 80\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(test::screen_text(59, 0, 6), "11,  5");
  ASSERT_EQ(test::play("poll 10\nto 84 0\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(test::screen_text(59, 0, 6), "11,  1");
}

TEST(StatusLine, UnchangedPositionWritesNothing) {
  core::reset_all_state();
  show_position(1);
  EXPECT_EQ(test::screen_text(59, 0, 6), " 1,  1");
  // A mark put straight into screen memory shows whether the field is rewritten. With argument 0
  // an unchanged position leaves it there, with 1 the field is written regardless.
  pc::machine.text[59 * 2] = 'Q';
  show_position(0);
  EXPECT_EQ(test::screen_char(59, 0), 'Q');
  show_position(1);
  EXPECT_EQ(test::screen_char(59, 0), ' ');
}

}  // namespace
