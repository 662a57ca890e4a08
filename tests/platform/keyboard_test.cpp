// Keyboard input and keyboard pointer mode: key words, Tab, the held-keys
// table and the pointer driven by arrows, Ctrl and Alt.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"
#include "ui/dialog.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
  }
  static void type(std::uint16_t word) {
    pc::event_key_press(static_cast<std::uint8_t>(word >> 8), word);
    pc::event_key_release(static_cast<std::uint8_t>(word >> 8));
  }
};

TEST_F(KeyboardTest, KeyWordsComeOutInOrder) {
  type(0x1E61);
  type(0x3062);
  EXPECT_EQ(key_ready(), 0x1E61);
  EXPECT_EQ(read_key(), 0x1E61);
  EXPECT_EQ(read_key(), 0x3062);
  EXPECT_EQ(key_ready(), 0);
}

// A key read early by poll_tab is held for the next read_key; keys typed
// meanwhile wait behind it in the buffer.
TEST_F(KeyboardTest, HeldKeyComesFirst) {
  type(0x1E61);
  poll_tab();
  EXPECT_EQ(keyboard.key_held, 1);
  EXPECT_EQ(pc::machine.key_count, 0);
  type(0x3062);
  poll_tab();  // the held key is read and held again; 'b' stays in the buffer
  EXPECT_EQ(keyboard.key_held, 1);
  EXPECT_EQ(pc::machine.key_count, 1);
  EXPECT_NE(key_ready(), 0);
  EXPECT_EQ(read_key(), 0x1E61);
  EXPECT_EQ(read_key(), 0x3062);
  EXPECT_EQ(key_ready(), 0);
}

TEST_F(KeyboardTest, TabAndShiftTabSwitchTheModeOnAndAreSwallowed) {
  for (std::uint16_t tab : {std::uint16_t{0x0F09}, std::uint16_t{0x0F00}}) {
    SetUp();
    type(tab);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(keyboard.key_pointer_mode, 1);
    EXPECT_EQ(keyboard.held_key, 0);
    EXPECT_EQ(keyboard.key_held, 0);
    EXPECT_NE(pc::keyboard_handler(), nullptr);
    // No key reaches the buffer now, and key_ready reports nothing.
    type(0x1E61);
    EXPECT_EQ(pc::machine.key_count, 0);
    EXPECT_EQ(key_ready(), 0);
  }
}

TEST_F(KeyboardTest, PollTabSwitchesTheModeWithoutHoldingAnything) {
  type(0x0F09);
  poll_tab();
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_EQ(keyboard.key_held, 0);
}

// Bytes the handler sees: the low seven bits pick the entry, bit 7 releases;
// an E0h prefix only clears entry 60h, so grey keys act as the keypad ones.
TEST_F(KeyboardTest, KeyHookTable) {
  struct Case {
    std::uint8_t byte;
    int entry, value;
  } cases[] = {{0x4D, 0x4D, 1}, {0xCD, 0x4D, 0}, {0x1D, 0x1D, 1}, {0x9D, 0x1D, 0},
               {0xE0, 0x60, 0}, {0x38, 0x38, 1}, {0x7F, 0x7F, 1}, {0xFF, 0x7F, 0}};
  for (const Case& c : cases) {
    keyboard.key_down[c.entry] = static_cast<std::uint8_t>(1 - c.value);
    key_hook(c.byte);
    EXPECT_EQ(keyboard.key_down[c.entry], c.value) << std::hex << int(c.byte);
    EXPECT_EQ(keyboard.tab_pressed, 0);
  }
  key_hook(0x0F);
  EXPECT_EQ(keyboard.tab_pressed, 1);
  key_hook(0x8F);
  EXPECT_EQ(keyboard.tab_pressed, 1);  // stays set until the mode ends
}

