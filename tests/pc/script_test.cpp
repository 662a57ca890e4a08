// The script format of scripted runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/headless/script.h"
#include "pc/machine.h"
#include "support/run.h"

using pc::script::Command;
using pc::script::Op;

namespace {

// A key word holds the scan code in its high byte and the character in its low byte: Esc is scan
// 0x01 with character 0x1B, so 0x011B. Keys without a character, such as Up, have 0 in the low
// byte, and Ctrl, Alt and Shift alone have no word at all. A name written in hex is the word
// itself, and its high byte gives the scan code: 0x2308 gives 0x23.
TEST(Script, KeyNames) {
  struct Case {
    const char* name;
    std::uint8_t scan;
    std::uint16_t word;
  } cases[] = {
      {"Esc", 0x01, 0x011B}, {"Enter", 0x1C, 0x1C0D}, {"Backspace", 0x0E, 0x0E08},
      {"Tab", 0x0F, 0x0F09}, {"Space", 0x39, 0x3920}, {"Up", 0x48, 0x4800},
      {"Down", 0x50, 0x5000}, {"Left", 0x4B, 0x4B00}, {"Right", 0x4D, 0x4D00},
      {"Home", 0x47, 0x4700}, {"End", 0x4F, 0x4F00}, {"PgUp", 0x49, 0x4900},
      {"PgDn", 0x51, 0x5100}, {"Ins", 0x52, 0x5200}, {"Del", 0x53, 0x5300},
      {"F1", 0x3B, 0x3B00}, {"F10", 0x44, 0x4400}, {"Ctrl", 0x1D, 0}, {"Alt", 0x38, 0},
      {"Shift", 0x2A, 0}, {"a", 0x1E, 0x1E61}, {"A", 0x1E, 0x1E41}, {"1", 0x02, 0x0231},
      {"!", 0x02, 0x0221}, {"*", 0x09, 0x092A}, {"+", 0x0D, 0x0D2B}, {"/", 0x35, 0x352F},
      {"~", 0x29, 0x297E}, {"0x2308", 0x23, 0x2308},
  };
  for (const Case& c : cases) {
    // Cleared for each name, so that a result left from the row before can't pass for this one.
    std::uint8_t scan = 0;
    std::uint16_t word = 0;
    ASSERT_TRUE(pc::script::parse_key(c.name, scan, word)) << c.name;
    EXPECT_EQ(scan, c.scan) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
  }
}

// The lines of text as a run reads them, one at a time; a type line's text
// goes to typed.
bool parse_lines(const std::string& text, std::vector<Command>& out, std::string& error,
                 std::string& typed) {
  int line_no = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    // A last line without a newline runs to the end of the text; at then becomes size + 1, which
    // ends the loop.
    if (nl == std::string::npos) nl = text.size();
    if (!pc::script::parse_line(text.substr(at, nl - at), ++line_no, out, error, typed)) return false;
    at = nl + 1;
  }
  return true;
}

TEST(Script, ParsesEveryCommand) {
  std::vector<Command> cmds;
  std::string err, typed;
  ASSERT_TRUE(parse_lines("# c\n\npress Ctrl\nrelease Ctrl\nkey 0x011B\ntype a b\n"
                          "move -3 0x10\nto 639 399\nbuttons 3\npoll 0x20\nsnap out 1.bin\n"
                          "font \t f.bin \n",
                          cmds, err, typed))
      << err;
  // Twelve lines give nine commands: the comment, the blank line and the type line add none.
  ASSERT_EQ(cmds.size(), 9u);
  EXPECT_EQ(cmds[0].op, Op::Press);
  EXPECT_EQ(cmds[2].op, Op::Key);
  EXPECT_EQ(typed, "a b");  // typed key by key as it runs
  EXPECT_EQ(cmds[3].a, -3);
  EXPECT_EQ(cmds[3].b, 16);
  EXPECT_EQ(cmds[5].a, 3);
  EXPECT_EQ(cmds[6].a, 32);
  // Only the blanks around a path are dropped; the one inside it belongs to the name.
  EXPECT_EQ(cmds[7].path, "out 1.bin");
  EXPECT_EQ(cmds[8].path, "f.bin");
}

// A type line presses its characters' keys one after another: a, space, b.
TEST(Script, TypeGivesEachCharactersKey) {
  std::unique_ptr<pc::HeadlessFrontEnd> fe = test::script_front_end("type a b\npoll 1\n");
  ASSERT_TRUE(fe);
  core::reset_all_state();
  pc::reset();
  pc::set_front_end(fe.get());
  // This one peek plays the script far enough to queue all three words.
  pc::bios_key_peek();
  pc::set_front_end(nullptr);
  EXPECT_EQ(test::take_key_words(), (std::vector<std::uint16_t>{0x1E61, 0x3920, 0x3062}));
}

TEST(Script, MalformedLinesAreRefused) {
  const char* bad[] = {"jump 1", "press", "press Foo", "move 1", "move a b", "poll -1",
                       "buttons", "snap", "key 0x12", "to 1 2 3", "type"};
  for (const char* line : bad) {
    std::vector<Command> cmds;
    std::string err, typed;
    EXPECT_FALSE(parse_lines(std::string("poll 1\n") + line + "\n", cmds, err, typed)) << line;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  }
}

TEST(Script, MalformedScriptStopsBeforeRunningWithStatusTwo) {
  EXPECT_EQ(test::play("poll 1\nwiggle\n"), test::Ended::refused);
}

}  // namespace
