// The help viewer: the file beside the program, scrolled by the pointer's
// height, the scroll bar, and how the viewer ends.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "support/run.h"
#include "viewers/harness.h"
#include "viewers/help.h"

namespace {

// A help file of n lines; line i starts with its number in three digits.
void write_help(const std::string& dir, int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    char num[4];
    std::snprintf(num, sizeof num, "%03d", i % 1000);
    for (int c = 0; c < 80; ++c) {
      bytes.push_back(c < 3 ? num[c] : ' ');
      bytes.push_back(c < 3 ? '\x1E' : '\x07');
    }
  }
  test::write_file(dir + "/zeb4doc.bin", bytes);
}

// The line number shown on screen row r of a text snap, or -1.
int line_on_row(const std::vector<std::uint8_t>& snap, int r) {
  std::string s;
  for (int c = 0; c < 3; ++c) s.push_back(static_cast<char>(snap[r * 160 + c * 2]));
  if (s.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(s);
}

// The row of the scroll bar's thumb in a text snap, or -1.
int thumb_row(const std::vector<std::uint8_t>& snap) {
  int found = -1;
  for (int r = 1; r <= 22; ++r)
    if (snap[r * 160 + 79 * 2] == 0xDB) found = found == -1 ? r : -2;
  return found;
}

struct Step {
  int y;         // pointer's pixel row
  int top;       // file line expected on screen row 1
  int thumb;     // row of the thumb
};

// Runs the viewer over a file of n lines, moving the pointer through steps
// and snapping after each, then clicks to end it.
std::vector<std::vector<std::uint8_t>> scroll_through(int n, const std::vector<Step>& steps) {
  std::string dir = test::temp_dir();
  write_help(dir, n);
  std::string script = "poll 30\n";
  for (std::size_t i = 0; i < steps.size(); ++i)
    script += "to 300 " + std::to_string(steps[i].y) + "\npoll 20\nsnap " + dir + "/s" +
              std::to_string(i) + "\n";
  script += "buttons 1\npoll 10\nbuttons 0\npoll 30\n";
  viewers_test::Hooks hooks;
  hooks.after_reset = [] { std::strcpy(help.share_dir, "/nonexistent"); };
  hooks.after_start = [] { help_command(); };
  EXPECT_EQ(viewers_test::run_script(script, hooks, dir + "/zeb"), test::Ended::script);
  std::vector<std::vector<std::uint8_t>> snaps;
  for (std::size_t i = 0; i < steps.size(); ++i) snaps.push_back(test::read_file(dir + "/s" + std::to_string(i)));
  return snaps;
}

}  // namespace

TEST(Help, ScrollsWithThePointer) {
  struct Case {
    int lines;
    std::vector<Step> steps;
  } cases[] = {
      // 366 lines: the top line is the pointer's pixel row minus 16.
      {366, {{16, 0, 1}, {116, 100, 7}, {360, 344, 22}, {399, 344, 22}, {17, 1, 1}}},
      // 100 lines: the bottom of the screen asks for 79, held to 78.
      {100, {{399, 78, 22}, {200, 38, 12}}},
  };
  for (const Case& c : cases) {
    auto snaps = scroll_through(c.lines, c.steps);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      ASSERT_EQ(snaps[i].size(), 4000u);
      for (int r = 1; r <= 22; ++r)
        EXPECT_EQ(line_on_row(snaps[i], r), s.top + r - 1) << c.lines << " lines, y " << s.y << ", row " << r;
      EXPECT_EQ(thumb_row(snaps[i]), s.thumb) << c.lines << " lines, y " << s.y;
      EXPECT_EQ(snaps[i][5 * 160 + 79 * 2 + 1], 0x5F);
      EXPECT_EQ(snaps[i][1 * 160 + 0 * 2 + 1], 0x1E) << "line attributes are shown as stored";
    }
  }
}

