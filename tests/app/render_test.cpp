// zeb --render and --render-dir on small files: what is drawn, how many
// rows, iCE and blink, binary dumps, standard output and the failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/font.h"
#include "support/ansilove.h"
#include "support/process.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// The VGA text colours as every viewer shows them.
constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kGreen = 0x00AA00, kRed = 0xAA0000,
                        kGrey = 0xAAAAAA, kDarkGrey = 0x555555, kBrightGreen = 0x55FF55, kYellow = 0xFFFF55,
                        kWhite = 0xFFFFFF;

// A SUB and a SAUCE record for an 80-column ANSI picture, iCE flag as given.
std::string sauce(bool ice) {
  std::string r(128, ' ');
  r.replace(0, 7, "SAUCE00");
  r[94] = 1;  // character data
  r[95] = 1;  // ANSi
  r[96] = 80;
  r[97] = 0;
  for (int i = 98; i < 106; ++i) r[i] = 0;
  r[105] = ice ? 1 : 0;
  return "\x1a" + r;
}

test::Image render(const std::string& dir, const std::string& name, const std::string& data) {
  test::write_file(dir + "/" + name, data);
  test::Image img;
  EXPECT_EQ(test::run({"--render", dir + "/" + name, dir + "/out.png"}), 0) << name;
  std::string error;
  EXPECT_TRUE(test::read_png(dir + "/out.png", img, &error)) << name << ": " << error;
  return img;
}

// Whether cell (col, row) shows glyph ch in fg on bg, pixel for pixel.
::testing::AssertionResult shows(const test::Image& img, int col, int row, std::uint8_t ch, std::uint32_t fg,
                                 std::uint32_t bg) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t want = (font_8x16[ch * 16 + y] & (0x80 >> x)) ? fg : bg;
      const std::uint32_t got = img.at(col * 8 + x, row * 16 + y);
      if (got != want)
        return ::testing::AssertionFailure() << "cell " << col << "," << row << " pixel " << x << "," << y << ": "
                                             << std::hex << got << " instead of " << want;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Render, CellsAndColours) {
  const std::string dir = test::temp_dir();
  struct Case {
    const char* what;
    std::string data;
    std::uint8_t ch;
    std::uint32_t fg, bg;
  } cases[] = {
      {"bright yellow on blue", "\x1b[1;33;44mA", 'A', kYellow, kBlue},
      {"a blinking cell in its visible phase", "\x1b[0;5;31;42mB", 'B', kRed, kGreen},
      {"blink as a bright background in a SAUCE iCE picture", "\x1b[0;5;31;42mB" + sauce(true), 'B', kRed,
       kBrightGreen},
      {"a SAUCE record without the iCE flag", "\x1b[0;5;31;42mB" + sauce(false), 'B', kRed, kGreen},
      {"ESC[?33h makes the picture iCE", "\x1b[?33h\x1b[0;5;31;42mB", 'B', kRed, kBrightGreen},
      {"ESC[?33l after it makes it blink again", "\x1b[?33h\x1b[?33l\x1b[0;5;31;42mB", 'B', kRed, kGreen},
      {"bright black background in iCE", "\x1b[?33h\x1b[0;5;37;40mx", 'x', kGrey, kDarkGrey},
      {"the pointer's glyph codes hold their own glyphs", "\x1b[0;1m\xcc\xcd\xce\xcf", 0xCC, kWhite, kBlack},
  };
  for (const Case& c : cases) {
    const test::Image img = render(dir, "in.ans", c.data);
    ASSERT_EQ(img.width, 640) << c.what;
    EXPECT_EQ(img.height, 16) << c.what;
    EXPECT_TRUE(shows(img, 0, 0, c.ch, c.fg, c.bg)) << c.what;
    EXPECT_TRUE(shows(img, 79, 0, ' ', kBlack, kBlack)) << c.what;
  }
}

// The image ends with the lowest row that shows something; an empty
// picture is one black row.
TEST(Render, RowsDownToTheLowestVisibleRow) {
  const std::string dir = test::temp_dir();
  struct Case {
    std::string data;
    int rows;
  } cases[] = {
      {"", 1},
      {"\x1b[0;1mx\r\n\r\n\r\n", 1},
      {"\r\n\r\n\r\n\r\n\x1b[0;1mx", 5},
      {"\r\n\r\n\x1b[44m \x1b[40m\r\n   \r\n", 3},  // a blank on blue shows
      {"\r\n\r\n\x1b[0;30m\xdb\r\n", 1},               // a black block does not
      {std::string(399, '\n') + "x", 400},  // the last row of the Canvas
  };
  for (const Case& c : cases) {
    const test::Image img = render(dir, "in.ans", c.data);
    EXPECT_EQ(img.height, c.rows * 16) << c.data.substr(0, 40);
  }
}

