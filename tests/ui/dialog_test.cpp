// The quit confirmation, the message box and the Save As prompt.
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::choose;
using uitest::click;
using uitest::key;
using uitest::Snap;

namespace {

const char kQuit[] = " Are you sure you wish to quit ZEB? [YES]/N";

// Exit from the "[■]" title; the quit question then waits.
std::string ask_quit() { return "poll 20\n" + choose(2, 2, 0); }

// File > Save As, then the keys given.
std::string save_as(const std::string& keys) { return "poll 20\n" + choose(6, 10, 4) + keys; }

// File > Save As, left in keyboard pointer mode: the menu is held open with
// the mouse on "Save As" when Tab switches the mode on, and with no Ctrl
// held that counts as the release.
std::string from_key_pointer_mode() {
  return "poll 20\n" + uitest::press(6, 0) + at(10, 4) + key("Tab") + "poll 40\n";
}

}  // namespace

// " Are you sure you wish to quit ZEB?" is 35 characters: "[YES]" stands in
// columns 37-41.
TEST(Confirm, AnswerTable) {
  struct Case {
    std::string answer;
    bool yes;
  } cases[] = {
      {click(37, 11), true},     {click(41, 11), true},     {click(39, 5, 2), true},
      {click(36, 11), false},    {click(42, 11), false},    {click(37, 11, 3), true},
      {click(10, 20, 2), false}, {key("y"), true},          {key("Y"), true},
      {key("Enter"), false},     {key("n"), false},         {key("Esc"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(test::play(ask_quit() + c.answer + at(60, 20) + "poll 40\n"),
              c.yes ? test::Ended::quit : test::Ended::script);
    EXPECT_EQ(editor.quit_requested, c.yes ? 1 : 0);
  }
}

TEST(Confirm, QuestionRowAndRepaint) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play(ask_quit() + at(60, 20) + uitest::snap(d + "/q") + key("n") + uitest::snap(d + "/a")),
            test::Ended::script);
  Snap q(d + "/q"), a(d + "/a");
  ASSERT_TRUE(q.ok() && a.ok());
  EXPECT_EQ(q.text(0, 11, 46), std::string(" ") + kQuit + "  ");
  for (int c = 0; c < 80; ++c) EXPECT_EQ(q.attr(c, 11), 0x6E) << c;
  for (int c = 0; c < 79; ++c) {
    EXPECT_EQ(a.ch(c, 11), 0x20) << c;
    EXPECT_EQ(a.attr(c, 11), 0x0F) << c;
  }
}

// A key typed while the answering button is held is left for the main loop:
// here Esc, which asks to quit again.
TEST(Confirm, KeyTypedWhileButtonHeldStaysWaiting) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play(ask_quit() + uitest::press(10, 20) + key("Esc") + uitest::release() + at(60, 20) +
                       "poll 60\n" + uitest::snap(d + "/q")),
            test::Ended::script);
  Snap q(d + "/q");
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q.text(1, 11, static_cast<int>(std::strlen(kQuit))), kQuit);
  EXPECT_EQ(editor.quit_requested, 1);  // asked again, not yet answered
}

// A failed save shows its message on row 12, centred; a key closes it and
// the row comes back.
TEST(MessageBox, CentredUntilKeyThenRestored) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  const std::string text = " Error, could not save nodir/a.ans ";  // 35 characters
  ASSERT_EQ(test::play(save_as("type nodir/a.ans\npoll 30\n" + key("Enter")) + uitest::snap(d + "/m") +
                       key("x") + at(60, 20) + uitest::snap(d + "/a")),
            test::Ended::script);
  Snap m(d + "/m"), a(d + "/a");
  ASSERT_TRUE(m.ok() && a.ok());
  EXPECT_EQ(m.text(23, 12, 35), text);
  EXPECT_EQ(m.ch(22, 12), 0x20);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(m.attr(c, 12), 0x6E) << c;
  for (int c = 0; c < 79; ++c) EXPECT_EQ(a.attr(c, 12), 0x0F) << c;
  EXPECT_STREQ(canvas.file_name, "untitled.ans");  // a failed save keeps the old name
}

TEST(MessageBox, TabClosesItAndEntersKeyboardPointerMode) {
  uitest::WorkDir w;
  ASSERT_EQ(test::play(save_as("type nodir/a\npoll 30\n" + key("Enter") + key("Tab") + "poll 40\n")), test::Ended::script);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
  EXPECT_NE(test::screen_attr(0, 12), 0x6E);
}