// Files of 30 lines or fewer never scroll; a short one shows what help_page
// held below its lines (zeros at first), and the editor's scroll bar stays.
TEST(Help, ShortFilesNeverScroll) {
  for (int n : {25, 10}) {
    auto snaps = scroll_through(n, {{16, 0, 1}, {399, 0, 1}, {0, 0, 1}});
    for (const auto& snap : snaps) {
      for (int r = 1; r <= 22; ++r) {
        if (r <= n) {
          EXPECT_EQ(line_on_row(snap, r), r - 1) << n << " lines, row " << r;
        } else {
          EXPECT_EQ(snap[r * 160 + 0], 0) << n << " lines, row " << r;
          EXPECT_EQ(snap[r * 160 + 1], 0);
        }
      }
    }
  }
}

// Keys typed while the viewer shows are its own, and do not reach the
// picture afterwards; a click ends the viewer and the editor's screen comes
// back whole.
TEST(Help, ClickEndsAndKeysAreNotReplayed) {
  std::string dir = test::temp_dir();
  write_help(dir, 366);
  viewers_test::Hooks hooks;
  hooks.after_reset = [] { std::strcpy(help.share_dir, "/nonexistent"); };
  bool key_waiting = false;
  hooks.after_start = [&] {
    help_command();
    key_waiting = keyboard.key_held == 1 || pc::machine.key_count > 0;
  };
  std::string script = "poll 30\nto 300 200\npoll 20\nkey q\npoll 20\nto 636 8\npoll 10\nbuttons 2\npoll 10\n"
                       "buttons 0\npoll 60\nto 300 200\npoll 20\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks, dir + "/zeb"), test::Ended::script);
  EXPECT_FALSE(key_waiting);
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(test::screen_char(0, r), 0x20) << "row " << r;
  EXPECT_EQ(test::screen_char(79, 1), 0xDB);  // the editor's own scroll bar again
  EXPECT_EQ(test::screen_text(67, 0, 12), "untitled.ans");
}

// The wheel scrolls 3 lines a step and PgDn, PgUp, Down and Up a page or a
// line from where the text stands, until the pointer moves again; Esc ends
// the viewer as a click does, and neither keys nor wheel turns move the
// picture's view afterwards.
TEST(Help, WheelAndPageKeysScroll) {
  std::string dir = test::temp_dir();
  write_help(dir, 366);
  std::string script = "poll 30\nto 300 116\npoll 20\n";  // line 100 at the top
  const char* steps[] = {"wheel 2", "key PgDn", "key Up", "wheel -1", "key PgUp", "key PgUp",
                         "key PgUp", "key PgUp", "key PgUp", "to 300 216"};
  for (std::size_t i = 0; i < std::size(steps); ++i)
    script += std::string(steps[i]) + "\npoll 20\nsnap " + dir + "/s" + std::to_string(i) + "\n";
  script += "wheel 5\nkey PgDn\npoll 10\nkey Esc\npoll 40\n";
  viewers_test::Hooks hooks;
  hooks.after_reset = [] { std::strcpy(help.share_dir, "/nonexistent"); };
  hooks.after_start = [] { help_command(); };
  ASSERT_EQ(viewers_test::run_script(script, hooks, dir + "/zeb"), test::Ended::script);
  const int tops[] = {106, 128, 127, 124, 102, 80, 58, 36, 14, 200};
  for (std::size_t i = 0; i < std::size(tops); ++i) {
    const std::vector<std::uint8_t> snap = test::read_file(dir + "/s" + std::to_string(i));
    ASSERT_EQ(snap.size(), 4000u);
    EXPECT_EQ(line_on_row(snap, 1), tops[i]) << steps[i];
    EXPECT_EQ(line_on_row(snap, 22), tops[i] + 21) << steps[i];
  }
  EXPECT_EQ(canvas.view_top, 0) << "nothing reached the picture";
  EXPECT_EQ(test::screen_char(79, 1), 0xDB);  // the editor's screen is back
}

