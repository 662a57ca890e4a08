// The ANSI reader: characters, control bytes, escape sequences and their
// limits, the view that follows the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/files_fixture.h"

namespace {

using test::FilesTest;

// The tests drive the reader in two ways. feed() passes bytes straight to it, so that cursor,
// attribute and view can be checked midway; load() runs a whole file, after which the Canvas is
// compared. Tests with a table call SetUp() again for every case, since the framework runs it just
// once per test.
class AnsiReader : public FilesTest {
 protected:
  // Feeds bytes without a load around them, so the state can be inspected
  // before read_ansi's end puts the view back.
  static void feed(const std::string& data) {
    // Plain char may be signed; the cast keeps a byte such as B0 at 176 instead of a negative
    // number.
    for (char c : data) feed_byte(static_cast<std::uint8_t>(c));
  }
  // Takes the row first, whereas ch_at takes the column first.
  static std::string row_text(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(ch_at(col + i, row)));
    return s;
  }
};

// ANSI colour numbers have red and blue swapped against the attribute byte: 31 is red, stored as
// 4, and with the bright bit of 0x0F kept the result is 0x0C. Reverse swaps the two three-bit
// colours and leaves bright and blink in place, so 0x1E becomes 0x69 and a second reverse restores
// it.
TEST_F(AnsiReader, SgrAttributes) {
  struct Case {
    std::string seq;
    // An empty parameter counts as 0, so ";1" resets to 0x07 and then brightens to 0x0F. The
    // number 4294967326 is 2 to the 32nd plus 30; if it wrapped round it would act as 30 and turn
    // the text black.
    std::uint8_t before, after;
  } cases[] = {
      {"\x1b[1;33;44m", 0x0F, 0x1E}, {"\x1b[m", 0x1E, 0x07},  {"\x1b[0m", 0x1E, 0x07},
      {"\x1b[7m", 0x1E, 0x69},       {"\x1b[7;7m", 0x9E, 0x9E}, {"\x1b[8m", 0x1E, 0x00},
      {"\x1b[5m", 0x07, 0x87},       {"\x1b[4m", 0x07, 0x07},  {"\x1b[31m", 0x0F, 0x0C},
      {"\x1b[36;41m", 0x07, 0x43},   {"\x1b[38m", 0x07, 0x07}, {"\x1b[0;1;5;32;47m", 0x00, 0xFA},
      {"\x1b[;1m", 0x70, 0x0F},      {"\x1b[4294967326m", 0x07, 0x07},
  };
  for (const Case& c : cases) {
    SetUp();
    ansi_reader.ansi_attr = c.before;
    feed(c.seq);
    EXPECT_EQ(ansi_reader.ansi_attr, c.after) << shown(c.seq);
    // The final byte must leave no sequence pending, also when the sequence had no effect.
    EXPECT_EQ(ansi_reader.esc_len, 0);
  }
}

