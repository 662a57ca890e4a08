// File > Picture info...: the SAUCE fields set in the dialog come back from
// the saved file; a record is made only when a field is filled in; a loaded
// record's fields are shown and kept.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "files/rescue.h"
#include "files/sauce.h"
#include "support/run.h"
#include "ui/ui_script.h"

using uitest::key;

namespace {

constexpr int INFO_ITEM = 11;  // the File menu's last item
std::string open_info() { return "poll 10\n" + uitest::choose(6, 10, INFO_ITEM) + "poll 40\n"; }
std::string typed(const std::string& text) { return "type " + text + "\npoll 100\n"; }
std::string down() { return key("Down") + "poll 30\n"; }

Sauce saved_sauce(const std::string& path) {
  const std::vector<std::uint8_t> b = test::read_file(path);
  Sauce s{};
  sauce_split(b.data(), b.size(), s);
  return s;
}

std::string field(const Sauce& s, std::size_t at, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(s.record + at), size);
}

std::string padded(const std::string& text, std::size_t size) { return text + std::string(size - text.size(), ' '); }

}  // namespace

TEST(PictureInfo, FieldsSetComeBackFromTheSavedFile) {
  uitest::WorkDir wd;
  // Title, Author, Group, then the second comment line; é is 82h, typed
  // with Alt and the keypad.
  const std::string alt_130 = "press Alt\npoll 10\n" + key("Pad1") + key("Pad3") + key("Pad0") + "release Alt\npoll 30\n";
  ASSERT_EQ(test::play("to 600 340\npoll 10\ntype hi\npoll 20\n" + open_info() + typed("My Art") + alt_130 + down() +
                       typed("Someone") + down() + typed("Grp") + down() + down() + typed("second line") + key("Enter") +
                       key("0x1F13"),
                       {"pic.ans"}),
            test::Ended::script);
  const Sauce s = saved_sauce(wd / "pic.ans");
  ASSERT_TRUE(s.present);
  EXPECT_EQ(field(s, SAUCE_TITLE_AT, SAUCE_TITLE_SIZE), padded("My Art\x82", SAUCE_TITLE_SIZE));
  EXPECT_EQ(field(s, SAUCE_AUTHOR_AT, SAUCE_AUTHOR_SIZE), padded("Someone", SAUCE_AUTHOR_SIZE));
  EXPECT_EQ(field(s, SAUCE_GROUP_AT, SAUCE_GROUP_SIZE), padded("Grp", SAUCE_GROUP_SIZE));
  ASSERT_EQ(s.comment_lines, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.comments), 128),
            padded("", SAUCE_COMMENT_SIZE) + padded("second line", SAUCE_COMMENT_SIZE));
  // A date of digits, and the picture's one line.
  for (std::size_t i = 0; i < SAUCE_DATE_SIZE; ++i) EXPECT_TRUE(std::isdigit(s.record[SAUCE_DATE_AT + i])) << i;
  EXPECT_EQ(s.record[SAUCE_TINFO2_AT], 1);
  EXPECT_EQ(test::read_file(wd / "pic.ans").size(), 15u + 5 + 128 + 128);  // picture, COMNT, lines, record
}

// Nothing filled in, or Esc: no record is made and nothing counts as changed.
TEST(PictureInfo, NoRecordWithoutText) {
  const struct {
    const char* what;
    std::string keys;
  } cases[] = {{"Enter on empty fields", key("Enter")},
               {"Esc after typing", typed("gone") + key("Esc")},
               {"Cancel button", typed("gone") + uitest::click(48, 21)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WorkDir wd;
    ASSERT_EQ(test::play("to 600 340\npoll 10\n" + open_info() + c.keys + "poll 20\n"), test::Ended::script);
    EXPECT_FALSE(picture_sauce.present);
    EXPECT_FALSE(picture_unstored());
  }
}

// A loaded record's fields show in the dialog; a change to one keeps the
// others and the record's own bytes, and counts as a change to save.
TEST(PictureInfo, ShowsAndKeepsALoadedRecord) {
  uitest::WorkDir wd;
  Sauce s{};
  sauce_make(s);
  std::memcpy(s.record + SAUCE_TITLE_AT, "Old title", 9);
  std::memcpy(s.record + SAUCE_AUTHOR_AT, "Artist", 6);
  std::memcpy(s.record + SAUCE_DATE_AT, "19960704", 8);
  s.record[SAUCE_TINFO2_AT] = 3;
  const std::vector<std::uint8_t> tail = sauce_bytes(s, 4);
  test::write_file(wd / "old.ans", "abc\x1a" + std::string(tail.begin(), tail.end()));
  const std::string d = test::temp_dir();
  ASSERT_EQ(test::play("to 600 340\npoll 100\n" + open_info() + uitest::snap(d + "/shown") + down() + key("Backspace") +
                           typed("s!") + key("Enter"),
                       {"old.ans"}),
            test::Ended::script);
  const uitest::Snap shown(d + "/shown");
  EXPECT_EQ(shown.text(10, 3, 9), "Old title");
  EXPECT_EQ(shown.text(10, 4, 6), "Artist");
  EXPECT_EQ(shown.text(1, 7, 19), "Date:    1996-07-04");
  EXPECT_EQ(shown.text(1, 8, 40), "Size:    4 bytes, 80 columns, 3 lines   ");
  EXPECT_EQ(field(picture_sauce, SAUCE_AUTHOR_AT, SAUCE_AUTHOR_SIZE), padded("Artiss!", SAUCE_AUTHOR_SIZE));
  EXPECT_EQ(field(picture_sauce, SAUCE_TITLE_AT, SAUCE_TITLE_SIZE), padded("Old title", SAUCE_TITLE_SIZE));
  EXPECT_EQ(field(picture_sauce, SAUCE_DATE_AT, SAUCE_DATE_SIZE), "19960704");
  EXPECT_TRUE(picture_unstored());
}