// The help file built with the program is found beside it and documents the
// menus, the tools and this host's ways.
TEST(Help, BuiltFileIsFoundBesideTheProgram) {
  std::string path = std::string(ZEB_BINARY);
  std::string dir = path.substr(0, path.rfind('/'));
  auto file = test::read_file(dir + "/zeb4doc.bin");
  ASSERT_GT(file.size(), 160u * 30);
  ASSERT_EQ(file.size() % 160, 0u);
  std::string text;
  for (std::size_t i = 0; i < file.size(); i += 2) text.push_back(static_cast<char>(file[i]));
  for (const char* word :
       {"File", "New", "Load", "Save As", "Save to ASCII", "Save to Binary", "Load from Binary",
        "Shell to DOS", "Optimize ANSIs...", "Exit", "Edit", "Undo", "Cut", "Copy", "Paste",
        "Impose", "Button1", "Button2", "Draw", "Fill", "Line", "Box", "Attribute",
        "Cursor Position", "Select", "Shade Select", "VGA View", "Help", "Tab", "Ctrl", "Alt",
        "F1", "F10", "Esc", "Backspace", "Enter", "optansis.log", ".AN5", "zeb4doc.bin",
        "zeb-rescue-", "SHELL", "--console=window", "--console=terminal", "--play", "--help",
        "--version", "SIGTERM", "SIGHUP", "Ctrl+Z (1Ah)", "Ctrl+[ (1Bh)", "Shift+Tab", "[YES]",
        "KEYBOARD POINTER MODE", "In the window", "In a terminal", "kitty keyboard protocol",
        "Middle button", "Scroll bar", "Palette row", "Colour row", "FILE FORMATS", ".ANS", "Binary",
        "ASCII", "THE COMMAND LINE", "DIFFERS FROM DOS", "drive letters", "share/zeb",
        "Ctrl+\x1a", "Ctrl+\x1b", "80th column", "Save and lose the rest?", "ANSI music", "UTF-8"})
    EXPECT_NE(text.find(word), std::string::npos) << word;

  viewers_test::Hooks hooks;
  hooks.after_reset = [] { std::strcpy(help.share_dir, "/nonexistent"); };
  hooks.after_start = [] { help_command(); };
  std::string snap = test::temp_dir() + "/s";
  ASSERT_EQ(viewers_test::run_script("poll 30\nto 300 16\npoll 20\nsnap " + snap + "\nbuttons 1\npoll 20\n", hooks,
                                     path),
            test::Ended::script);
  auto s = test::read_file(snap);
  ASSERT_EQ(s.size(), 4000u);
  for (int r = 1; r <= 22; ++r)
    for (int c = 0; c < 20; ++c) {
      ASSERT_EQ(s[r * 160 + c * 2], file[(r - 1) * 160 + c * 2]) << c << "," << r;
      ASSERT_EQ(s[r * 160 + c * 2 + 1], file[(r - 1) * 160 + c * 2 + 1]) << c << "," << r;
    }
}

// Without a file beside the program the viewer reads the one in the share
// directory; a file beside the program is taken before it.
TEST(Help, ShareDirectoryWhenNoneBesideTheProgram) {
  static std::string share;
  const std::string dir = test::temp_dir();
  share = dir + "/share";
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(share);
  std::filesystem::create_directories(bin);
  write_help(share, 40);
  viewers_test::Hooks hooks;
  hooks.after_reset = [] { std::snprintf(help.share_dir, sizeof help.share_dir, "%s", share.c_str()); };
  hooks.after_start = [] { help_command(); };
  const std::string script = "poll 30\nto 300 16\npoll 20\nsnap " + dir + "/s\nbuttons 1\npoll 10\nbuttons 0\npoll 30\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks, bin + "/zeb"), test::Ended::script);
  auto snap = test::read_file(dir + "/s");
  ASSERT_EQ(snap.size(), 4000u);
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(line_on_row(snap, r), r - 1) << "row " << r;

  // Beside the program: a file whose lines are numbered from 500.
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    const std::string num = std::to_string(500 + i);
    for (int c = 0; c < 80; ++c) {
      bytes.push_back(c < 3 ? num[c] : ' ');
      bytes.push_back('\x07');
    }
  }
  test::write_file(bin + "/zeb4doc.bin", bytes);
  ASSERT_EQ(viewers_test::run_script(script, hooks, bin + "/zeb"), test::Ended::script);
  snap = test::read_file(dir + "/s");
  ASSERT_EQ(snap.size(), 4000u);
  EXPECT_EQ(line_on_row(snap, 1), 500);
}
