// The binary dump and the ASCII text: what they write and what the dump
// loads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/binary_formats.h"
#include "files/files_fixture.h"

namespace {

class BinaryFormats : public test::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
  }

  // Saves under name, as Save to Binary / ASCII does with the name typed
  // into its prompt, while the picture's own name is current (name itself
  // when none is given).
  bool save(bool (*saver)(const char*), const std::string& name, const std::string& current = "") {
    set_file_name(current.empty() ? name.c_str() : current.c_str());
    return saver(name.c_str());
  }
};

TEST_F(BinaryFormats, DumpOfTenRowsLoadsBack) {
  cell(0, 0, 'a', 0x1E);
  cell(79, 4, 'z', 0x4A);   // column 79 is part of every row
  cell(78, 9, 'q', 0x07);   // lowest visible cell
  cell(5, 12, 'n', 0x00);   // invisible: not written
  ASSERT_TRUE(save(save_binary_to, "pic.bin"));
  std::vector<std::uint8_t> dump = test::read_file(path("pic.bin"));
  ASSERT_EQ(dump.size(), 1600u);
  EXPECT_EQ(dump[0], 'a');
  EXPECT_EQ(dump[1], 0x1E);
  EXPECT_EQ(dump[4 * 160 + 158], 'z');
  EXPECT_EQ(dump[4 * 160 + 159], 0x4A);
  EXPECT_EQ(std::string(canvas.file_name), "pic.bin");

  core::reset_all_state();
  cell(3, 30, 'x', 0x1F);
  canvas.view_top = 42;
  set_file_name("pic.bin");
  ASSERT_TRUE(load_binary());
  EXPECT_EQ(ch_at(0, 0), 'a');
  EXPECT_EQ(attr_at(79, 4), 0x4A);
  EXPECT_EQ(ch_at(78, 9), 'q');
  EXPECT_EQ(ch_at(3, 30), ' ');  // cleared
  EXPECT_EQ(attr_at(3, 30), 0x0F);
  EXPECT_EQ(canvas.view_top, 42);  // the view stays
}

TEST_F(BinaryFormats, LoadTakesWholeRowsAndNoMoreThanTheCanvas) {
  struct Case {
    std::size_t size;
    int rows;
  } cases[] = {{0, 0}, {159, 0}, {170, 1}, {160 * 400, 400}, {160 * 450 + 7, 400}};
  for (const Case& c : cases) {
    SetUp();
    std::string data(c.size, '\0');
    for (std::size_t i = 0; i < c.size; i += 2) {
      data[i] = 'k';
      data[i + 1] = 0x00;  // black on black: loaded as it is, not blanked
    }
    test::write_file(path("d.bin"), data);
    set_file_name("d.bin");
    ASSERT_TRUE(load_binary());
    for (int r = 0; r < CANVAS_ROWS; r += 7) {
      bool loaded = r < c.rows;
      EXPECT_EQ(ch_at(11, r), loaded ? 'k' : ' ') << c.size << " row " << r;
      EXPECT_EQ(attr_at(11, r), loaded ? 0x00 : 0x0F) << c.size << " row " << r;
    }
  }
}

TEST_F(BinaryFormats, LoadOfAFileThatCannotBeOpenedChangesNothing) {
  cell(2, 2, 'k', 0x1E);
  set_file_name("nothing.bin");
  EXPECT_FALSE(load_binary());
  set_file_name(".");
  EXPECT_FALSE(load_binary());
  EXPECT_EQ(ch_at(2, 2), 'k');
}

TEST_F(BinaryFormats, EmptyPictureGivesEmptyFiles) {
  ASSERT_TRUE(save(save_binary_to, "e.bin"));
  EXPECT_EQ(test::read_file(path("e.bin")).size(), 0u);
  ASSERT_TRUE(save(save_ascii_to, "e.txt"));
  EXPECT_EQ(test::read_file(path("e.txt")).size(), 0u);
}

TEST_F(BinaryFormats, AsciiRowsEndAtTheirLastVisibleCell) {
  text(0, 0, "Hello", 0x0E);
  cell(7, 0, ' ', 0x0F);          // trailing blank on black: not written
  text(2, 2, "a", 0x0F);
  cell(3, 2, ' ', 0x40);          // coloured blank at the row's end: a space
  cell(0, 3, 0xB0, 0x19);         // bytes above 0x7F as they are
  cell(1, 3, 0x00, 0x1F);         // a NUL on blue is visible and written raw
  ASSERT_TRUE(save(save_ascii_to, "pic.txt"));
  EXPECT_EQ(bytes(path("pic.txt")), std::string("Hello\r\n \r\n  a \r\n\xb0\0\r\n", 20));
  EXPECT_EQ(std::string(canvas.file_name), "pic.txt");
}

// Column 80 belongs to the picture: the ASCII line runs up to it, and a
// row that shows something there alone is a row of the dump.
TEST_F(BinaryFormats, ColumnEightyIsWritten) {
  cell(0, 0, 'a', 0x0F);
  cell(79, 0, 'z', 0x0F);
  cell(79, 2, 'y', 0x0F);
  ASSERT_TRUE(save(save_ascii_to, "pic.txt"));
  EXPECT_EQ(bytes(path("pic.txt")), "a" + std::string(78, ' ') + "z\r\n \r\n" + std::string(79, ' ') + "y\r\n");
  ASSERT_TRUE(save(save_binary_to, "pic.bin"));
  const std::vector<std::uint8_t> dump = test::read_file(path("pic.bin"));
  ASSERT_EQ(dump.size(), 3u * 160);
  EXPECT_EQ(dump[2 * 160 + 158], 'y');
}

TEST_F(BinaryFormats, AsciiUnderANewNameShowsTheCanvasAsTheAnsiSaveLeftIt) {
  cell(0, 0, 'a', 0x4E);
  cell(1, 0, 0xDB, 0x04);  // a full block in the previous background: the save makes it a space
  cell(2, 0, 'b', 0x4E);
  ASSERT_TRUE(save(save_ascii_to, "new.txt", "old.ans"));
  EXPECT_EQ(std::string(canvas.file_name), "old.ans");
  EXPECT_EQ(bytes(path("new.txt")), "a b\r\n");
  EXPECT_EQ(ch_at(1, 0), ' ');
  EXPECT_EQ(attr_at(1, 0), 0x4E);
  EXPECT_FALSE(std::filesystem::exists(path("old.ans")));
}

}  // namespace
