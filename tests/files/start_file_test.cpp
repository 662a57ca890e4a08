// zeb FILE: the picture is loaded at start, or a new one is named FILE.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/ansi_writer.h"
#include "files/files_fixture.h"

namespace {

class StartFile : public test::FilesTest {
 protected:
  // Runs zeb on a script with FILE as its argument (the folder is not
  // emptied, as test::play would do).
  int start_with(const std::string& file, const std::string& script = "poll 30\n") {
    return test::run({"--play", test::write_file(path("script.txt"), script), file});
  }
};

TEST_F(StartFile, LoadsTheFileAndTakesItsName) {
  test::write_file(path("pic.ans"), "\r\n\r\n\x1b[1;32mGreen\x1a" "ignored");
  ASSERT_EQ(start_with(path("pic.ans")), 0);
  EXPECT_EQ(std::string(canvas.file_name), path("pic.ans"));
  EXPECT_EQ(ch_at(0, 2), 'G');
  EXPECT_EQ(attr_at(0, 2), 0x0A);
  EXPECT_EQ(test::screen_text(0, 3, 5), "Green");
}

TEST_F(StartFile, MissingFileStartsAnEmptyPictureOfThatName) {
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  ASSERT_EQ(start_with("new.ans"), 0);
  EXPECT_EQ(std::string(canvas.file_name), "new.ans");
  EXPECT_EQ(test::screen_text(67, 0, 12), "     new.ans");
  for (int r = 0; r < CANVAS_ROWS; r += 11) EXPECT_EQ(ch_at(5, r), ' ');
  EXPECT_FALSE(::access("new.ans", F_OK) == 0);  // nothing is written until Save
  EXPECT_TRUE(write_ansi());
  EXPECT_EQ(bytes("new.ans"), "\x1b[0;1m\x1b[0m\x1a");
}

// The whole road: open FILE, type over its first letter, File > Save.
TEST_F(StartFile, EditedPictureIsSavedUnderItsName) {
  test::write_file(path("pic.ans"), "\x1b[1;33mabc\r\n");
  const std::string save = "to 52 8\npoll 30\nbuttons 1\npoll 40\nto 84 56\npoll 30\nbuttons 0\npoll 40\n";
  ASSERT_EQ(start_with(path("pic.ans"), "poll 30\ntype Z\npoll 30\n" + save + "poll 30\n"), 0);
  EXPECT_EQ(shown(bytes(path("pic.ans"))), shown("\x1b[0;1mZ\x1b[33mbc\r\n\x1b[0m\x1a"));
}

// The same with a SAUCE record after the picture, without a SUB before it:
// the record is not drawn, and Save writes it back after the SUB with the
// new picture's length.
TEST_F(StartFile, SavedPictureKeepsItsSauceRecord) {
  std::string record = "SAUCE00Title";
  record.resize(90, ' ');
  record += std::string("\x10\x00\x00\x00\x01\x01\x50\x00", 8);
  record.resize(128, '\0');
  test::write_file(path("pic.ans"), "\x1b[1;33mabc\r\n" + record);
  const std::string save = "to 52 8\npoll 30\nbuttons 1\npoll 40\nto 84 56\npoll 30\nbuttons 0\npoll 40\n";
  ASSERT_EQ(start_with(path("pic.ans"), "poll 30\ntype Z\npoll 30\n" + save + "poll 30\n"), 0);
  std::string saved_record = record;
  saved_record[90] = 20;  // ESC[0;1m Z ESC[33m bc CR LF ESC[0m
  EXPECT_EQ(shown(bytes(path("pic.ans"))), shown("\x1b[0;1mZ\x1b[33mbc\r\n\x1b[0m\x1a" + saved_record));
}

// A FILE that exists but cannot be read is not taken for a new picture in
// silence: Save would replace it.
TEST_F(StartFile, ExistingFileThatCannotBeReadIsReported) {
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  ASSERT_EQ(::mkdir("sub.ans", 0755), 0);
  ASSERT_EQ(start_with("sub.ans"), 0);
  const std::string msg = " Error, could not load sub.ans ";
  EXPECT_EQ(test::screen_text(40 - static_cast<int>(msg.size()) / 2, 12, static_cast<int>(msg.size())), msg);
  ASSERT_EQ(start_with("sub.ans", "poll 30\nkey Space\npoll 30\n"), 0);
  EXPECT_EQ(std::string(canvas.file_name), "sub.ans");
  EXPECT_EQ(test::screen_text(0, 12, 80), std::string(80, ' '));
}

// Host names are UTF-8 and the screen code page 437: the status line and the
// message show the name's characters, cut by characters, not bytes.
TEST_F(StartFile, Utf8NameShownInCodePage437) {
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  ASSERT_EQ(start_with("gr\u00fcn.ans"), 0);
  EXPECT_EQ(test::screen_text(67, 0, 12), "    gr\x81n.ans");
  ASSERT_EQ(start_with("\u00e0\u00e0\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc.ans"), 0);  // 14 characters, 24 bytes
  EXPECT_EQ(test::screen_text(67, 0, 12), "\x81\x81\x81\x81\x81\x81\x81\x81.ans");
  ASSERT_EQ(::mkdir("d\u00fcr.ans", 0755), 0);
  ASSERT_EQ(start_with("d\u00fcr.ans"), 0);
  const std::string msg = " Error, could not load d\x81r.ans ";
  EXPECT_EQ(test::screen_text(40 - static_cast<int>(msg.size()) / 2, 12, static_cast<int>(msg.size())), msg);
}

// The Canvas holds 400 rows: a file that draws below them is loaded cut, and
// the user is told, since a Save would write it without its end. Empty
// lines past the end lose nothing and pass in silence.
TEST_F(StartFile, FileLongerThanTheCanvasIsReported) {
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  std::string rows;
  for (int i = 0; i < 400; ++i) rows += "row " + std::to_string(i) + "\r\n";
  test::write_file("fits.ans", rows + "\r\n\r\n    \r\n");
  test::write_file("long.ans", rows + "\r\n\r\nlost\r\n");
  const std::string msg = " Warning, only the first 400 rows of long.ans were loaded ";
  const int col = 40 - static_cast<int>(msg.size()) / 2;
  ASSERT_EQ(start_with("long.ans", "poll 200\n"), 0);
  EXPECT_EQ(test::screen_text(col, 12, static_cast<int>(msg.size())), msg);
  EXPECT_EQ(ch_at(0, 399), 'r');
  ASSERT_EQ(start_with("fits.ans", "poll 200\n"), 0);
  EXPECT_EQ(test::screen_text(0, 12, 6), "row 11");
}

// So is a picture read from UTF-8, which a Save writes in code page 437.
TEST_F(StartFile, Utf8PictureIsReported) {
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  test::write_file("box.ans", "\xe2\x94\x8c\xe2\x94\x90\r\n");
  const std::string msg = " box.ans was UTF-8 text; it will be saved as CP437 ";
  const int col = 40 - static_cast<int>(msg.size()) / 2;
  ASSERT_EQ(start_with("box.ans", "poll 200\n"), 0);
  EXPECT_EQ(test::screen_text(col, 12, static_cast<int>(msg.size())), msg);
  EXPECT_EQ(ch_at(1, 0), 0xBF);
}

TEST_F(StartFile, TooLongANameIsRefused) {
  EXPECT_EQ(start_with(std::string(FILE_NAME_SIZE, 'n')), 2);
}

}  // namespace
