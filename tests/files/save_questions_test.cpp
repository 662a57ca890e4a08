// The questions before changes are dropped or a file is replaced, the mark
// of unsaved changes, and where a name typed into a Save prompt lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "files/file_flows.h"
#include "files/rescue.h"
#include "support/run.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::key;
using namespace flows;

namespace {

constexpr int EXIT = 10;
const std::string kChanges = " Save changes to untitled.ans? [YES]/[NO]/[CANCEL]";

std::string asked(const std::string& snap) { return uitest::Snap(snap).text(1, 11, 60); }

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Exit, Esc and New over changes no file holds ask; Cancel (C, Esc, a press
// off the answers) stays with everything as it was.
TEST(SaveChanges, CancelStays) {
  const struct {
    const char* what;
    std::string ask, answer;
  } cases[] = {
      {"Exit, c", file_item(EXIT), key("c")},
      {"Esc, Esc", key("Esc"), key("Esc")},
      {"New, press off the answers", file_item(NEW), uitest::click(10, 11) + at(60, 20)},
      {"Exit, other keys first", file_item(EXIT), key("q") + key("Enter") + key("c")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WorkDir wd;
    const std::string d = test::temp_dir();
    ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + c.ask + at(60, 20) + uitest::snap(d + "/q") +
                         c.answer + "type !\npoll 20\n"),
              test::Ended::script);
    EXPECT_EQ(asked(d + "/q").substr(0, kChanges.size()), kChanges);
    EXPECT_EQ(editor.quit_requested, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(canvas_cell(0, 0)), 6), "h\x0fi\x0f!\x0f");
    EXPECT_TRUE(names_in(wd.path()).empty());
  }
}

// No: Exit leaves without saving and without a rescue file; New clears.
TEST(SaveChanges, NoGoesOnWithoutSaving) {
  uitest::WorkDir wd;
  ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + file_item(EXIT) + key("n")), test::Ended::quit);
  EXPECT_TRUE(names_in(wd.path()).empty());
  ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + file_item(NEW) + key("n") + "poll 20\n"),
            test::Ended::script);
  EXPECT_EQ(canvas_cell(0, 0)[0], 0x20);
  EXPECT_TRUE(names_in(wd.path()).empty());
}

// Yes on a picture without a name of its own asks for one (Save As), saves
// and goes on; leaving that prompt stays. Yes on a named picture saves it.
TEST(SaveChanges, YesSavesFirst) {
  {
    uitest::WorkDir wd;
    ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + key("Esc") + key("y") + typed("art")),
              test::Ended::quit);
    EXPECT_EQ(names_in(wd.path()), std::vector<std::string>{"art.ANS"});
    EXPECT_EQ(test::read_text(wd / "art.ANS"), "\x1b[0;1mhi\r\n\x1b[0m\x1a");
  }
  {
    uitest::WorkDir wd;
    ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + key("Esc") + key("y") + key("Esc") + "poll 20\n"),
              test::Ended::script);
    EXPECT_EQ(editor.quit_requested, 0);
    EXPECT_TRUE(names_in(wd.path()).empty());
  }
  {
    uitest::WorkDir wd;
    ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + file_item(NEW) + key("y") + "poll 20\n",
                         {wd / "named.ans"}),
              test::Ended::script);
    EXPECT_EQ(test::read_text(wd / "named.ans"), "\x1b[0;1mhi\r\n\x1b[0m\x1a");
    EXPECT_EQ(canvas_cell(0, 0)[0], 0x20);  // and New went on
  }
}

// A save that fails keeps the editor running with the picture.
TEST(SaveChanges, YesWithAFailedSaveStays) {
  uitest::WorkDir wd;
  ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + file_item(EXIT) + key("y") +
                           typed("nodir/x.ans") + key("x") + "poll 20\n"),
            test::Ended::script);
  EXPECT_EQ(editor.quit_requested, 0);
  EXPECT_EQ(canvas_cell(0, 0)[0], 'h');
}