TEST_F(AnsiReader, CursorMovesAndClamps) {
  struct Case {
    std::string seq;
    int col0, row0;
    int col, row;
  } cases[] = {
      {"\x1b[A", 5, 10, 5, 9},      {"\x1b[0A", 5, 10, 5, 9},    {"\x1b[1A", 5, 10, 5, 9},
      {"\x1b[20A", 5, 10, 5, 0},    {"\x1b[B", 5, 10, 5, 11},    {"\x1b[400B", 0, 0, 0, 399},
      {"\x1b[C", 5, 0, 6, 0},       {"\x1b[99C", 5, 0, 79, 0},   {"\x1b[D", 5, 0, 4, 0},
      {"\x1b[9D", 5, 0, 0, 0},      {"\x1b[H", 5, 9, 0, 0},      {"\x1b[0;0H", 5, 9, 0, 0},
      {"\x1b[30;90H", 0, 0, 79, 24}, {"\x1b[5H", 7, 0, 0, 4},    {"\x1b[3;4f", 0, 0, 3, 2},
      {"\x1b[;5H", 0, 9, 4, 0},     {"\x1b[99999999999B", 0, 3, 0, 399},
      {"\x1b[B", 0, 399, 0, 399},   {"\x1b[3B", 0, 450, 0, 450},  // below the Canvas: no way back up
      {"\x1b[s\x1b[20;20H\x1b[u", 6, 7, 6, 7},
      // To a column, to a row of the screen, lines down and up to column 0.
      {"\x1b[G", 5, 3, 0, 3},       {"\x1b[0G", 5, 3, 0, 3},     {"\x1b[12G", 5, 3, 11, 3},
      {"\x1b[99G", 5, 3, 79, 3},    {"\x1b[80G", 5, 3, 79, 3},   {"\x1b[d", 5, 3, 5, 0},
      {"\x1b[3d", 5, 30, 5, 2},     {"\x1b[99d", 5, 3, 5, 24},   {"\x1b[E", 5, 3, 0, 4},
      {"\x1b[0E", 5, 3, 0, 4},      {"\x1b[3E", 5, 3, 0, 6},     {"\x1b[500E", 5, 3, 0, 399},
      {"\x1b[E", 5, 450, 0, 450},   {"\x1b[F", 5, 3, 0, 2},      {"\x1b[0F", 5, 3, 0, 2},
      {"\x1b[9F", 5, 3, 0, 0},
      // Erases leave the cursor where it is, but for ESC[2J and the others
      // that clear the whole Canvas.
      {"\x1b[J", 5, 3, 5, 3},       {"\x1b[0J", 5, 3, 5, 3},     {"\x1b[1J", 5, 3, 5, 3},
      {"\x1b[2J", 5, 3, 0, 0},      {"\x1b[3J", 5, 3, 0, 0},     {"\x1b[1K", 5, 3, 5, 3},
      {"\x1b[2K", 5, 3, 5, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    ansi_reader.ansi_col = static_cast<std::int16_t>(c.col0);
    ansi_reader.ansi_row = static_cast<std::int16_t>(c.row0);
    feed(c.seq);
    EXPECT_EQ(ansi_reader.ansi_col, c.col) << shown(c.seq);
    EXPECT_EQ(ansi_reader.ansi_row, c.row) << shown(c.seq);
  }
}

// Uses feed() because a finished load puts the view back to 0. The edit area shows 22 rows, so row
// 399 at its bottom means view_top 400 - 22 = 378. Going up 200 rows leads to row 199, and 199 -
// 189 = 10 is the eleventh row of the edit area.
TEST_F(AnsiReader, DownToTheLastRowScrollsTheView) {
  feed("\x1b[400B");
  EXPECT_EQ(ansi_reader.ansi_row, 399);
  EXPECT_EQ(canvas.view_top, 378);
  feed("\x1b[200A");
  EXPECT_EQ(canvas.view_top, 189);  // brought to screen row 11
}

TEST_F(AnsiReader, CharactersAndControls) {
  struct Case {
    const char* what;
    std::string data;
    std::function<void()> check;
  } cases[] = {
      {"CR LF is a new line, a lone LF too; a lone CR goes down", "ab\r\ncd\ne\rf",
       [] {
         EXPECT_EQ(row_text(0, 0, 2), "ab");
         EXPECT_EQ(row_text(1, 0, 2), "cd");
         EXPECT_EQ(row_text(2, 0, 2), "e ");
         EXPECT_EQ(ch_at(1, 3), 'f');
       }},
      {"TAB writes blanks in the colour and has no tab stops", "\x1b[44mab\tc",
       [] {
         EXPECT_EQ(row_text(0, 0, 11), "ab        c");
         EXPECT_EQ(attr_at(9, 0), 0x17);
       }},
      {"TAB at column 75 writes four blanks, stops at 79", "\x1b[1;76H\x1b[41m\t!z",
       [] {
         for (int c = 75; c <= 78; ++c) EXPECT_EQ(attr_at(c, 0), 0x47) << c;
         EXPECT_EQ(attr_at(74, 0), 0x0F);
         EXPECT_EQ(ch_at(79, 0), '!');  // kept in column 79, and the cursor wraps
         EXPECT_EQ(attr_at(79, 0), 0x47);
         EXPECT_EQ(ch_at(0, 1), 'z');
       }},
      {"TAB at column 79 does nothing", "\x1b[1;80H\x1b[41m\tzy",
       [] {
         EXPECT_EQ(attr_at(78, 0), 0x0F);
         EXPECT_EQ(ch_at(79, 0), 'z');
         EXPECT_EQ(ch_at(0, 1), 'y');
       }},
      {"an 80-character line then CR LF leaves an empty row",
       std::string(79, 'x') + "y\r\nz",
       [] {
         EXPECT_EQ(ch_at(78, 0), 'x');
         EXPECT_EQ(ch_at(79, 0), 'y');
         EXPECT_EQ(ch_at(0, 1), ' ');
         EXPECT_EQ(ch_at(0, 2), 'z');
       }},
      {"SUB ends the load", "ab\x1a" "cd",
       [] { EXPECT_EQ(row_text(0, 0, 4), "ab  "); }},
      {"SUB ends the load inside a sequence", "a\x1b[3\x1a" "1mb",
       [] { EXPECT_EQ(row_text(0, 0, 3), "a  "); }},
      {"ESC not followed by [ consumes both bytes", "a\x1bQb\x1b\x1b" "c",
       [] { EXPECT_EQ(row_text(0, 0, 4), "abc "); }},
      {"ESC[?7h is read to its final byte and ignored", "\x1b[?7h",
       [] { EXPECT_EQ(row_text(0, 0, 2), "  "); }},
      {"a sequence ends at its 74th parameter byte", "\x1b[" + std::string(73, '1') + "5Zq",
       [] {
         EXPECT_EQ(ch_at(0, 0), 'Z');
         EXPECT_EQ(ch_at(1, 0), 'q');
       }},
      {"control bytes other than ESC TAB LF CR SUB are characters", "\x01\x07\x08\x7f\xb0",
       [] { EXPECT_EQ(row_text(0, 0, 5), "\x01\x07\x08\x7f\xb0"); }},
      {"ESC[K blanks to the end of the row in the colour", "abcdef\x1b[3D\x1b[42m\x1b[K",
       [] {
         EXPECT_EQ(row_text(0, 0, 6), "abc   ");
         EXPECT_EQ(attr_at(3, 0), 0x27);
         EXPECT_EQ(attr_at(78, 0), 0x27);
         EXPECT_EQ(attr_at(2, 0), 0x07);
       }},
      {"ESC[44m ESC[2J fills the Canvas with blue blanks", "x\x1b[44m\x1b[2J",
       [] {
         for (int r = 0; r < CANVAS_ROWS; r += 57)
           for (int c = 0; c < CANVAS_COLS; c += 13) {
             EXPECT_EQ(ch_at(c, r), ' ');
             EXPECT_EQ(attr_at(c, r), 0x17);
           }
         EXPECT_EQ(attr_at(79, 399), 0x17);
       }},
      {"a clear, writes, a second clear in another colour, writes in a scrolled view",
       "old\r\n\x1b[44m\x1b[2Jx\x1b[5;3Hy\x1b[41m\x1b[2J\x1b[42mz\x1b[300Bw\x1b[K\x1b[2;1Hv",
       [] {
         EXPECT_EQ(ch_at(0, 0), 'z');
         EXPECT_EQ(attr_at(0, 0), 0x27);
         EXPECT_EQ(ch_at(0, 1), 'v');  // the view came back up for it
         EXPECT_EQ(ch_at(2, 4), ' ');  // y went with the second clear
         EXPECT_EQ(attr_at(2, 4), 0x47);
         EXPECT_EQ(ch_at(1, 300), 'w');
         EXPECT_EQ(attr_at(2, 300), 0x27);  // ESC[K in green
         EXPECT_EQ(attr_at(78, 399), 0x47);
         EXPECT_EQ(test::screen_attr(78, 22), 0x47);  // the screen shows the Canvas
         EXPECT_EQ(test::screen_char(0, 2), 'v');
         EXPECT_EQ(test::screen_attr(2, 5), 0x47);
       }},
      {"black on black and blanks on black come back as 0x20 0x0F", "\x1b[8mA\x1b[0m\xff",
       [] {
         EXPECT_EQ(ch_at(0, 0), ' ');
         EXPECT_EQ(attr_at(0, 0), 0x0F);
         EXPECT_EQ(ch_at(1, 0), ' ');
         EXPECT_EQ(attr_at(1, 0), 0x0F);
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    SCOPED_TRACE(c.what);
    c.check();
    EXPECT_EQ(canvas.view_top, 0);
  }
}

// Colours as today's terminals write them: SGR 22, 25, 39, 49, the bright
// 90-97 and 100-107, xterm's 256 colours and 24-bit RGB (taken to the
// nearest of the 16 as the editor shows them: 0, 85, 170, 255 levels),
// and the malformed forms, which change nothing and end the sequence.
TEST_F(AnsiReader, ColoursBeyondThePcSet) {
  struct Case {
    std::string seq;
    std::uint8_t before, after;
  } cases[] = {
      {"\x1b[22m", 0x8F, 0x87},  {"\x1b[25m", 0x8F, 0x0F},  {"\x1b[39m", 0x1C, 0x1F},
      {"\x1b[39m", 0x14, 0x17},  {"\x1b[49m", 0xDE, 0x0E},  {"\x1b[39;49m", 0xF9, 0x0F},
      {"\x1b[90m", 0x17, 0x18},  {"\x1b[91m", 0x10, 0x1C},  {"\x1b[94m", 0x00, 0x09},
      {"\x1b[97m", 0x00, 0x0F},  {"\x1b[100m", 0x07, 0x87}, {"\x1b[104m", 0x07, 0x97},
      {"\x1b[107m", 0x0E, 0xFE}, {"\x1b[98m", 0x07, 0x07},  {"\x1b[108m", 0x07, 0x07},
      // xterm's 16 in ANSI order, the cube, the greys.
      {"\x1b[38;5;1m", 0x07, 0x04},   {"\x1b[38;5;3m", 0x07, 0x06},   {"\x1b[38;5;14m", 0x07, 0x0B},
      {"\x1b[38;5;9m", 0x07, 0x0C},   {"\x1b[38;5;12m", 0x00, 0x09},
      {"\x1b[38;5;16m", 0x07, 0x00},  {"\x1b[38;5;21m", 0x07, 0x01},  {"\x1b[38;5;196m", 0x07, 0x04},
      {"\x1b[38;5;231m", 0x00, 0x0F}, {"\x1b[38;5;232m", 0x07, 0x00}, {"\x1b[38;5;243m", 0x07, 0x08},
      {"\x1b[38;5;244m", 0x07, 0x07}, {"\x1b[38;5;255m", 0x07, 0x0F}, {"\x1b[1;38;5;2;44m", 0x07, 0x12},
      {"\x1b[48;5;4m", 0x07, 0x17},   {"\x1b[48;5;11m", 0x07, 0xE7},  {"\x1b[48;5;0m", 0x70, 0x00},
      // 24-bit; a tie goes to the lower colour.
      {"\x1b[38;2;0;0;85m", 0x07, 0x00},     {"\x1b[38;2;0;0;86m", 0x07, 0x01},
      {"\x1b[38;2;255;255;84m", 0x07, 0x0E}, {"\x1b[48;2;255;255;255m", 0x07, 0xF7},
      {"\x1b[48;2;0;170;170m", 0x07, 0x37},
      // A dark background clears bit 7 only where it was a bright one.
      {"\x1b[48;5;9;48;5;1m", 0x07, 0x47},   {"\x1b[101;41m", 0x07, 0x47},
      {"\x1b[5;48;2;170;0;0m", 0x07, 0xC7},  {"\x1b[5;41m", 0x07, 0xC7},   {"\x1b[101;5;41m", 0x07, 0xC7},
      {"\x1b[101;0;41m", 0x07, 0x47},        {"\x1b[41m", 0x87, 0xC7},
      // Malformed: nothing from there on.
      {"\x1b[38m", 0x07, 0x07},         {"\x1b[38;1m", 0x07, 0x07},        {"\x1b[48;1m", 0x07, 0x07},
      {"\x1b[38;5m", 0x07, 0x07},       {"\x1b[38;5;256;1m", 0x07, 0x07},  {"\x1b[1;38;5;256m", 0x07, 0x0F},
      {"\x1b[38;2;1;2m", 0x07, 0x07},   {"\x1b[38;2;1;2;300;1m", 0x07, 0x07}, {"\x1b[38;3;1m", 0x07, 0x07},
      {"\x1b[38;;1m", 0x07, 0x07},      {"\x1b[38:5:9m", 0x07, 0x07},      {"\x1b[48;2;1;2;3;1m", 0x07, 0x0F},
      // The ten-parameter limit cuts a colour short.
      {"\x1b[0;0;0;0;0;0;0;38;5;9m", 0x07, 0x0C}, {"\x1b[0;0;0;0;0;0;0;0;38;5;9m", 0x07, 0x07},
      {"\x1b[0;0;0;0;0;0;38;2;255;0;0m", 0x07, 0x07},
      // Another editor's 24-bit form: ESC[1;R;G;Bt the foreground, ESC[0;...t the background.
      {"\x1b[1;255;85;85t", 0x07, 0x0C}, {"\x1b[1;0;0;171t", 0x0F, 0x01}, {"\x1b[0;0;0;170t", 0x07, 0x17},
      {"\x1b[0;255;255;85t", 0x07, 0xE7}, {"\x1b[0;255;255;85t\x1b[0;0;0;0t", 0x07, 0x07},
      {"\x1b[2;1;2;3t", 0x1E, 0x1E}, {"\x1b[1;1;2t", 0x1E, 0x1E}, {"\x1b[1;1;2;3;4t", 0x1E, 0x1E},
      {"\x1b[1;256;0;0t", 0x1E, 0x1E}, {"\x1b[t", 0x1E, 0x1E}, {"\x1b[8;25;80t", 0x1E, 0x1E},
  };
  for (const Case& c : cases) {
    SetUp();
    ansi_reader.ansi_attr = c.before;
    feed(c.seq);
    EXPECT_EQ(ansi_reader.ansi_attr, c.after) << shown(c.seq) << " on " << int(c.before);
    EXPECT_EQ(ansi_reader.esc_len, 0);
  }
}

// A file whose bit 7 is only ever a bright background loads in iCE colours,
// so that it shows as written; one that also blinks, or switches the mode
// off, does not.
TEST_F(AnsiReader, BrightBackgroundsTurnIceColoursOn) {
  struct Case {
    std::string data;
    bool ice;
  } cases[] = {
      {"\x1b[100mx", true},           {"\x1b[48;5;9mx", true},         {"\x1b[48;2;255;255;255mx", true},
      {"\x1b[0;255;255;255tx", true},  {"\x1b[100mx\x1b[?33h", true},   {"x", false},
      {"\x1b[48;5;1mx", false},        {"\x1b[1;97mx", false},           {"\x1b[100mx\x1b[5my", false},
      {"\x1b[5mx\x1b[0;104my", false}, {"\x1b[100mx\x1b[?33l", false},  {"\x1b[?33l\x1b[100mx", false},
      {"\x1b[48;5;300mx", false},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data));
    EXPECT_EQ(ice_colours_on(), c.ice) << shown(c.data);
  }
  ASSERT_TRUE(load("\x1b[104mx"));
  EXPECT_EQ(attr_at(0, 0), 0x97);
}

// Erase in display and in line, in the Attribute in force: columns 0-5 of
// rows 0-3 after each case (ESC[44m: blue blanks, attribute 17h).
TEST_F(AnsiReader, ErasesKeepWhatTheyDoNotCover) {
  const std::string three = "abcdef\r\nghijkl\r\nmnopqr\x1b[2;3H\x1b[44m";  // then at column 2 of row 1
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> rows;
    std::vector<std::uint8_t> attrs;  // of column 3, rows 0-3
  } cases[] = {
      {"ESC[J: from the cursor to the end", three + "\x1b[Jx", {"abcdef", "ghx   ", "      ", "      "},
       {0x07, 0x17, 0x17, 0x17}},
      {"ESC[0J as ESC[J", three + "\x1b[0Jx", {"abcdef", "ghx   ", "      ", "      "}, {0x07, 0x17, 0x17, 0x17}},
      {"ESC[1J: from the first cell to the cursor", three + "\x1b[1Jx", {"      ", "  xjkl", "mnopqr", "      "},
       {0x17, 0x07, 0x07, 0x0F}},
      {"ESC[2J: all, and home", three + "\x1b[2Jx", {"x     ", "      ", "      ", "      "}, {0x17, 0x17, 0x17, 0x17}},
      {"ESC[1K: from column 0 to the cursor", three + "\x1b[1Kx", {"abcdef", "  xjkl", "mnopqr", "      "},
       {0x07, 0x07, 0x07, 0x0F}},
      {"ESC[2K: the whole row", three + "\x1b[2Kx", {"abcdef", "  x   ", "mnopqr", "      "}, {0x07, 0x17, 0x07, 0x0F}},
      {"ESC[K: from the cursor, as before", three + "\x1b[Kx", {"abcdef", "ghx   ", "mnopqr", "      "},
       {0x07, 0x17, 0x07, 0x0F}},
      {"ESC[3K as ESC[K", three + "\x1b[3Kx", {"abcdef", "ghx   ", "mnopqr", "      "}, {0x07, 0x17, 0x07, 0x0F}},
      {"ESC[2k as ESC[K", three + "\x1b[2kx", {"abcdef", "ghx   ", "mnopqr", "      "}, {0x07, 0x17, 0x07, 0x0F}},
      {"ESC[1J at column 79", "abc\r\nd\x1b[80G\x1b[1Jxy", {"      ", "      ", "y     ", "      "},
       {0x0F, 0x0F, 0x0F, 0x0F}},
      {"ESC[J below the Canvas changes nothing", "abc\x1b[500B\r\n\x1b[41m\x1b[J", {"abc   ", "      "},
       {0x0F, 0x0F}},
      {"ESC[1J below the Canvas blanks all of it", "abc\x1b[500B\r\n\x1b[41m\x1b[1J", {"      ", "      "},
       {0x47, 0x47}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(row_text(static_cast<int>(r), 0, 6), c.rows[r]) << c.what << ", row " << r;
      EXPECT_EQ(attr_at(3, static_cast<int>(r)), c.attrs[r]) << c.what << ", row " << r;
    }
  }
}

