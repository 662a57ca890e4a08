// Pictures in UTF-8, as terminal editors of today save them: read as UTF-8
// when all of the picture is, each character as its code page 437 code.
#include <gtest/gtest.h>

#include <string>

#include "files/ansi_reader.h"
#include "files/files_fixture.h"

namespace {

// Loads byte strings and checks two results side by side: which decoding the reader chose, left in
// ansi_reader.read_as_utf8, and which codes then stand in the canvas cells. The choice holds for
// the whole picture, so one malformed byte turns its good characters back into single bytes too. A
// table tries the choice case by case; the later tests cover line ends, colours, a second load and
// a save that is loaded again. Each load replaces the results of the one before, so checks come
// right after their load.
class Utf8Load : public test::FilesTest {
 protected:
  // Takes the codes of the first n cells and leaves the colours out; the cast lets codes above 7F
  // compare equal to the bytes of a string literal.
  static std::string row_text(int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(ch_at(i, row)));
    return s;
  }
};

// A SAUCE record naming the font `font` (empty: none).
std::string record(const std::string& font) {
  std::string r = "SAUCE00";
  r.resize(90, ' ');
  // The explicit length keeps the zero bytes, at which a plain literal would end. These 16 bytes
  // fill offsets 90 to 105, so the font name starts at 106.
  r += std::string("\x05\0\0\0\x01\x01\x50\0\x19\0\0\0\0\0\0\0", 16);  // size, types, TInfo1-4, comments, flags
  r += font;
  r.resize(128, '\0');
  return r;
}

TEST_F(Utf8Load, CharactersBecomeTheirCodes) {
  struct Case {
    const char* what;
    std::string data;
    bool utf8;
    // Cells past the data are expected as spaces, and longer data shows only its first four cells:
    // C0 80 E2 96 88 read as bytes gives C0 80 E2 96.
    std::string row0;  // columns 0-3
  } cases[] = {
      {"a block", "\xe2\x96\x88" "A", true, "\xdb" "A  "},
      {"the shades", "\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93", true, "\xb0\xb1\xb2 "},
      {"two bytes", "\xc3\xa9t\xc3\xa9", true, "\x82t\x82 "},
      {"no code for it", "\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x96\x81", true, "??? "},
      {"a look-alike is no code", "\xce\xb2", true, "?   "},
      {"glyphs of control codes", "\xe2\x98\xba\xe2\x99\xab\xe2\x96\xb2\xe2\x86\x91", true, "\x01\x0e\x1e\x18"},
      {"but not of those a file cannot hold", "\xe2\x86\x90\xe2\x86\x92\xe2\x99\xaa\xe2\x97\x8b", true, "????"},
      {"nor the fifth", "\xe2\x97\x99", true, "?   "},
      {"the house and a no-break space", "\xe2\x8c\x82\x1b[44m\xc2\xa0x", true, "\x7f\xffx "},
      {"a byte order mark is dropped", "\xef\xbb\xbf\xe2\x96\x88", true, "\xdb   "},
      {"only at the start", "a\xef\xbb\xbf", true, "a?  "},
      {"SUB ends the picture", "a\xe2\x96\x88\x1a\xff\xfe", true, "a\xdb  "},
      {"sequences as ever", "\x1b[1;31m\xe2\x96\x88\x1b[2C\xe2\x96\x84", true, "\xdb  \xdc"},
      {"a character ends a sequence and goes with it", "\x1b[3\xe2\x96\x88x", true, "x   "},
      {"and an OSC string", "\x1b]0;t\xe2\x96\x88x", true, "x   "},
      {"a character ends a tune", "\x1b[MCD\xe2\x96\x88", true, "CD\xdb "},
      {"a tune is skipped", "\x1b[MCD\x0e\xe2\x96\x88", true, "\xdb   "},
      // Not UTF-8: read byte by byte as code page 437.
      {"code page 437", "\xdb\xdb" "A", false, "\xdb\xdb" "A "},
      {"ASCII only", "abc", false, "abc "},
      {"one byte that is no UTF-8", "\xe2\x96\x88\xdb", false, "\xe2\x96\x88\xdb"},
      {"an overlong form", "\xc0\x80\xe2\x96\x88", false, "\xc0\x80\xe2\x96"},
      {"an overlong three-byte form", "\xe0\x80\x80", false, "\xe0\x80\x80 "},
      {"a surrogate", "\xed\xa0\x80", false, "\xed\xa0\x80 "},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false, "\xf4\x90\x80\x80"},
      {"cut short at the end", "a\xe2\x96", false, "a\xe2\x96 "},
      {"cut short by SUB", "a\xe2\x96\x1a", false, "a\xe2\x96 "},
      {"a file of this program's own", "\x1b[0;1m\xc3\xa9\x1a", false, "\xc3\xa9  "},
      {"and with iCE colours off", "\x1b[?33l\x1b[0;1m\xc3\xa9\x1a", false, "\xc3\xa9  "},
      {"the same start without SUB", "\x1b[0;1m\xc3\xa9", true, "\x82   "},
      {"a record without a font", "\xe2\x96\x88\x1a" + record(""), true, "\xdb   "},
      {"a record naming a font", "\xe2\x96\x88\x1a" + record("IBM VGA"), false, "\xe2\x96\x88 "},
  };
  for (const Case& c : cases) {
    // gtest calls this once per test, not once per row of the table.
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    EXPECT_EQ(ansi_reader.read_as_utf8, c.utf8) << c.what;
    EXPECT_EQ(row_text(0, 4), c.row0) << c.what;
    // Must be 0 even where a character cut a sequence short.
    EXPECT_EQ(ansi_reader.esc_len, 0) << c.what;
  }
}