TEST(SaveAsPrompt, EditingTable) {
  struct Case {
    std::string keys;
    std::string name;
  } cases[] = {
      // A name without an extension gets .ANS.
      {"type AB\npoll 20\n" + key("Backspace") + key("C"), "AC.ANS"},
      // Enter on an empty name leaves the prompt: the name stays.
      {key("Backspace") + key("Backspace"), "untitled.ans"},
      {"", "untitled.ans"},
      {"type AB\npoll 20\n" + key("Left") + key("C"), "AB.ANS"},  // a key without a character ends it
      {"type pic.ans\npoll 20\n", "pic.ans"},
      {"type " + std::string(72, 'q') + "\npoll 200\n", std::string(70, 'q') + ".ANS"},
      {"type " + std::string(70, 'q') + "\npoll 200\n" + key("Backspace") + key("z"), std::string(69, 'q') + "z.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    uitest::WorkDir w;
    ASSERT_EQ(test::play(save_as(c.keys + key("Enter"))), test::Ended::script);
    EXPECT_EQ(std::string(canvas.file_name), c.name);
  }
}

// While typing, row 11 shows the prompt and the name with the cursor after it.
TEST(SaveAsPrompt, RowAndCursor) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play(save_as("type pic\npoll 20\n" + uitest::snap(d + "/p") + "poll 5\n")), test::Ended::script);
  Snap p(d + "/p");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.text(0, 11, 14), "Save As: pic  ");
  for (int c = 0; c < 80; ++c) EXPECT_EQ(p.attr(c, 11), 0x6E) << c;
  EXPECT_EQ(pc::machine.cursor_col, 12);
  EXPECT_EQ(pc::machine.cursor_row, 11);
  EXPECT_STREQ(canvas.file_name, "untitled.ans");  // not yet changed
}

// Tab in the prompt is stored as a key without a character and must not
// leave the prompt waiting for keys that can no longer come.
TEST(SaveAsPrompt, TabDoesNotStopTyping) {
  uitest::WorkDir w;
  ASSERT_EQ(test::play(save_as("type AB\npoll 20\n" + key("Tab") + key("C") + key("Enter"))), test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "AB.ANS");
  EXPECT_EQ(keyboard.key_pointer_mode, 0);
}

TEST(SaveAsPrompt, LongNameShowsItsEndOnStatusLine) {
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "longdir");
  ASSERT_EQ(test::play(save_as("type longdir/abcdefghijklmnopqrstuvwxyz.ans\npoll 60\n" + key("Enter"))), test::Ended::script);
  EXPECT_EQ(test::screen_text(67, 0, 12), "stuvwxyz.ans");
}

// Opened from keyboard pointer mode (Ctrl as the button), the prompt still
// takes the typed name, and the mode is back on afterwards.
TEST(SaveAsPrompt, WorksFromKeyboardPointerMode) {
  uitest::WorkDir w;
  ASSERT_EQ(test::play(from_key_pointer_mode() + "type kp.ans\npoll 40\n" + key("Enter") + "poll 20\n"),
            test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "kp.ans");
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
}

// In keyboard pointer mode the message box closes on a key as well, though
// no key reaches the keyboard buffer.
TEST(MessageBox, KeyClosesItInKeyboardPointerMode) {
  uitest::WorkDir w;
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play(from_key_pointer_mode() + "type nodir/x\npoll 40\n" + key("Enter") + "poll 20\n" +
                       uitest::snap(d + "/m") + "press x\npoll 20\nrelease x\npoll 40\n" + uitest::snap(d + "/a")),
            test::Ended::script);
  Snap m(d + "/m"), a(d + "/a");
  ASSERT_TRUE(m.ok() && a.ok());
  EXPECT_EQ(m.attr(10, 12), 0x6E);
  EXPECT_EQ(a.attr(10, 12), 0x0F);
  EXPECT_EQ(keyboard.key_pointer_mode, 1);
}

// Esc asks the same question; no keeps the editor running, and the screen
// row of the question is repainted.
TEST(Confirm, EscAsksToQuit) {
  std::string d = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\n" + at(60, 20) + key("Esc") + uitest::snap(d + "/q") + key("n") + "poll 40\n" +
                       uitest::snap(d + "/a")),
            test::Ended::script);
  Snap q(d + "/q"), a(d + "/a");
  ASSERT_TRUE(q.ok() && a.ok());
  EXPECT_EQ(q.text(1, 11, static_cast<int>(std::strlen(kQuit))), kQuit);
  EXPECT_EQ(a.ch(1, 11), 0x20);
  EXPECT_EQ(editor.quit_requested, 0);
}

// A name too long for the row is cut at the front: the message fills the
// row exactly, its closing blank in column 79.
TEST(MessageBox, LongNameCutToFitTheRow) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  const std::string name = "nodir/" + std::string(57, 'q') + "end.ans";  // 70 characters
  ASSERT_EQ(test::play(save_as("type " + name + "\npoll 200\n" + key("Enter")) + uitest::snap(d + "/m") + key("x")),
            test::Ended::script);
  Snap m(d + "/m");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m.text(0, 12, 27), " Error, could not save ...q");
  EXPECT_EQ(m.text(71, 12, 9), "qend.ans ");
}
