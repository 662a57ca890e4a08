// iCE colours: Alt+I, the status line's indicator, the adapter's blink
// setting through mode changes, New, and the colour row's presses.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/palette_rows.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "pc/machine.h"
#include "support/run.h"
#include "tools/select.h"
#include "ui/ui_script.h"

using uitest::choose;
using uitest::click;
using uitest::key;

namespace {

// Alt+I, and a key for the message that names the key.
const std::string kAltI = "key 0x1700\npoll 30\nkey Space\npoll 30\n";

std::string row0() { return test::screen_text(0, 0, 80); }

TEST(IceColours, OffAtStart) {
  ASSERT_EQ(test::play("poll 10\n"), test::Ended::script);
  EXPECT_FALSE(ice_colours_on());
  EXPECT_TRUE(pc::machine.blink_enabled);
  EXPECT_EQ(test::screen_char(79, 0), ' ');
  EXPECT_EQ(test::screen_attr(79, 0), 0x1F);
}

TEST(IceColours, AltITogglesTheModeAndTheIndicatorOnly) {
  ASSERT_EQ(test::play("poll 10\nto 300 200\npoll 20\n"), test::Ended::script);
  const std::string plain = row0();
  std::vector<std::uint8_t> picture(canvas.canvas, canvas.canvas + CANVAS_BYTES);

  ASSERT_EQ(test::play("poll 10\nto 300 200\npoll 20\n" + kAltI), test::Ended::script);
  EXPECT_TRUE(ice_colours_on());
  EXPECT_FALSE(pc::machine.blink_enabled);
  EXPECT_EQ(test::screen_char(79, 0), 'i');
  EXPECT_EQ(test::screen_attr(79, 0), 0x9F);
  // Every field of the status line stays where and as it was.
  EXPECT_EQ(row0().substr(0, 79), plain.substr(0, 79));
  for (int c = 0; c < 79; ++c) EXPECT_EQ(test::screen_attr(c, 0), 0x1F) << c;
  // Nothing typed: the picture and the text cursor are as before.
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), canvas.canvas));
  EXPECT_EQ(text_entry.cursor_col, 0);

  ASSERT_EQ(test::play("poll 10\nto 300 200\npoll 20\n" + kAltI + kAltI), test::Ended::script);
  EXPECT_EQ(text_entry.cursor_col, 0);
  EXPECT_FALSE(ice_colours_on());
  EXPECT_TRUE(pc::machine.blink_enabled);
  EXPECT_EQ(row0(), plain);
}

// The toggle says on the screen what it did and which key undoes it; the
// message goes with the next key, which types nothing.
TEST(IceColours, AltINamesItselfOnTheScreen) {
  ASSERT_EQ(test::play("poll 10\nkey 0x1700\npoll 30\n"), test::Ended::script);
  const std::string on = " iCE colours on: bit 7 is a bright background. Alt+I switches back. ";
  EXPECT_EQ(test::screen_text(40 - static_cast<int>(on.size()) / 2, 12, static_cast<int>(on.size())), on);
  ASSERT_EQ(test::play("poll 10\nkey 0x1700\npoll 30\nkey 0x1700\npoll 30\n"), test::Ended::script);
  EXPECT_TRUE(ice_colours_on());  // the second Alt+I closed the message
  EXPECT_EQ(test::screen_text(0, 12, 80), std::string(80, ' '));
  ASSERT_EQ(test::play("poll 10\n" + kAltI + "key 0x1700\npoll 30\n"), test::Ended::script);
  const std::string off = " iCE colours off: bit 7 blinks. Alt+I switches to bright backgrounds. ";
  EXPECT_EQ(test::screen_text(40 - static_cast<int>(off.size()) / 2, 12, static_cast<int>(off.size())), off);
}