// A .BIN file (any case) is a dump of cells, 160 bytes a row, read as Load
// from Binary reads it: cells as stored, column 79 included.
TEST(Render, BinaryDumpsByTheirExtension) {
  const std::string dir = test::temp_dir();
  std::string dump;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 80; ++c) {
      dump.push_back(r == 2 && c == 79 ? 'Z' : ' ');
      dump.push_back(r == 2 && c == 79 ? 0x1E : 0x07);
    }
  dump[0] = 'Q';
  dump[1] = static_cast<char>(0xA2);  // blinking green on green: visible phase, the glyph
  for (const char* name : {"pic.bin", "PIC.BIN"}) {
    const test::Image img = render(dir, name, dump);
    EXPECT_EQ(img.height, 48) << name;
    EXPECT_TRUE(shows(img, 79, 2, 'Z', kYellow, kBlue)) << name;
    EXPECT_TRUE(shows(img, 0, 0, 'Q', kGreen, kGreen)) << name;
  }
  // The same bytes under another name are read as ANSI text.
  const test::Image text = render(dir, "pic.txt", dump);
  EXPECT_TRUE(shows(text, 0, 0, 'Q', kGrey, kBlack));
}

TEST(Render, StandardOutputAndSeveralPairs) {
  const std::string dir = test::temp_dir();
  test::write_file(dir + "/a.ans", "\x1b[1;33;44mA");
  test::write_file(dir + "/b.ans", "\r\n\x1b[0;32mB");
  const test::Outcome piped = test::run_zeb(dir, "--render " + dir + "/a.ans -");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  test::Image img;
  std::string error;
  ASSERT_TRUE(test::decode_png(std::vector<std::uint8_t>(piped.out.begin(), piped.out.end()), img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'A', kYellow, kBlue));

  const test::Outcome two =
      test::run_zeb(dir, "--render " + dir + "/a.ans " + dir + "/a.png " + dir + "/b.ans " + dir + "/b.png");
  EXPECT_EQ(two.status, 0) << two.err;
  ASSERT_TRUE(test::read_png(dir + "/b.png", img, &error)) << error;
  EXPECT_EQ(img.height, 32);
  EXPECT_TRUE(shows(img, 0, 1, 'B', kGreen, kBlack));
  ASSERT_TRUE(test::read_png(dir + "/a.png", img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'A', kYellow, kBlue));
}