TEST_F(Utf8Load, LinesColoursAndTheNextLoad) {
  ASSERT_TRUE(load("\x1b[0;34;47m\xe2\x96\x84\xe2\x96\x80\r\n\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n\xe2\x95\x9a"));
  EXPECT_EQ(row_text(0, 2), "\xdc\xdf");
  // Blue (1) on light grey (7): 7 * 16 + 1 = 0x71.
  EXPECT_EQ(attr_at(1, 0), 0x71);
  EXPECT_EQ(row_text(1, 3), "\xda\xc4\xbf");
  // The LF before this character has no CR, yet it starts in column 0.
  EXPECT_EQ(row_text(2, 1), "\xc8");
  // Each load looks again.
  ASSERT_TRUE(load("\xc3\xa9"));
  // The lone FF spoils the é before it, so C3 gets a cell of its own.
  ASSERT_TRUE(load("\xc3\xa9\xff"));
  EXPECT_FALSE(ansi_reader.read_as_utf8);
  EXPECT_EQ(ch_at(0, 0), 0xC3);
}

// A picture read from UTF-8 is saved in code page 437, and reads back so.
TEST_F(Utf8Load, SavedAsCodePage437) {
  ASSERT_TRUE(load("\x1b[1;33m\xe2\x96\x88\xc3\xa9\r\n"));
  const std::string saved = save();
  EXPECT_NE(saved.find("\xdb\x82"), std::string::npos) << shown(saved);
  ASSERT_TRUE(load(saved));
  // DB 82 is itself a well-formed two-byte UTF-8 sequence, so the bytes alone would not settle
  // this; the opening ESC[0;1m and the closing SUB mark the file as the program's own.
  EXPECT_FALSE(ansi_reader.read_as_utf8);
  EXPECT_EQ(row_text(0, 2), "\xdb\x82");
  // Cells whose bytes happen to be UTF-8 read back as they were saved.
  SetUp();
  // Two cells, C3 and A9; taken for UTF-8 they would come back as the single code 82.
  text(0, 0, "\xc3\xa9", 0x0F);
  const std::string own = save();
  ASSERT_TRUE(load(own));
  EXPECT_FALSE(ansi_reader.read_as_utf8);
  EXPECT_EQ(row_text(0, 2), "\xc3\xa9");
}

}  // namespace
