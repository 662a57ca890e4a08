// SAUCE records: found at the end of a file with or without a SUB before
// them, kept with the picture through Load and written back by Save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ice_colours.h"
#include "core/main_loop.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/binary_formats.h"
#include "files/files_fixture.h"
#include "files/sauce.h"

namespace {

using test::FilesTest;

// A record of 128 bytes: the id, a title, FileSize 0x04030201, the comment
// count, the flags; the rest blanks where text goes, zeros elsewhere.
std::string record(int comments, std::uint8_t flags = 0x00, const std::string& title = "Title") {
  std::string r = "SAUCE00" + title;
  r.resize(90, ' ');                      // title, author, group, date
  r += std::string("\x01\x02\x03\x04", 4);  // FileSize
  r += std::string("\x01\x01\x50\x00\x19\x00\x00\x00\x00\x00", 10);  // types, TInfo1-4
  r.push_back(static_cast<char>(comments));
  r.push_back(static_cast<char>(flags));
  r += "IBM VGA";
  r.resize(128, '\0');
  return r;
}

std::string comment_block(const std::string& first, const std::string& second) {
  std::string a = first, b = second;
  a.resize(64, ' ');
  b.resize(64, ' ');
  return "COMNT" + a + b;
}

std::size_t split(const std::string& data, Sauce& s) {
  return sauce_split(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), s);
}

TEST(SauceSplit, FindsTheRecordAndItsComments) {
  struct Case {
    const char* what;
    std::string data;
    std::size_t before;
    bool present;
    int comments;
  } cases[] = {
      {"no record", "abc\x1a", 4, false, 0},
      {"empty file", "", 0, false, 0},
      {"shorter than a record", "SAUCE00", 7, false, 0},
      {"record after SUB", "abc\x1a" + record(0), 3, true, 0},
      {"record without SUB", "abc" + record(0), 3, true, 0},
      {"record alone", record(0), 0, true, 0},
      {"SUB alone before the record", "\x1a" + record(0), 0, true, 0},
      {"only the last SUB goes", "ab\x1a\x1a" + record(0), 3, true, 0},
      {"comments after SUB", "abc\x1a" + comment_block("one", "two") + record(2), 3, true, 2},
      {"comments without SUB", "abc" + comment_block("one", "two") + record(2), 3, true, 2},
      {"counted comments missing: the record alone", "abc\x1a" + record(2), 4 - 1, true, 0},
      {"comment id wrong: the block is picture data",
       "x\x1a" "COMNX" + std::string(128, 'c') + record(2), 2 + 5 + 128, true, 0},
      {"record not at the very end", "abc\x1a" + record(0) + "z", 4 + 129, false, 0},
      {"other version", "abc\x1a" "SAUCE01" + record(0).substr(7), 4 + 128, false, 0},
      {"ends in SUB: a picture's text", "SAUCE00" + std::string(120, 'x') + "\x1a", 128, false, 0},
  };
  for (const Case& c : cases) {
    Sauce s;
    std::memset(&s, 0xEE, sizeof s);
    EXPECT_EQ(split(c.data, s), c.before) << c.what;
    EXPECT_EQ(s.present, c.present) << c.what;
    EXPECT_EQ(s.comment_lines, c.comments) << c.what;
    if (c.present) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(s.record), 128), c.data.substr(c.data.size() - 128)) << c.what;
    }
  }
}

TEST(SauceSplit, CommentsAreKeptWithoutTheirId) {
  Sauce s;
  split("a" + comment_block("first line", "second") + record(2), s);
  ASSERT_EQ(s.comment_lines, 2);
  std::string got(reinterpret_cast<char*>(s.comments), 128);
  EXPECT_EQ(got.substr(0, 12), "first line  ");
  EXPECT_EQ(got.substr(64, 8), "second  ");
}

TEST(SauceBytes, BlockAndRecordWithTheFileSize) {
  Sauce s;
  split("abc\x1a" + comment_block("one", "two") + record(2), s);
  std::string out;
  for (std::uint8_t b : sauce_bytes(s, 0x00012345)) out.push_back(static_cast<char>(b));
  EXPECT_EQ(out, comment_block("one", "two") + record(2).replace(90, 4, std::string("\x45\x23\x01\x00", 4)));

  s.present = false;
  EXPECT_TRUE(sauce_bytes(s, 10).empty());
}

TEST(SauceBytes, CommentCountFollowsTheLinesHeld) {
  Sauce s;
  split("abc\x1a" + record(2), s);  // the record counts two lines that are not there
  std::vector<std::uint8_t> out = sauce_bytes(s, 0);
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(out[104], 0);
}

TEST(SauceIce, FlagBitZero) {
  Sauce s;
  split(record(0, 0x12), s);
  EXPECT_FALSE(sauce_ice(s));
  sauce_set_ice(s, true);
  EXPECT_TRUE(sauce_ice(s));
  EXPECT_EQ(s.record[105], 0x13);
  sauce_set_ice(s, false);
  EXPECT_EQ(s.record[105], 0x12);
  split(record(0, 0x01), s);
  EXPECT_TRUE(sauce_ice(s));

  Sauce none{};
  sauce_set_ice(none, true);
  EXPECT_FALSE(none.present);
  EXPECT_FALSE(sauce_ice(none));
  sauce_make(none);
  EXPECT_TRUE(none.present);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(none.record), 7), "SAUCE00");
  EXPECT_EQ(none.record[94], 1);  // character
  EXPECT_EQ(none.record[95], 1);  // ANSi
  EXPECT_EQ(none.record[96], 80);
  EXPECT_FALSE(sauce_ice(none));
}