// A file that cannot be drawn: exit status 1 and one line naming it and
// why; the other pairs are still drawn.
TEST(Render, Failures) {
  const std::string dir = test::temp_dir();
  test::write_file(dir + "/a.ans", "A");
  fs::create_directory(dir + "/sub");
  struct Case {
    std::string args;
    const char* names;
    const char* reason;
  } cases[] = {
      {dir + "/missing.ans " + dir + "/x.png", "missing.ans", "No such file or directory"},
      {dir + "/sub " + dir + "/x.png", "sub", "not a regular file"},
      {dir + "/a.ans " + dir + "/sub", "sub", "Is a directory"},
      {dir + "/a.ans " + dir + "/nowhere/x.png", "nowhere/x.png", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const test::Outcome r = test::run_zeb(dir, "--render " + c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(test::lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  fs::remove(dir + "/ok.png");
  const test::Outcome mixed =
      test::run_zeb(dir, "--render " + dir + "/missing.ans " + dir + "/x.png " + dir + "/a.ans " + dir + "/ok.png");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(test::lines(mixed.err), 1) << mixed.err;
  EXPECT_TRUE(fs::exists(dir + "/ok.png"));
  // Wrong counts are usage errors.
  for (const char* args : {"--render", "--render a.ans", "--render a b c", "--render-dir", "--render-dir d",
                           "--render-dir a b c"}) {
    const test::Outcome r = test::run_zeb(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(test::lines(r.err), 1) << args << ": " << r.err;
  }
}

TEST(Render, Directory) {
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/in");
  test::write_file(dir + "/in/a.ans", "\x1b[1;33;44mA");
  test::write_file(dir + "/in/B.BIN", std::string("B\x07", 2) + std::string(158, '\0'));
  test::write_file(dir + "/in/notes.txt", "not a picture");
  fs::create_directory(dir + "/in/dir.ans");
  const test::Outcome r = test::run_zeb(dir, "--render-dir " + dir + "/in " + dir + "/pngs");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress bar when stderr is no terminal";
  test::Image img;
  std::string error;
  ASSERT_TRUE(test::read_png(dir + "/pngs/a.ans.png", img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'A', kYellow, kBlue));
  ASSERT_TRUE(test::read_png(dir + "/pngs/B.BIN.png", img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'B', kGrey, kBlack));
  EXPECT_FALSE(fs::exists(dir + "/pngs/notes.txt.png"));
  EXPECT_FALSE(fs::exists(dir + "/pngs/dir.ans.png"));

  const test::Outcome missing = test::run_zeb(dir, "--render-dir " + dir + "/nothere " + dir + "/out2");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(test::lines(missing.err), 1) << missing.err;
  EXPECT_NE(missing.err.find("nothere"), std::string::npos) << missing.err;
}

// Paths longer than the file name the editor holds are drawn too: in an
// archive a folder's path alone may be that long.
TEST(Render, LongPaths) {
  const std::string dir = test::temp_dir() + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  fs::create_directories(dir);
  ASSERT_GE(dir.size(), 250u);
  test::write_file(dir + "/a.ans", "\x1b[1;33;44mA");
  test::write_file(dir + "/b.bin", std::string("B\x1e", 2) + std::string(158, '\0'));
  test::Image img;
  std::string error;
  ASSERT_EQ(test::run({"--render", dir + "/a.ans", dir + "/a.png", dir + "/b.bin", dir + "/b.png"}), 0);
  ASSERT_TRUE(test::read_png(dir + "/a.png", img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'A', kYellow, kBlue));
  ASSERT_TRUE(test::read_png(dir + "/b.png", img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'B', kYellow, kBlue));

  const test::Outcome r = test::run_zeb(dir, "--render-dir " + dir + " " + dir + "/pngs");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(test::read_png(dir + "/pngs/a.ans.png", img, &error)) << error;
  EXPECT_TRUE(shows(img, 0, 0, 'A', kYellow, kBlue));
}

// The names --render-dir makes come from a directory that may hold planted
// links and pipes: only a regular file of such a name is replaced; a link is
// never written through. OUT named on the command line is saved like any
// picture, to a link's target.
TEST(Render, DirectoryNeverWritesThroughPlantedNames) {
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/in");
  fs::create_directory(dir + "/pngs");
  for (const char* name : {"a.ans", "b.ans", "c.ans", "d.ans"}) test::write_file(dir + "/in/" + name, "\x1b[31mx");
  test::write_file(dir + "/outside.txt", "keep");
  fs::create_symlink(dir + "/outside.txt", dir + "/pngs/a.ans.png");
  fs::create_symlink(dir + "/nothing", dir + "/pngs/b.ans.png");
  ASSERT_EQ(::mkfifo((dir + "/pngs/c.ans.png").c_str(), 0600), 0);
  test::write_file(dir + "/pngs/d.ans.png", "old");

  const test::Outcome r = test::run_zeb(dir, "--render-dir " + dir + "/in " + dir + "/pngs");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(test::lines(r.err), 3) << r.err;
  EXPECT_EQ(test::read_text(dir + "/outside.txt"), "keep");
  EXPECT_FALSE(fs::exists(dir + "/nothing"));
  EXPECT_TRUE(fs::is_symlink(dir + "/pngs/a.ans.png"));
  EXPECT_TRUE(fs::is_fifo(dir + "/pngs/c.ans.png"));
  test::Image img;
  std::string error;
  EXPECT_TRUE(test::read_png(dir + "/pngs/d.ans.png", img, &error)) << error;

  fs::create_symlink(dir + "/outside.txt", dir + "/named.png");
  EXPECT_EQ(test::run({"--render", dir + "/in/a.ans", dir + "/named.png"}), 0);
  EXPECT_TRUE(fs::is_symlink(dir + "/named.png"));
  EXPECT_TRUE(test::read_png(dir + "/outside.txt", img, &error)) << error;
}