// A picture that a file holds quits with the one question it always had.
TEST(SaveChanges, NotAskedWithoutChanges) {
  uitest::WorkDir wd;
  const std::string d = test::temp_dir();
  ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + key("0x1F13") + key("Esc") + uitest::snap(d + "/q") +
                       key("y")),
            test::Ended::quit);
  EXPECT_EQ(asked(d + "/q").substr(0, 43), " Are you sure you wish to quit ZEB? [YES]/N");
}

// The status line marks a picture with changes no file holds with "*"
// before its name; a save takes the mark away.
TEST(SaveChanges, StatusLineMarksChanges) {
  uitest::WorkDir wd;
  const std::string d = test::temp_dir();
  ASSERT_EQ(test::play("to 600 340\npoll 100\n" + uitest::snap(d + "/clean") + "type hi\npoll 20\n" +
                           uitest::snap(d + "/typed") + key("0x1F13") + uitest::snap(d + "/saved"),
                       {"pic.ans"}),
            test::Ended::script);
  EXPECT_EQ(uitest::Snap(d + "/clean").text(66, 0, 13), "      pic.ans");
  EXPECT_EQ(uitest::Snap(d + "/typed").text(66, 0, 13), "     *pic.ans");
  EXPECT_EQ(uitest::Snap(d + "/saved").text(66, 0, 13), "      pic.ans");
}

// Save As, Save to Binary and Save to ASCII over an existing file ask
// first: no keeps the file, yes replaces it.
TEST(ReplaceQuestion, AskedBeforeAFileIsReplaced) {
  const struct {
    int item;
    const char* name;
  } cases[] = {{SAVE_AS, "old.ans"}, {SAVE_BINARY, "old.bin"}, {SAVE_ASCII, "old.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool yes : {false, true}) {
      uitest::WorkDir wd;
      test::write_file(wd / c.name, "OLD");
      const std::string d = test::temp_dir();
      ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + file_item(c.item) + typed(c.name) +
                           uitest::snap(d + "/q") + key(yes ? "y" : "n") + "poll 20\n"),
                test::Ended::script);
      const std::string question = std::string(" ") + c.name + " exists. Replace it? [YES]/N";
      EXPECT_EQ(asked(d + "/q").substr(0, question.size()), question);
      EXPECT_EQ(test::read_text(wd / c.name) == "OLD", !yes);
    }
  }
}

// A bare name lands beside the current picture, wherever the picker went
// meanwhile, with the command's extension; a new picture's names land in
// the directory the editor started in.
TEST(TypedNames, LandBesideThePictureWithTheirExtension) {
  const struct {
    int item;
    const char* typed;
    const char* lands;
  } cases[] = {{SAVE_AS, "copy", "art/copy.ANS"},
               {SAVE_BINARY, "dump", "art/dump.BIN"},
               {SAVE_ASCII, "text", "art/text.TXT"},
               {SAVE_AS, "keep.ans", "art/keep.ans"},
               {SAVE_AS, "bare.", "art/bare"},
               {SAVE_AS, "../other/x", "other/x.ANS"}};  // from the picture's directory too
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    uitest::WorkDir wd;
    std::filesystem::create_directory(wd / "art");
    std::filesystem::create_directory(wd / "other");
    test::write_file(wd / "art/pic.ans", "hi");
    // The picker goes into other/ and is left with Cancel: the current
    // directory is other/ now, the picture still art/pic.ans.
    ASSERT_EQ(test::play(file_item(LOAD) + pick("other") + uitest::click(40, 21) + file_item(c.item) +
                             typed(c.typed) + "poll 20\n",
                         {"art/pic.ans"}),
              test::Ended::script);
    EXPECT_TRUE(std::filesystem::exists(wd / c.lands)) << c.lands;
  }
}

TEST(TypedNames, NewPictureNamesLandInTheStartDirectory) {
  uitest::WorkDir wd;
  std::filesystem::create_directory(wd / "other");
  ASSERT_EQ(test::play(file_item(LOAD) + pick("other") + uitest::click(40, 21) + "type hi\npoll 20\n" +
                       file_item(SAVE_AS) + typed("new") + "poll 20\n"),
            test::Ended::script);
  EXPECT_TRUE(std::filesystem::exists(wd / "new.ANS"));
  EXPECT_FALSE(picture_unstored());
  // Saved, the picture has a name of its own: Exit asks nothing more.
}