// Erases of both kinds one over the other, and writes between them: each
// row shows the last that covered it, read as a file or byte by byte.
TEST_F(AnsiReader, LaterErasesWinOverEarlierOnes) {
  const std::string data =
      "\x1b[10;1H\x1b[41m\x1b[J"   // rows 9-399 red
      "\x1b[13;1Hr"                 // a red r on row 12
      "\x1b[5;1H\x1b[42m\x1b[1J"   // rows 0-4 (column 0 of 4) green
      "\x1b[20;1H\x1b[43m\x1b[1J"  // rows 0-19 (column 0 of 19) brown
      "\x1b[15;1H\x1b[44m\x1b[J"   // rows 14-399 blue
      "\x1b[13;2Hz";                // a blue z on row 12
  auto check = [] {
    for (int r : {0, 3, 4, 5, 11, 13}) EXPECT_EQ(attr_at(40, r), 0x67) << "row " << r;
    EXPECT_EQ(ch_at(0, 12), ' ');  // the r went with the brown erase
    EXPECT_EQ(attr_at(0, 12), 0x67);
    EXPECT_EQ(ch_at(1, 12), 'z');
    EXPECT_EQ(attr_at(1, 12), 0x17);
    for (int r : {14, 19, 20, 200, 399}) EXPECT_EQ(attr_at(0, r), 0x17) << "row " << r;
  };
  ASSERT_TRUE(load(data));
  check();
  SetUp();
  feed(data);
  check();
}