TEST_F(KeyboardTest, ExtendedKeysReachTheHandlerAsThePlainOnes) {
  type(0x0F09);
  read_key();
  pc::event_key_press(pc::SCAN_RIGHT, 0x4D00, true);
  pc::event_key_press(pc::SCAN_CTRL, 0, true);
  EXPECT_EQ(keyboard.key_down[pc::SCAN_RIGHT], 1);
  EXPECT_EQ(keyboard.key_down[pc::SCAN_CTRL], 1);
  pc::event_key_release(pc::SCAN_RIGHT, true);
  EXPECT_EQ(keyboard.key_down[pc::SCAN_RIGHT], 0);
}

TEST_F(KeyboardTest, LeavingPutsThePreviousHandlerBack) {
  pc::KeyboardHandler earlier = [](std::uint8_t) {};
  pc::set_keyboard_handler(earlier);
  toggle_key_pointer();
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_EQ(pc::keyboard_handler(), &key_hook);
  toggle_key_pointer();
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(pc::keyboard_handler(), earlier);
}

TEST_F(KeyboardTest, FlushKeysEmptiesTheBuffer) {
  for (int i = 0; i < 5; ++i) type(0x1E61);
  flush_keys();
  EXPECT_EQ(pc::machine.key_count, 0);
  EXPECT_EQ(key_ready(), 0);
}

// In the mode each poll moves the pointer key_step pixels for each held
// arrow; Ctrl and Alt are the buttons.
TEST_F(KeyboardTest, ArrowsCtrlAndAltPerPoll) {
  struct Case {
    std::vector<std::uint8_t> keys;
    int polls;
    int x, y, buttons;
  } cases[] = {
      {{pc::SCAN_RIGHT}, 1, 322, 200, 0},
      {{pc::SCAN_RIGHT}, 10, 340, 200, 0},
      {{pc::SCAN_LEFT}, 50, 220, 200, 0},
      {{pc::SCAN_UP}, 5, 320, 190, 0},
      {{pc::SCAN_DOWN}, 20, 320, 240, 0},
      {{pc::SCAN_UP, pc::SCAN_DOWN}, 20, 320, 200, 0},  // opposite keys cancel
      {{pc::SCAN_LEFT, pc::SCAN_RIGHT}, 20, 320, 200, 0},
      {{pc::SCAN_RIGHT, pc::SCAN_DOWN}, 5, 330, 210, 0},  // diagonal
      {{pc::SCAN_RIGHT}, 400, 639, 200, 0},               // held at the limits
      {{pc::SCAN_UP}, 400, 320, 0, 0},
      {{pc::SCAN_LEFT}, 400, 0, 200, 0},
      {{pc::SCAN_DOWN}, 400, 320, 399, 0},
      {{pc::SCAN_CTRL}, 1, 320, 200, 1},
      {{pc::SCAN_ALT}, 1, 320, 200, 2},
      {{pc::SCAN_CTRL, pc::SCAN_ALT}, 1, 320, 200, 3},
      {{pc::SCAN_CTRL, pc::SCAN_RIGHT}, 3, 326, 200, 1},  // a drag
  };
  for (const Case& c : cases) {
    SetUp();
    pointer.x = 320;
    pointer.y = 200;
    toggle_key_pointer();
    for (std::uint8_t k : c.keys) pc::event_key_press(k, 0);
    for (int i = 0; i < c.polls; ++i) mouse_call(MOUSE_POLL);
    EXPECT_EQ(pointer.x, c.x) << int(c.keys[0]) << " " << c.polls;
    EXPECT_EQ(pointer.y, c.y) << int(c.keys[0]) << " " << c.polls;
    EXPECT_EQ(pointer.buttons, c.buttons) << int(c.keys[0]);
    EXPECT_EQ(pointer.col, pointer.x / 8);
    EXPECT_EQ(pointer.row, pointer.y / 16);
    EXPECT_EQ(pointer.half_col, pointer.x / 4);
    EXPECT_EQ(pointer.half_row, pointer.y / 8);
  }
}

