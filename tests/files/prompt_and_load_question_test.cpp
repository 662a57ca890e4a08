// Commands that would lose work ask or can be left: the Save As prompt
// left with Esc or an empty name writes nothing, a save that fails keeps the
// picture's name, and Load over changes no file holds asks first.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "files/file_flows.h"
#include "files/rescue.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::key;
using namespace flows;

namespace {

const std::string kLoadQuestion = " Are you sure you wish to discard your unsaved changes? [YES]/N";

// Two rows as a binary dump: text, and cells that show nothing but are not
// plain blanks (a save would blank them), so that any rewrite shows.
std::string dump(char letter) {
  std::string b(2 * CANVAS_ROW_BYTES, '\0');
  for (int c = 0; c < 80; ++c) {
    b[c * 2] = c < 10 ? letter : 'k';
    b[c * 2 + 1] = c < 10 ? 0x1E : 0x00;  // black on black from column 10
    b[CANVAS_ROW_BYTES + c * 2] = ' ';
    b[CANVAS_ROW_BYTES + c * 2 + 1] = 0x0F;
  }
  return b;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

std::string canvas_bytes() { return std::string(reinterpret_cast<const char*>(canvas.canvas), CANVAS_BYTES); }

}  // namespace

// Esc, and Enter on an empty name, leave the prompt of all three saves:
// no file is written, the picture, its name and the status line stay, and
// no message comes.
TEST(SavePrompt, LeftWritesNothingAndKeepsTheName) {
  const std::string leave[] = {
      key("Esc"),
      "type half.ans\npoll 100\n" + key("Esc"),
      key("Enter"),
      "type ab\npoll 40\n" + key("Backspace") + key("Backspace") + key("Enter"),
      key("Left") + "type x\npoll 30\n" + key("Enter"),  // a key without a character ends the name at once
  };
  for (int item : {SAVE_AS, SAVE_ASCII, SAVE_BINARY})
    for (const std::string& keys : leave) {
      SCOPED_TRACE(std::to_string(item) + ": " + keys);
      uitest::WorkDir w;
      test::write_file(w / "in.bin", dump('A'));
      ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + at(40, 20)), test::Ended::script);
      const std::string loaded = canvas_bytes();
      ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(item) + keys + at(40, 20)), test::Ended::script);
      EXPECT_EQ(names_in(w.path()), std::vector<std::string>{"in.bin"});
      EXPECT_STREQ(canvas.file_name, "in.bin");
      EXPECT_EQ(test::screen_text(67, 0, 12), "      in.bin");
      EXPECT_EQ(canvas_bytes(), loaded);  // not even rewritten as a save would
      EXPECT_NE(test::screen_attr(10, 11), 0x6E);  // the prompt row is gone
      EXPECT_NE(test::screen_attr(10, 12), 0x6E);  // no message
      EXPECT_EQ(editor.quit_requested, 0);  // the Esc was the prompt's
    }
}

// A save that fails names the name typed, and the picture keeps the name it
// had; the status line shows that name again.
TEST(SavePrompt, FailedSaveKeepsThePicturesName) {
  struct Case {
    int item;
    std::string typed, name;  // the name typed, the name that failed
  } cases[] = {
      {SAVE_AS, "nodir/x.ans", "nodir/x.ans"}, {SAVE_AS, "sub.", "sub"},  // a directory of that name
      {SAVE_ASCII, "nodir/x.txt", "nodir/x.txt"}, {SAVE_BINARY, "sub.", "sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " " + c.typed);
    uitest::WorkDir w;
    std::filesystem::create_directory(w / "sub");
    test::write_file(w / "in.bin", dump('B'));
    ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(c.item) + typed(c.typed) + at(40, 20)),
              test::Ended::script);
    const std::string msg = " Error, could not save " + c.name + " ";
    EXPECT_EQ(message_shown(msg), msg);
    EXPECT_STREQ(canvas.file_name, "in.bin");
    // The name field, maybe with the mark of changes (the save rewrote the
    // picture's cells before it failed).
    std::string field = test::screen_text(66, 0, 13);
    field.erase(0, field.find_first_not_of(" *"));
    EXPECT_EQ(field, "in.bin");
    EXPECT_EQ(names_in(w.path()), (std::vector<std::string>{"in.bin", "sub"}));
  }
}

// After a failed Save As the next Save As works and names the picture.
TEST(SavePrompt, SaveAsAfterAFailureTakesTheNewName) {
  uitest::WorkDir w;
  test::write_file(w / "in.bin", dump('C'));
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(SAVE_AS) + typed("nodir/x.ans") +
                       key("x") + file_item(SAVE_AS) + typed("ok.ans") + at(40, 20)),
            test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "ok.ans");
  EXPECT_TRUE(std::filesystem::exists(w / "ok.ans"));
  EXPECT_FALSE(picture_unstored());
}

// Load and Load from Binary ask before they replace a picture that no file
// holds; no keeps it (the picker does not even open), yes goes on to the
// picker. A picture that a file holds is replaced without a question.
TEST(LoadQuestion, AskedOnlyOverChangesNoFileHolds) {
  struct Case {
    const char* what;
    std::string before;  // after a.* is loaded
    bool asked;
    std::string answer;
    char shown;  // the letter in cell (0, 0) at the end
  } cases[] = {
      {"unchanged", "", false, "", 'B'},
      {"typed into, no", "type Z\npoll 30\n", true, "n", 'Z'},
      {"typed into, Enter", "type Z\npoll 30\n", true, "Enter", 'Z'},
      {"typed into, yes", "type Z\npoll 30\n", true, "y", 'B'},
      {"typed into and saved", "type Z\npoll 30\n" + file_item(SAVE), false, "", 'B'},
  };
  for (int item : {LOAD, LOAD_BINARY})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(item) + ": " + c.what);
      uitest::WorkDir w;
      const std::string a = item == LOAD ? "a.ans" : "a.bin", b = item == LOAD ? "b.ans" : "b.bin";
      if (item == LOAD) {
        test::write_file(w / a, "\x1b[0;1;33;44mAAAA");
        test::write_file(w / b, "\x1b[0;1;33;44mBBBB");
      } else {
        test::write_file(w / a, dump('A'));
        test::write_file(w / b, dump('B'));
      }
      const std::string d = test::temp_dir();
      std::string script = file_item(item) + pick(a) + at(40, 20) + c.before + file_item(item) + uitest::snap(d + "/q");
      if (c.asked) script += key(c.answer);
      if (!c.asked || c.answer == "y") script += pick(b);
      ASSERT_EQ(test::play(script + at(40, 20)), test::Ended::script);
      uitest::Snap q(d + "/q");
      ASSERT_TRUE(q.ok());
      const std::string row11 = q.text(1, 11, static_cast<int>(kLoadQuestion.size()));
      if (c.asked)
        EXPECT_EQ(row11, kLoadQuestion);
      else
        EXPECT_NE(row11, kLoadQuestion);
      EXPECT_EQ(canvas_cell(0, 0)[0], c.shown);
      EXPECT_EQ(canvas.file_name, c.shown == 'B' ? b : a);
      EXPECT_EQ(names_in(w.path()), (std::vector<std::string>{a, b}));
    }
}