// ANSI music: ESC[M or ESC[N, a tune, SO. The tune and its SO are skipped;
// anything else before the SO, and the bytes held, are read as usual.
TEST_F(AnsiReader, MusicIsSkippedOnlyWhenItIsATune) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> rows;  // columns 0-7 of rows 0, 1, ...
  } cases[] = {
      {"a tune", "a\x1b[MT120L8CDE\x0e" "b", {"ab      ", "        "}},
      {"ESC[N and every tune byte", "a\x1b[NMFO3C#D+E-.<>xyz 0189\x0e" "b", {"ab      "}},
      {"an empty tune", "a\x1b[M\x0e" "b", {"ab      "}},
      {"the longest tune", "\x1b[M" + std::string(TUNE_MAX, 'C') + "\x0e" "b", {"b       ", "        "}},
      {"a line end before SO", "a\x1b[MCDE\r\nb\x0e", {"aCDE    ", "b\x0e      "}},
      {"an escape before SO", "a\x1b[Mtext\x1b[1mb\x0e", {"atextb\x0e "}},
      {"a byte above 7Fh before SO", "\x1b[Ma\xb0\x0e", {"a\xb0\x0e     "}},
      {"the end of the file", "\x1b[Mhello", {"hello   "}},
      {"SUB", "\x1b[Mhi\x1ano\x0e", {"hi      "}},
      {"a parameter: no tune", "\x1b[2Mab\x0e" "c", {"ab\x0e" "c    "}},
      {"an empty parameter: no tune", "\x1b[;Mab\x0e", {"ab\x0e     "}},
      {"ESC[M before text without SO", "\x1b[MHello world\r\nbye", {"Hello wo", "bye     "}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(row_text(static_cast<int>(r), 0, 8), c.rows[r]) << c.what << ", row " << r;
    EXPECT_FALSE(ansi_reader.in_tune) << c.what;
  }
  // One byte too many: the tune is read as text, all of it.
  ASSERT_TRUE(load("\x1b[M" + std::string(TUNE_MAX + 1, 'C') + "\x0eX"));
  const int end = TUNE_MAX + 1;  // cells taken by the C's
  EXPECT_EQ(ch_at(0, 0), 'C');
  EXPECT_EQ(ch_at(end % 80 - 1, end / 80), 'C');
  EXPECT_EQ(ch_at(end % 80, end / 80), 0x0E);
  EXPECT_EQ(ch_at(end % 80 + 1, end / 80), 'X');
  // The colours in force when the held bytes are read.
  ASSERT_TRUE(load("\x1b[MCD\x1b[31mE"));
  EXPECT_EQ(row_text(0, 0, 3), "CDE");
  EXPECT_EQ(attr_at(1, 0), 0x07);
  EXPECT_EQ(attr_at(2, 0), 0x04);
}

