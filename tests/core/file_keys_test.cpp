// The file keys of text entry (Ctrl+S, Ctrl+O, Ctrl+Shift+S, F12) and the
// codes typed with Alt held on the keypad, which keep the control glyphs
// those keys typed before within reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/canvas.h"
#include "core/text_entry.h"
#include "pc/machine.h"
#include "support/run.h"
#include "ui/ui_script.h"

using uitest::key;

namespace {

std::uint8_t ch_at(int col, int row) { return canvas_cell(col, row)[0]; }

// Alt held while the digits go in on the keypad.
std::string alt_code(const std::string& digits) {
  std::string s = "poll 10\npress Alt\npoll 10\n";
  for (char d : digits) s += key(std::string("Pad") + d);
  return s + "release Alt\npoll 30\n";
}

constexpr const char* CTRL_S = "0x1F13";
constexpr const char* CTRL_O = "0x180F";
constexpr const char* F12 = "0x8600";

}  // namespace

TEST(FileKeys, AltAndKeypadDigitsTypeThatCode) {
  const struct {
    const char* digits;
    std::uint8_t code;
  } cases[] = {{"19", 0x13}, {"15", 0x0F}, {"3", 0x03}, {"065", 'A'}, {"255", 0xFF}, {"1", 0x01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    ASSERT_EQ(test::play("to 600 340\n" + alt_code(c.digits) + "type x\npoll 20\n"), test::Ended::script);
    EXPECT_EQ(ch_at(0, 0), c.code);
    EXPECT_EQ(ch_at(1, 0), 'x');
    EXPECT_EQ(text_entry.cursor_col, 2);
  }
}

// The main block's digits with Alt (Alt+1, Alt+9) type nothing and
// start no code; Alt alone types nothing.
TEST(FileKeys, OnlyTheKeypadMakesACode) {
  ASSERT_EQ(test::play("to 600 340\npoll 10\npress Alt\npoll 10\nkey 0x7800\nkey 0x8000\nrelease Alt\npoll 20\n" +
                       alt_code("") + "type x\npoll 20\n"),
            test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 'x');
  EXPECT_EQ(text_entry.cursor_col, 1);
}

TEST(FileKeys, OtherCtrlLettersStillTypeTheirCodes) {
  // Ctrl+C, Ctrl+V, Ctrl+N, Ctrl+Q
  ASSERT_EQ(test::play("to 600 340\n" + key("0x2E03") + key("0x2F16") + key("0x310E") + key("0x1011")),
            test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 0x03);
  EXPECT_EQ(ch_at(1, 0), 0x16);
  EXPECT_EQ(ch_at(2, 0), 0x0E);
  EXPECT_EQ(ch_at(3, 0), 0x11);
}

TEST(FileKeys, CtrlSSavesUnderThePicturesNameAndTypesNothing) {
  uitest::WorkDir wd;
  ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + key(CTRL_S), {wd / "pic.ans"}),
            test::Ended::script);
  EXPECT_EQ(test::read_text(wd / "pic.ans"), "\x1b[0;1mhi\r\n\x1b[0m\x1a");
  EXPECT_EQ(text_entry.cursor_col, 2);
}

// Ctrl+Shift+S and F12 open the Save As prompt; the name typed is saved.
TEST(FileKeys, CtrlShiftSAndF12AskForAName) {
  const struct {
    const char* what;
    std::string keys;
  } cases[] = {{"Ctrl+Shift+S", "press Shift\npoll 10\n" + key(CTRL_S) + "release Shift\npoll 10\n"},
               {"F12", key(F12)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WorkDir wd;
    ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + c.keys + "poll 40\n" + "type new.ans\npoll 100\n" +
                         key("Enter")),
              test::Ended::script);
    EXPECT_TRUE(std::filesystem::exists(wd / "new.ans"));
    EXPECT_EQ(ch_at(2, 0), 0x20) << "the key typed something";
  }
}

TEST(FileKeys, CtrlOOpensTheLoadPicker) {
  uitest::WorkDir wd;
  test::write_file(wd / "a.ans", "hello");
  // "." and ".." come first; a.ans is the third entry, at column 33.
  ASSERT_EQ(test::play("to 600 340\npoll 10\n" + key(CTRL_O) + "poll 40\n" + uitest::click(34, 4)),
            test::Ended::script);
  EXPECT_EQ(ch_at(0, 0), 'h');
  EXPECT_STREQ(canvas.file_name, "a.ans");
}
