// zeb FILE: the picture is loaded at start, or a new one is named FILE.
#include <gtest/gtest.h>
#include <unistd.h>

#include "files/ansi_writer.h"
#include "files/files_fixture.h"

namespace {

class StartFile : public test::FilesTest {
 protected:
  // Runs zeb on a short script with FILE as its argument (the folder is not
  // emptied, as test::play would do).
  int start_with(const std::string& file) {
    return test::run({"--play", test::write_file(path("script.txt"), "poll 30\n"), file});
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

TEST_F(StartFile, TooLongANameIsRefused) {
  EXPECT_EQ(start_with(std::string(FILE_NAME_SIZE, 'n')), 2);
}

}  // namespace