// Files from Unix and from today's editors end their lines with LF alone.
TEST_F(AnsiReader, LineEnds) {
  // In effect a CR goes down at once and an LF right after it just returns to column 0. An escape
  // sequence in between does not break the pair, but a character does: in the case with x, the LF
  // goes down once more.
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> rows;  // columns 0-3 of rows 0, 1, ...
  } cases[] = {
      {"LF alone", "ab\ncd\n\ne", {"ab  ", "cd  ", "    ", "e   "}},
      {"CR LF", "ab\r\ncd\r\n\r\ne", {"ab  ", "cd  ", "    ", "e   "}},
      {"a lone CR goes down and keeps the column", "ab\rc", {"ab  ", "  c "}},
      {"CR CR LF: two rows down", "a\r\r\nb", {"a   ", "    ", "b   "}},
      {"LF CR: the LF goes down, then the CR", "a\n\rb", {"a   ", "    ", "b   "}},
      {"a sequence between CR and LF keeps them one line end", "a\r\x1b[0m\nb", {"a   ", "b   "}},
      {"a character between CR and LF", "a\rx\nb", {"a   ", " x  ", "b   "}},
      {"80 characters then LF leave an empty row", std::string(80, 'x') + "\nb", {"xxxx", "    ", "b   "}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(row_text(static_cast<int>(r), 0, 4), c.rows[r]) << c.what << ", row " << r;
  }
}