class SauceFiles : public FilesTest {};

// The picture "A" in light grey, the colour a load starts in: ESC[0;1m
// ESC[0m A CR LF, 13 bytes, then SUB.
const std::string kPictureA = "\x1b[0;1m\x1b[0mA\r\n\x1a";

TEST_F(SauceFiles, LoadAndSaveKeepTheRecord) {
  struct Case {
    const char* what;
    std::string file;
    std::string saved;
  } cases[] = {
      {"no record: none written", "A\r\n\x1a", kPictureA},
      {"record after SUB", "A\r\n\x1a" + record(0), kPictureA + record(0).replace(90, 4, std::string("\x0d\0\0\0", 4))},
      {"record without SUB is not drawn", "A\r\n" + record(0),
       kPictureA + record(0).replace(90, 4, std::string("\x0d\0\0\0", 4))},
      {"comments too", "A\r\n" + comment_block("c1", "c2") + record(2, 0x01),
       kPictureA + comment_block("c1", "c2") + record(2, 0x01).replace(90, 4, std::string("\x0d\0\0\0", 4))},
      {"a record that says SUB-less data ends early", "A" + record(0, 0, "\x1b[2J"),
       kPictureA + record(0, 0, "\x1b[2J").replace(90, 4, std::string("\x0d\0\0\0", 4))},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.file)) << c.what;
    EXPECT_EQ(ch_at(0, 0), 'A') << c.what;
    EXPECT_EQ(ch_at(0, 1), ' ') << c.what;  // nothing of the record drawn
    EXPECT_EQ(ch_at(1, 0), ' ') << c.what;
    EXPECT_EQ(shown(save()), shown(c.saved)) << c.what;
  }
}

// A picture whose text holds SAUCE00 just where a record would start, saved
// without a record, reads back whole.
TEST_F(SauceFiles, PictureTextLikeARecordReadsBack) {
  // ESC[0;1m, then row 0 from SAUCE00 on, row 1, ESC[0m and SUB: 128 bytes.
  std::string row = "SAUCE00" + std::string(72, 'y');
  ASSERT_TRUE(load("\x1b[1m" + row.substr(0, 79) + "\r\n" + std::string(40, 'z') + "\r\n"));
  const std::string saved = save();
  ASSERT_EQ(saved.size(), 6 + 128u);
  ASSERT_EQ(saved.substr(6, 7), "SAUCE00");
  ASSERT_TRUE(load(saved));
  EXPECT_FALSE(picture_sauce.present);
  EXPECT_EQ(ch_at(78, 0), 'y');
  EXPECT_EQ(ch_at(39, 1), 'z');
}

// A record with the iCE flag in a file whose ESC[?33l turns the mode off:
// the saved record keeps its flag, and the saved file starts with ESC[?33l,
// so that it loads as it was seen.
TEST_F(SauceFiles, IceFlagFollowsTheModeOnSave) {
  ASSERT_TRUE(load("\x1b[5m \x1b[?33l" + record(0, 0x13)));
  ASSERT_FALSE(ice_colours_on());
  std::string want = record(0, 0x13).replace(90, 4, std::string("\x10\0\0\0", 4));
  const std::string off = save();
  EXPECT_EQ(shown(off), shown("\x1b[?33l\x1b[0;1m\x1b[0m\x1a" + want));
  ASSERT_TRUE(load(off));
  EXPECT_FALSE(ice_colours_on());
  ASSERT_TRUE(load("\x1b[5m \x1b[?33h" + record(0, 0x12)));
  ASSERT_TRUE(ice_colours_on());
  const std::string saved = save();
  EXPECT_EQ(saved[saved.size() - 128 + 105], '\x13');
}

TEST_F(SauceFiles, NewLoadFromBinaryAndAPlainLoadDropTheRecord) {
  ASSERT_TRUE(load("A" + record(0)));
  ASSERT_TRUE(picture_sauce.present);
  reset_picture();  // File > New
  EXPECT_FALSE(picture_sauce.present);
  EXPECT_EQ(save(), "\x1b[0;1m\x1b[0m\x1a");

  ASSERT_TRUE(load("A" + record(0)));
  test::write_file(path("dump.bin"), std::string(CANVAS_ROW_BYTES, ' '));
  set_file_name(path("dump.bin").c_str());
  ASSERT_TRUE(load_binary());
  EXPECT_FALSE(picture_sauce.present);

  ASSERT_TRUE(load("A" + record(0)));
  ASSERT_TRUE(load("A"));
  EXPECT_FALSE(picture_sauce.present);
}

TEST_F(SauceFiles, AFailedLoadKeepsTheRecord) {
  ASSERT_TRUE(load("A" + record(0)));
  set_file_name(path("missing.ans").c_str());
  EXPECT_FALSE(read_ansi());
  EXPECT_TRUE(picture_sauce.present);
}

}  // namespace
