// Keyboard input and keyboard pointer mode: key words, Tab, the held-keys
// table and the pointer driven by arrows, Ctrl and Alt.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"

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

// Scripted runs: Tab switches the mode on; in the mode each poll moves the
// pointer key_step pixels for each held arrow; Ctrl and Alt are the buttons.
// The query that carries out a press already sees the key down, so n polls
// after it give n + 1 steps. Buttons are tried on row 23, column 79, where
// no click does anything.
TEST(KeyPointerPlay, ArrowsCtrlAndAlt) {
  struct Case {
    const char* keys;
    int polls;
    int x0, y0, x, y, buttons;
  } cases[] = {
      {"Right", 0, 320, 200, 322, 200, 0},
      {"Right", 9, 320, 200, 340, 200, 0},
      {"Left", 49, 320, 200, 220, 200, 0},
      {"Up", 4, 320, 200, 320, 190, 0},
      {"Down", 19, 320, 200, 320, 240, 0},
      {"Up Down", 20, 320, 200, 320, 200, 0},  // opposite keys cancel
      {"Left Right", 20, 320, 200, 320, 200, 0},
      {"Right Down", 4, 320, 200, 330, 210, 0},  // diagonal
      {"Right", 400, 320, 200, 639, 200, 0},     // held at the limits
      {"Up", 400, 320, 200, 320, 0, 0},
      {"Left", 400, 320, 200, 0, 200, 0},
      {"Down", 400, 320, 200, 320, 399, 0},
      {"Ctrl", 5, 636, 370, 636, 370, 1},
      {"Alt", 5, 636, 370, 636, 370, 2},
      {"Ctrl Alt", 5, 636, 370, 636, 370, 3},
  };
  for (const Case& c : cases) {
    std::string presses;
    std::string keys = c.keys;
    for (std::size_t p = 0; p < keys.size();) {
      std::size_t e = keys.find(' ', p);
      if (e == std::string::npos) e = keys.size();
      presses += "press " + keys.substr(p, e - p) + "\n";
      p = e + 1;
    }
    std::string script = "poll 10\nto " + std::to_string(c.x0) + " " + std::to_string(c.y0) +
                         "\npoll 10\nkey Tab\npoll 10\n" + presses + "poll " +
                         std::to_string(c.polls) + "\n";
    ASSERT_EQ(test::play(script), 0) << c.keys;
    EXPECT_EQ(keyboard.key_pointer_mode, 1) << c.keys;
    EXPECT_EQ(pointer.x, c.x) << c.keys << " " << c.polls;
    EXPECT_EQ(pointer.y, c.y) << c.keys << " " << c.polls;
    EXPECT_EQ(pointer.buttons, c.buttons) << c.keys;
    EXPECT_EQ(pointer.col, pointer.x / 8);
    EXPECT_EQ(pointer.row, pointer.y / 16);
    EXPECT_EQ(pointer.half_col, pointer.x / 4);
    EXPECT_EQ(pointer.half_row, pointer.y / 8);
  }
}

// Ctrl held with Down on the scroll bar is a left drag: the view follows.
TEST(KeyPointerPlay, CtrlWithArrowDragsTheScrollBar) {
  ASSERT_EQ(test::play("poll 10\nto 636 16\npoll 10\nkey Tab\npoll 10\npress Ctrl\npoll 10\n"
                       "press Down\npoll 99\nrelease Down\npoll 20\n"),
            0);
  EXPECT_EQ(pointer.buttons, 1);
  EXPECT_EQ(pointer.y, 16 + 2 * 100);
  EXPECT_EQ(canvas.view_top, 200 * 370 / 336);
}

TEST(KeyPointerPlay, TabPressAndReleaseEndTheModeAndEmptyTheBuffer) {
  // 'a' and 'b' are typed behind the Tab and still wait when the mode begins.
  ASSERT_EQ(test::play("poll 10\nkey Tab\nkey a\nkey b\npoll 10\npress Tab\npoll 10\n"
                       "release Tab\npoll 10\n"),
            0);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(keyboard.tab_pressed, 0);
  EXPECT_EQ(pc::machine.key_count, 0);
  EXPECT_EQ(keyboard.key_held, 0);
  EXPECT_EQ(pc::keyboard_handler(), nullptr);
}

TEST(KeyPointerPlay, TabHeldDownWaitsForItsRelease) {
  ASSERT_EQ(test::play("poll 10\nkey Tab\nkey a\npoll 10\npress Tab\npoll 50\n"), 0);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_EQ(keyboard.tab_pressed, 1);
  EXPECT_EQ(pc::machine.key_count, 1);  // emptied only when the mode ends
}

// Tab held past the auto-repeat delay right after it switched the mode on:
// the repeated press reaches the handler and the mode ends at the release.
TEST(KeyPointerPlay, RepeatedTabEndsTheModeAgain) {
  ASSERT_EQ(test::play("poll 10\npress Tab\npoll 10\npress Tab\npoll 10\nrelease Tab\npoll 10\n"),
            0);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(pc::keyboard_handler(), nullptr);
}

TEST(KeyPointerPlay, NormalModeAfterwardsTakesTheMouseAgain) {
  ASSERT_EQ(test::play("poll 10\nkey Tab\npoll 10\npress Right\npoll 9\nrelease Right\n"
                       "press Tab\npoll 5\nrelease Tab\npoll 10\nmove 5 7\npoll 10\n"),
            0);
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
  EXPECT_EQ(pointer.x, 25);
  EXPECT_EQ(pointer.y, 7);
}

}  // namespace