// Sequences of other terminals are read to their final byte, as ECMA-48
// frames them, and ignored; OSC strings are skipped.
TEST_F(AnsiReader, ForeignSequencesAreSkippedWhole) {
  struct Case {
    const char* what;
    std::string data;
    std::string row0;      // columns 0-5
    std::uint8_t attr0;    // of column 0 (the load starts in 07h)
  } cases[] = {
      {"private mode ?", "\x1b[?7hx", "x     ", 0x07},
      {"private mode, two parameters", "\x1b[?1000;1006hx", "x     ", 0x07},
      {"private =", "\x1b[=0hx", "x     ", 0x07},
      {"private >", "\x1b[>0hx", "x     ", 0x07},
      {"private <", "\x1b[<1;2mx", "x     ", 0x07},
      {"private SGR changes nothing", "\x1b[?31mx", "x     ", 0x07},
      {"intermediate byte: font selection", "ab\x1b[0;0 Dx", "abx   ", 0x07},
      {"intermediate byte before m", "\x1b[31 mx", "x     ", 0x07},
      {"parameter byte after an intermediate ends it", "\x1b[1 ;2mx", "2mx   ", 0x07},
      {"a control byte ends a private sequence", "\x1b[?7\x01x", "x     ", 0x07},
      {"the second [ is a final byte", "\x1b[[5mx", "5mx   ", 0x07},
      {"colon is a parameter byte", "\x1b[31:2mx", "x     ", 0x04},
      {"OSC to BEL", "\x1b]0;a title\x07x", "x     ", 0x07},
      {"OSC to ESC backslash", "\x1b]0;a title\x1b\\x", "x     ", 0x07},
      {"OSC with CR LF inside", "\x1b]2;a\r\nb\x07x", "x     ", 0x07},
      {"an ESC in OSC starts a sequence", "\x1b]0;t\x1b[31mx", "x     ", 0x04},
      {"a byte above 7Eh ends OSC", "\x1b]0;t\xb0x", "x     ", 0x07},
      {"the known sequences still work", "\x1b[1;31mr\x1b[0m\x1b[2Cz", "r  z  ", 0x0C},
      {"longest private sequence: the final byte is the 76th",
       "\x1b[?" + std::string(72, '1') + "hx", "x     ", 0x07},
      {"too long a private sequence ends at its 74th parameter byte",
       "\x1b[?" + std::string(73, '1') + "hx", "hx    ", 0x07},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    EXPECT_EQ(row_text(0, 0, 6), c.row0) << c.what;
    EXPECT_EQ(attr_at(0, 0), c.attr0) << c.what;
    EXPECT_EQ(ansi_reader.esc_len, 0) << c.what;
  }
}