// A message box waits on key_ready alone; in keyboard pointer mode it must
// still let key events in, so that Tab ends the mode and a key then answers.
TEST_F(KeyboardTest, KeyReadyLetsKeyEventsInWhileTheModeIsOn) {
  std::unique_ptr<pc::HeadlessFrontEnd> fe =
      test::script_front_end("poll 50\npress Tab\npoll 5\nrelease Tab\npoll 5\nkey a\npoll 5\n");
  ASSERT_TRUE(fe);
  pc::set_front_end(fe.get());
  toggle_key_pointer();
  int turns = 0;
  while (key_ready() == 0 && turns < 1000) ++turns;
  pc::set_front_end(nullptr);
  EXPECT_LT(turns, 1000);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(read_key(), 0x1E61);
}

// Scripted: Tab switches the mode on, the main loop's polls move the pointer
// while Right is held, two steps each turn, and stop at the release.
TEST(KeyPointerPlay, RightHeldMovesThePointerAtEveryPoll) {
  ASSERT_EQ(test::play("poll 10\nto 320 200\npoll 10\nkey Tab\npoll 10\npress Right\npoll 60\n"
                       "release Right\npoll 30\n"),
            test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  // 61 queries with Right down: a turn of the main loop makes six queries and
  // two polls.
  EXPECT_GE(pointer.x, 320 + 2 * 19);
  EXPECT_LE(pointer.x, 320 + 2 * 22);
  EXPECT_EQ(pointer.x % 2, 0);
  EXPECT_EQ(pointer.y, 200);
  EXPECT_EQ(pointer.buttons, 0);
  // The drawn pointer followed.
  EXPECT_EQ(pointer.prev_x, pointer.x);
  EXPECT_EQ(test::screen_char(pointer.col, pointer.row), 204);
  EXPECT_EQ(test::screen_char(pointer.col + 1, pointer.row + 1), 207);
}

// Tab typed while a message box waits closes the box and switches the mode on.
TEST_F(KeyboardTest, TabClosesAMessageBoxAndSwitchesTheModeOn) {
  std::unique_ptr<pc::HeadlessFrontEnd> fe = test::script_front_end("poll 20\nkey Tab\npoll 5\n");
  ASSERT_TRUE(fe);
  pc::set_front_end(fe.get());
  for (int i = 0; i < 4000; i += 2) pc::machine.text[i] = 'o';
  message_box("Hello");
  pc::set_front_end(nullptr);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_EQ(test::screen_text(0, 12, 80), std::string(80, 'o'));  // row 12 put back
}

TEST(KeyPointerPlay, CtrlAndAltAreTheButtons) {
  struct Case {
    const char* keys;
    int buttons;
  } cases[] = {{"press Ctrl", 1}, {"press Alt", 2}, {"press Ctrl\npress Alt", 3}};
  for (const Case& c : cases) {
    // Row 23, column 79: no click does anything there.
    ASSERT_EQ(test::play(std::string("poll 10\nto 636 370\npoll 10\nkey Tab\npoll 10\n") +
                         c.keys + "\npoll 20\n"),
              test::Ended::script);
    EXPECT_EQ(pointer.buttons, c.buttons) << c.keys;
    EXPECT_EQ(pointer.x, 636);
  }
}

// Ctrl or Alt held when the mode ends and released outside it is not held
// when the mode starts again: no button is down.
TEST(KeyPointerPlay, KeyReleasedOutsideTheModeIsNotHeldWhenItStartsAgain) {
  for (const char* key : {"Ctrl", "Alt"}) {
    const std::string k = key;
    ASSERT_EQ(test::play("poll 10\nto 636 370\npoll 10\nkey Tab\npoll 10\npress " + k + "\npoll 20\n"
                         "press Tab\npoll 5\nrelease Tab\npoll 10\nrelease " + k + "\npoll 10\n"
                         "key Tab\npoll 20\n"),
              test::Ended::script);
    EXPECT_EQ(keyboard.key_pointer_mode, 1) << key;
    EXPECT_EQ(pointer.buttons, 0) << key;
  }
}

// Ctrl held with Down on the scroll bar is a left drag: the view follows.
TEST(KeyPointerPlay, CtrlWithArrowDragsTheScrollBar) {
  ASSERT_EQ(test::play("poll 10\nto 636 16\npoll 10\nkey Tab\npoll 10\npress Ctrl\npoll 10\n"
                       "press Down\npoll 300\nrelease Down\npoll 20\n"),
            test::Ended::script);
  EXPECT_EQ(pointer.buttons, 1);
  EXPECT_GT(pointer.y, 16 + 2 * 50);
  EXPECT_EQ(canvas.view_top, (pointer.y - 16) * 370 / 336);
}

TEST(KeyPointerPlay, TabPressAndReleaseEndTheModeAndEmptyTheBuffer) {
  // 'a' and 'b' are typed behind the Tab and still wait when the mode begins.
  ASSERT_EQ(test::play("poll 10\nkey Tab\nkey a\nkey b\npoll 10\npress Tab\npoll 10\n"
                       "release Tab\npoll 10\n"),
            test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(keyboard.tab_pressed, 0);
  EXPECT_EQ(pc::machine.key_count, 0);
  EXPECT_EQ(keyboard.key_held, 0);
  EXPECT_EQ(pc::keyboard_handler(), nullptr);
}

TEST(KeyPointerPlay, TabHeldDownWaitsForItsRelease) {
  ASSERT_EQ(test::play("poll 10\nkey Tab\nkey a\npoll 10\npress Tab\npoll 50\n"), test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_EQ(keyboard.tab_pressed, 1);
  EXPECT_EQ(pc::machine.key_count, 1);  // emptied only when the mode ends
}

// Tab held past the auto-repeat delay right after it switched the mode on:
// the repeated press reaches the handler and the mode ends at the release.
TEST(KeyPointerPlay, RepeatedTabEndsTheModeAgain) {
  ASSERT_EQ(test::play("poll 10\npress Tab\npoll 10\npress Tab\npoll 10\nrelease Tab\npoll 10\n"),
            test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(pc::keyboard_handler(), nullptr);
}

TEST(KeyPointerPlay, NormalModeAfterwardsTakesTheMouseAgain) {
  ASSERT_EQ(test::play("poll 10\nkey Tab\npoll 10\npress Right\npoll 9\nrelease Right\n"
                       "press Tab\npoll 5\nrelease Tab\npoll 10\nto 100 50\npoll 10\nmove 5 7\n"
                       "poll 10\n"),
            test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(pointer.x, 105);
  EXPECT_EQ(pointer.y, 57);
}

}  // namespace

namespace {

// Ctrl with an arrow in the edit area drags the left button's tool (Draw):
// a line of block pixels lands in the Canvas, and no pointer piece does.
TEST(KeyPointerPlay, CtrlWithArrowDrawsALine) {
  ASSERT_EQ(test::play("poll 10\nto 80 160\npoll 10\nkey Tab\npoll 10\npress Ctrl\npoll 10\n"
                       "press Right\npoll 60\nrelease Right\npoll 10\nrelease Ctrl\npoll 30\n"),
            test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_EQ(pointer.buttons, 0);
  int drawn = 0, pieces = 0;
  for (int r = 0; r < CANVAS_ROWS; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      const std::uint8_t* cell = canvas_cell(c, r);
      if (cell[0] >= 204 && cell[0] <= 207) ++pieces;
      if (cell[0] != 0x20) {
        ++drawn;
        EXPECT_EQ(r, 9) << c;
      }
    }
  EXPECT_EQ(pieces, 0);
  // From column 10 to the pointer's column, every cell holds a pixel.
  EXPECT_GT(pointer.col, 13);
  EXPECT_EQ(drawn, pointer.col - 10 + 1);
}

}  // namespace
