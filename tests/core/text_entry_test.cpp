// Typing into the picture: characters, wrap, Enter, Backspace, the cursor
// keys, F1-F10 and Esc, through scripted key presses.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/text_entry.h"
#include "pc/machine.h"
#include "core/state.h"
#include "support/run.h"
#include "tools/select.h"

namespace {

std::uint8_t ch_at(int col, int row) { return canvas_cell(col, row)[0]; }
std::uint8_t attr_at(int col, int row) { return canvas_cell(col, row)[1]; }

std::string keys(const std::string& list) {  // "Right Right A" -> key lines
  std::string s = "poll 10\n";
  std::size_t i = 0;
  while (i < list.size()) {
    std::size_t j = list.find(' ', i);
    if (j == std::string::npos) j = list.size();
    s += "key " + list.substr(i, j - i) + "\npoll 20\n";
    i = j + 1;
  }
  return s;
}

// A colour row press: foreground `fg` (left) or background (right).
std::string colour(int k, int button) {
  return "to " + std::to_string(k * 40 + 4) + " 392\npoll 10\nbuttons " + std::to_string(button) +
         "\npoll 20\nbuttons 0\npoll 20\nto 300 300\npoll 20\n";
}

TEST(TextEntry, TypesInTheCurrentAttribute) {
  ASSERT_EQ(test::play(colour(14, 1) + colour(1, 2) + "type AB\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 'A');
  EXPECT_EQ(attr_at(0, 0), 0x1E);
  EXPECT_EQ(ch_at(1, 0), 'B');
  EXPECT_EQ(attr_at(1, 0), 0x1E);
  EXPECT_EQ(test::screen_char(0, 1), 'A');
  EXPECT_EQ(text_entry.cursor_col, 2);
  EXPECT_EQ(text_entry.cursor_row, 0);
  EXPECT_EQ(pc::machine.cursor_col, 2);
  EXPECT_EQ(pc::machine.cursor_row, 1);
}

TEST(TextEntry, WrapsAtTheLastColumn) {
  std::string line;
  for (int i = 0; i < 79; ++i) line += "x ";
  ASSERT_EQ(test::play(keys(line + "y z")), test::Ended::script);
  EXPECT_EQ(ch_at(78, 0), 'x');
  EXPECT_EQ(ch_at(79, 0), 0x20);  // column 79 is never typed into
  EXPECT_EQ(ch_at(0, 1), 'y');
  EXPECT_EQ(ch_at(1, 1), 'z');
  EXPECT_EQ(text_entry.cursor_col, 2);
  EXPECT_EQ(text_entry.cursor_row, 1);
}

TEST(TextEntry, KeysMoveAndErase) {
  struct Case {
    const char* keys;
    int col, row;
  } cases[] = {
      {"Left Up", 0, 0},
      {"Right Right Down", 2, 1},
      {"A Enter", 0, 1},
      {"Backspace", 0, 0},
      {"A B C D E Backspace", 4, 0},
      {"Down Down Up", 0, 1},
      {"A 0x1C0D 0x0E08", 0, 1},  // Enter then Backspace at column 0
      {"Home PgUp 0x1000", 0, 0},  // character 0: nothing
  };
  for (const Case& c : cases) {
    ASSERT_EQ(test::play(keys(c.keys)), test::Ended::script);
    EXPECT_EQ(text_entry.cursor_col, c.col) << c.keys;
    EXPECT_EQ(text_entry.cursor_row, c.row) << c.keys;
  }
}

TEST(TextEntry, BackspaceWritesABlankInTheCurrentAttribute) {
  ASSERT_EQ(test::play(keys("a b c d e") + colour(2, 2) + keys("Backspace")), test::Ended::script);
  EXPECT_EQ(ch_at(3, 0), 'd');
  EXPECT_EQ(ch_at(4, 0), 0x20);
  EXPECT_EQ(attr_at(4, 0), 0x2F);
  EXPECT_EQ(text_entry.cursor_col, 4);
}

TEST(TextEntry, LastRowAndColumn) {
  std::string down;
  for (int i = 0; i < 25; ++i) down += "Down ";
  // On row 21 Enter and Down stay on row 21; a character at column 78 wraps
  // to column 0 of row 21 itself.
  ASSERT_EQ(test::play(keys(down + "Enter Down")), test::Ended::script);
  EXPECT_EQ(text_entry.cursor_row, 21);
  std::string right;
  for (int i = 0; i < 78; ++i) right += "Right ";
  ASSERT_EQ(test::play(keys(down + right + "Q")), test::Ended::script);
  EXPECT_EQ(ch_at(78, 21), 'Q');
  EXPECT_EQ(text_entry.cursor_col, 0);
  EXPECT_EQ(text_entry.cursor_row, 21);
  ASSERT_EQ(test::play(keys(right + "Right")), test::Ended::script);
  EXPECT_EQ(text_entry.cursor_col, 0);
  EXPECT_EQ(text_entry.cursor_row, 1);
}

TEST(TextEntry, FunctionKeysTypeBlocksAndShades) {
  ASSERT_EQ(test::play(keys("F1 F2 F3 F4 F5 F6 F7 F8 F9 F10")), test::Ended::script);
  const std::uint8_t want[10] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDF, 0xDC, 0xDD, 0xDE, 0xFE, 0xF9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ch_at(i, 0), want[i]) << "F" << i + 1;
  EXPECT_EQ(text_entry.cursor_col, 10);
}

TEST(TextEntry, ControlCodesAreTypedKeypadArrowsMove) {
  // Ctrl+H types 08h; the keypad's 4 (scan 4Bh, character '4') moves left.
  ASSERT_EQ(test::play(keys("0x2308 x 0x4B34 0x4B34 y")), test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 'y');
  EXPECT_EQ(ch_at(1, 0), 'x');
  ASSERT_EQ(test::play(keys("0x2308")), test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 0x08);
}

// Tab, the line ends, SUB and ESC would cut a saved .ANS file short or start
// a sequence when it is read back, so typing them (Ctrl+I, J, M, Z, [) does
// nothing; other control codes are typed.
TEST(TextEntry, CodesAnAnsFileCannotHoldAreNotTyped) {
  ASSERT_EQ(test::play(keys("0x1709 0x240A 0x320D 0x2C1A 0x1A1B 0x1E01 x")), test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 0x01);
  EXPECT_EQ(ch_at(1, 0), 'x');
  EXPECT_EQ(text_entry.cursor_col, 2);
  EXPECT_EQ(text_entry.cursor_row, 0);
}

TEST(TextEntry, EscAsksToQuitAndTypesNothing) {
  ASSERT_EQ(test::play(keys("Esc") + "poll 50\n"), test::Ended::script);
  EXPECT_EQ(editor.quit_requested, 1);
  EXPECT_EQ(ch_at(0, 0), 0x20);
  EXPECT_EQ(text_entry.cursor_col, 0);
}

TEST(TextEntry, TypingFollowsTheView) {
  // Scrolled to view_top 100, row 0 of the edit area is Canvas row 100.
  ASSERT_EQ(test::play("poll 10\nto 636 107\npoll 10\nbuttons 1\npoll 20\nbuttons 0\npoll 20\nto 300 300\npoll 20\n"
                       "type k\npoll 20\n"),
            test::Ended::script);
  EXPECT_EQ(canvas.view_top, 100);
  EXPECT_EQ(ch_at(0, 100), 'k');
  EXPECT_EQ(ch_at(0, 0), 0x20);
}

// A marked selection is removed by the repaint before the key is typed.
TEST(TextEntry, KeyRemovesAMarkedSelection) {
  core::reset_all_state();
  pc::reset();
  selection = {3, 2, 10, 5};
  pc::machine.text[2 * 160 + 3 * 2 + 1] = 0x70;  // the inverted marking
  pc::event_key_press(0x1E, 0x1E61);
  type_key();
  EXPECT_EQ(selection.sel_left, -1);
  EXPECT_EQ(selection.sel_bottom, -1);
  EXPECT_EQ(test::screen_attr(3, 2), 0x0F);
  EXPECT_EQ(ch_at(0, 0), 'a');
  EXPECT_EQ(canvas.write_through, 0);
}

}  // namespace