// The overview sets the graphics mode and then text mode again, which turns
// blinking back on in the adapter: the editor's mode comes back with it.
TEST(IceColours, SurvivesTheOverview) {
  ASSERT_EQ(test::play("poll 10\n" + kAltI + click(38, 0) + "poll 400\nkey Enter\npoll 40\n"), test::Ended::script);
  EXPECT_EQ(pc::machine.video_mode, 0x03);
  EXPECT_TRUE(ice_colours_on());
  EXPECT_FALSE(pc::machine.blink_enabled);
  EXPECT_EQ(test::screen_char(79, 0), 'i');
}

TEST(IceColours, NewTurnsItOffAndNoKeepsIt) {
  const std::string new_item = "poll 10\n" + choose(6, 10, 1);
  ASSERT_EQ(test::play("poll 10\n" + kAltI + new_item + key("n")), test::Ended::script);
  EXPECT_TRUE(ice_colours_on());
  ASSERT_EQ(test::play("poll 10\n" + kAltI + new_item + key("y")), test::Ended::script);
  EXPECT_FALSE(ice_colours_on());
  EXPECT_TRUE(pc::machine.blink_enabled);
  EXPECT_EQ(test::screen_char(79, 0), ' ');
}

// With iCE colours bit 7 is the bright bit of the background: a right press
// on colours 8-15 sets it, a left press keeps it. Off, both clear it.
TEST(IceColours, ColourRowPresses) {
  struct Case {
    bool ice;
    std::uint8_t before;
    int button, col;
    std::uint8_t after;
  } cases[] = {
      {true, 0x0F, 2, 47, 0x9F},   // bright blue background
      {true, 0x0F, 2, 79, 0xFF},   // bright white background
      {true, 0x9F, 2, 20, 0x4F},   // a dark colour clears the bright bit
      {true, 0x9F, 1, 60, 0x9C},   // the foreground changes, the background stays
      {false, 0x0F, 2, 47, 0x1F},  // off: colours 8-15 give their dark forms
      {false, 0x9F, 1, 60, 0x1C},  // off: a left press clears the blink bit
  };
  for (const Case& c : cases) {
    core::reset_all_state();
    ice.on = c.ice;
    canvas.current_attr = c.before;
    colour_click(c.button, c.col);
    EXPECT_EQ(canvas.current_attr, c.after) << c.ice << " " << c.button << " " << c.col;
    EXPECT_EQ(test::screen_attr(0, 23), c.after);
  }
}

// Through the main loop: a right press on row 24 picks the bright background.
TEST(IceColours, RightPressOnTheColourRowInTheEditor) {
  ASSERT_EQ(test::play("poll 10\n" + kAltI + click(62, 24, 2)), test::Ended::script);
  EXPECT_EQ(canvas.current_attr, 0xCF);
}

// What counts as showing something: a blank on a blinking black background
// shows nothing, on the bright black (dark grey) of iCE colours it does.
TEST(IceColours, VisibleCells) {
  core::reset_all_state();
  canvas_cell(3, 7)[0] = 0x20;
  canvas_cell(3, 7)[1] = 0x80;
  EXPECT_FALSE(cell_is_visible(3, 7));
  ice.on = true;
  EXPECT_TRUE(cell_is_visible(3, 7));
  canvas_cell(3, 7)[1] = 0x07;
  EXPECT_FALSE(cell_is_visible(3, 7));
}

// A selection is marked in complementary colours: with iCE colours a bright
// background becomes the dark colour that inverts it, not a wrapped byte.
TEST(IceColours, SelectionMarkInvertsBrightBackgrounds) {
  for (bool on : {false, true}) {
    core::reset_all_state();
    ice.on = on;
    canvas_cell(2, 0)[0] = 'A';
    canvas_cell(2, 0)[1] = 0x1E;
    canvas_cell(3, 0)[0] = 'B';
    canvas_cell(3, 0)[1] = 0x9E;
    mark_selection(2, 1, 3, 1);
    EXPECT_EQ(test::screen_attr(2, 1), on ? 0xE1 : 0x61) << on;
    EXPECT_EQ(test::screen_attr(3, 1), on ? 0x61 : 0xE1) << on;
    EXPECT_EQ(canvas_cell(3, 0)[1], 0x9E);
  }
}

}  // namespace