TEST_F(AnsiReader, IceSequenceIsNoted) {
  struct Case {
    std::string data;
    // -1 means that no such sequence came, 1 that the last one ended in h and 0 that it ended in
    // l. The number 33 may stand anywhere in the parameter list, but it has to match whole, and
    // the question mark is required. An intermediate or control byte before the h spoils it.
    int ice;
  } cases[] = {
      {"x", -1},
      {"\x1b[?33h", 1},
      {"\x1b[?33l", 0},
      {"\x1b[?33hab\x1b[?33l", 0},
      {"\x1b[?33l\x1b[?33h", 1},
      {"\x1b[?7;33h", 1},
      {"\x1b[?33;7l", 0},
      {"\x1b[?333h", -1},
      {"\x1b[?3h", -1},
      {"\x1b[33h", -1},
      {"\x1b[=33h", -1},
      {"\x1b[?33m", -1},
      {"\x1b[?33 h", -1},
      {"\x1b[?33\x01h", -1},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data));
    EXPECT_EQ(ansi_reader.ice_sequence, c.ice) << shown(c.data);
  }
  // Each load starts afresh.
  ASSERT_TRUE(load("\x1b[?33h"));
  // Without a reset at the start of a load, the 1 from the file before would still be there.
  ASSERT_TRUE(load("x"));
  EXPECT_EQ(ansi_reader.ice_sequence, -1);
}

// Column 80 is kept, though the screen shows the scroll bar there.
TEST_F(AnsiReader, ColumnEightyIsKept) {
  struct Case {
    const char* what;
    std::string data;
    int row;                  // where column 80 holds ch in attr
    std::uint8_t ch, attr;
  } cases[] = {
      {"a character placed there", "\x1b[1;80H\x1b[1;33mx", 0, 'x', 0x0E},
      {"the 80th character of a line", std::string(79, '-') + "!", 0, '!', 0x07},
      {"erase to the end of the line", "\x1b[44m\x1b[1;75H\x1b[K", 0, ' ', 0x17},
      {"a row the view scrolled to", std::string(100, '\n') + std::string(79, ' ') + "Q", 100, 'Q', 0x07},
      {"row 0 after ESC[2J in a scrolled view", std::string(60, '\n') + "\x1b[2J\x1b[1;80HR", 0, 'R', 0x07},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(load(c.data)) << c.what;
    EXPECT_EQ(ch_at(79, c.row), c.ch) << c.what;
    EXPECT_EQ(attr_at(79, c.row), c.attr) << c.what;
  }
  // The wrap after column 80 goes on at column 0 of the next row.
  ASSERT_TRUE(load(std::string(80, 'x') + "y"));
  EXPECT_EQ(ch_at(79, 0), 'x');
  EXPECT_EQ(ch_at(0, 1), 'y');
}

// Every cell lands in its own column, wherever the view stood.
TEST_F(AnsiReader, LoadShowsTheFirstColumn) {
  canvas.view_left = 1;
  ASSERT_TRUE(load("ab"));
  EXPECT_EQ(canvas.view_left, 0);
  EXPECT_EQ(row_text(0, 0, 3), "ab ");
}

// The number of rows the file shows something on, also beyond the 400
// that the Canvas holds.
TEST_F(AnsiReader, CountsTheRowsOfTheFile) {
  struct Case {
    const char* what;
    int lines;          // lines of "x"
    const char* after;  // then this
    int rows;
    bool cut;
  } cases[] = {
      {"ten rows", 10, "", 10, false},
      {"blank lines after them count for nothing", 10, "\r\n\r\n   \r\n", 10, false},
      {"a coloured blank counts", 10, "\r\n\r\n\x1b[44m ", 12, false},
      {"400 rows fit", 400, "", 400, false},
      {"450 rows are cut", 450, "", 450, true},
      {"column 80 below the Canvas", 400, "\r\n\r\n\x1b[80Cz", 402, true},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string data;
    for (int i = 0; i < c.lines; ++i) data += i ? "\r\nx" : "x";
    ASSERT_TRUE(load(data + c.after)) << c.what;
    EXPECT_EQ(ansi_reader.file_rows, c.rows) << c.what;
    EXPECT_EQ(ansi_reader.rows_cut, c.cut) << c.what;
  }
}

// What a file writes is kept whatever the view shows while it loads: after
// ESC[2J in a scrolled view the view stays down, and row 0 is not on it.
TEST_F(AnsiReader, AfterClearInAScrolledViewRowZeroIsStored) {
  std::string data;
  for (int i = 0; i < 60; ++i) data += "\r\n";
  data += "\x1b[2Jkept\r\nalso";
  ASSERT_TRUE(load(data));
  EXPECT_EQ(row_text(0, 0, 4), "kept");
  EXPECT_EQ(row_text(1, 0, 4), "also");
  // And through the screen's own path, with the view left where it was.
  SetUp();
  canvas.view_top = 100;
  feed("\x1b[2Jtop");
  EXPECT_EQ(row_text(0, 0, 3), "top");
  EXPECT_EQ(canvas.view_top, 100);
}

TEST_F(AnsiReader, RowsPastTheCanvasStayDroppedInAVeryLongFile) {
  // More than 32767 lines: a 16-bit cursor would wrap round to the top.
  std::string data = "top\r\n";
  // A 16-bit row number is back at 0 after 65536 line ends, so 70000 lines are enough for a
  // wrapped cursor to overwrite "top".
  for (int i = 0; i < 70000; ++i) data += "X\r\n";
  ASSERT_TRUE(load(data));
  EXPECT_EQ(row_text(0, 0, 3), "top");
  EXPECT_EQ(ch_at(0, 1), 'X');
  EXPECT_EQ(ch_at(0, 399), 'X');
}

TEST_F(AnsiReader, CursorDownBelowTheCanvasDoesNotDrawOverTheLastRow) {
  std::string data;
  for (int i = 0; i < 399; ++i) data += "\r\n";
  data += "last\r\n";  // row 399
  for (int i = 0; i < 100; ++i) data += "\r\n";
  // The cursor is at row 500 by now. A move down that was simply limited to 399 would pull it back
  // onto the last row and write over "last".
  data += "\x1b[Blost";
  ASSERT_TRUE(load(data));
  EXPECT_EQ(row_text(399, 0, 4), "last");
}

TEST_F(AnsiReader, FileEndingInsideASequenceLeavesNothingPending) {
  ASSERT_TRUE(load("ab\x1b[1;3"));
  EXPECT_EQ(ansi_reader.esc_len, 0);
  // Had the unfinished 1;3 survived, these bytes would complete it to 1;34m and just the x would
  // show.
  ASSERT_TRUE(load("4mx"));
  EXPECT_EQ(row_text(0, 0, 3), "4mx");
}

TEST_F(AnsiReader, FileThatCannotBeOpenedChangesNothing) {
  // A marked cell and a scrolled view are set up first, so that a clear or a reset of the view
  // before the file is opened would be noticed.
  cell(0, 0, 'k', 0x1E);
  canvas.view_top = 100;
  set_file_name(path("missing.ans").c_str());
  EXPECT_FALSE(read_ansi());
  // The comma expression sets the name and then reads; the extra parentheses keep the macro from
  // taking it as two arguments.
  EXPECT_FALSE((set_file_name(dir.c_str()), read_ansi()));  // a directory
  EXPECT_EQ(ch_at(0, 0), 'k');
  EXPECT_EQ(canvas.view_top, 100);
}

TEST_F(AnsiReader, ShowsThePictureOnTheScreen) {
  // The leading line end puts the text in Canvas row 1, which appears on screen row 2 below the
  // menu bar.
  ASSERT_TRUE(load("\r\n\x1b[1;31mRed\r\n"));
  EXPECT_EQ(test::screen_text(0, 2, 3), "Red");
  EXPECT_EQ(test::screen_attr(0, 2), 0x0C);
}

}  // namespace
