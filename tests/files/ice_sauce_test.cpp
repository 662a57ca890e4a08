// iCE colours and files: the mode a load takes from the SAUCE record and
// from ESC[?33h / ESC[?33l, the record a save marks, and a saved iCE picture
// drawn by ansilove from its record as the editor showed it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "files/sauce.h"
#include "pc/machine.h"
#include "support/shell.h"
#ifdef ZEB_HAVE_WINDOW
#include "pc/sdl/render.h"
#endif

namespace {

// A 128-byte record: id, a title, FileSize 0, ANSi, 80 x 25, the flags.
std::string record(std::uint8_t flags, const std::string& title = "Ice") {
  std::string r = "SAUCE00" + title;
  r.resize(90, ' ');
  r += std::string("\0\0\0\0", 4);
  r += std::string("\x01\x01\x50\x00\x19\x00\x00\x00\x00\x00\x00", 11);
  r.push_back(static_cast<char>(flags));
  r += "IBM VGA";
  r.resize(128, '\0');
  return r;
}

class IceFiles : public test::FilesTest {
 protected:
  // The record at the end of a saved file, or "" when it has none.
  static std::string saved_record(const std::string& file) {
    if (file.size() < 129 || file.compare(file.size() - 128, 7, "SAUCE00") != 0) return "";
    return file.substr(file.size() - 128);
  }
};

TEST_F(IceFiles, ALoadTakesTheModeFromTheFile) {
  struct Case {
    const char* what;
    std::string file;
    bool before, after;
  } cases[] = {
      {"nothing said: off", "A\r\n", true, false},
      {"the record's flag", "A\r\n\x1a" + record(0x01), false, true},
      {"other flags only", "A\r\n\x1a" + record(0x02), true, false},
      {"ESC[?33h", "\x1b[?33hA\r\n", false, true},
      {"ESC[?33l after the record's flag", "\x1b[?33lA\r\n\x1a" + record(0x01), true, false},
      {"the last sequence counts: off", "\x1b[?33hA\x1b[?33l\r\n", false, false},
      {"the last sequence counts: on", "\x1b[?33lA\x1b[?33h\r\n", false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    set_ice_colours(c.before);
    ASSERT_TRUE(load(c.file)) << c.what;
    EXPECT_EQ(ch_at(0, 0), 'A') << c.what;
    EXPECT_EQ(ice_colours_on(), c.after) << c.what;
    EXPECT_EQ(pc::machine.blink_enabled, !c.after) << c.what;
  }
}

TEST_F(IceFiles, AFailedLoadKeepsTheMode) {
  set_ice_colours(true);
  set_file_name(path("missing.ans").c_str());
  EXPECT_FALSE(read_ansi());
  EXPECT_TRUE(ice_colours_on());
}

// A picture without a record gets a minimal one, marked iCE: ANSi, 80
// columns, its rows, the IBM VGA font, FileSize up to the SUB.
TEST_F(IceFiles, SavingAnIcePictureMakesAMarkedRecord) {
  text(0, 0, "AB", 0x9E);
  text(0, 2, "C", 0xF0);
  set_ice_colours(true);
  const std::string file = save();
  const std::string r = saved_record(file);
  ASSERT_EQ(r.size(), 128u) << shown(file);
  EXPECT_EQ(file[file.size() - 129], '\x1a');
  EXPECT_EQ(r.substr(7, 83), std::string(83, ' '));       // no title, author, group, date
  const std::uint32_t size = static_cast<std::uint8_t>(r[90]) | static_cast<std::uint8_t>(r[91]) << 8;
  EXPECT_EQ(size, file.size() - 129);
  EXPECT_EQ(r[92], 0);
  EXPECT_EQ(r[94], 1);   // character
  EXPECT_EQ(r[95], 1);   // ANSi
  EXPECT_EQ(r[96], 80);  // columns
  EXPECT_EQ(r[97], 0);
  EXPECT_EQ(r[98], 3);   // rows 0-2
  EXPECT_EQ(r[99], 0);
  EXPECT_EQ(r[104], 0);  // no comments
  EXPECT_EQ(r[105], 0x01);
  EXPECT_EQ(r.substr(106, 22), std::string("IBM VGA") + std::string(15, '\0'));

  // Loaded again, the picture is in iCE colours.
  set_ice_colours(false);
  set_file_name(path("out.ans").c_str());
  ASSERT_TRUE(read_ansi());
  EXPECT_TRUE(ice_colours_on());
  EXPECT_EQ(attr_at(0, 0), 0x9E);
  EXPECT_EQ(attr_at(0, 2), 0xF0);
}

TEST_F(IceFiles, SavingWithoutIceAddsNoRecordAndKeepsALoadedFlag) {
  text(0, 0, "AB", 0x1E);
  EXPECT_EQ(saved_record(save()), "");

  // A loaded record keeps its flags, the iCE flag too, when the mode is off;
  // a file whose record keeps the iCE flag then starts with ESC[?33l, so
  // that it loads again with the mode off, as it was seen.
  for (std::uint8_t flags : {0x01, 0x00, 0x12, 0x13}) {
    SetUp();
    ASSERT_TRUE(load("\x1b[1;5;47mA\r\n\x1a" + record(flags)));
    set_ice_colours(false);
    const std::string file = save();
    const std::string r = saved_record(file);
    ASSERT_EQ(r.size(), 128u);
    EXPECT_EQ(r[105], static_cast<char>(flags)) << int(flags);
    EXPECT_EQ(r.substr(7, 3), "Ice");
    EXPECT_EQ(file.rfind("\x1b[?33l", 0) == 0, (flags & 1) != 0) << shown(file);
    set_ice_colours(true);
    set_file_name(path("out.ans").c_str());
    ASSERT_TRUE(read_ansi());
    EXPECT_FALSE(ice_colours_on()) << int(flags);
    EXPECT_EQ(attr_at(0, 0), 0xFF) << int(flags);  // blinking white on grey
  }
  // ...and gains it, keeping its other flags and fields, when it is on.
  SetUp();
  ASSERT_TRUE(load("A\r\n\x1a" + record(0x12)));
  set_ice_colours(true);
  const std::string r = saved_record(save());
  ASSERT_EQ(r.size(), 128u);
  EXPECT_EQ(r[105], 0x13);
  EXPECT_EQ(r.substr(7, 3), "Ice");
  EXPECT_EQ(r[98], 25);  // the loaded record's height stays
}

#ifdef ZEB_HAVE_WINDOW
// Runs a shell command; true when it exits with status 0.
bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// A picture drawn with two bright colours in many cells, saved in iCE mode
// and drawn by ansilove from the saved record (-S): every pixel of its rows
// as the editor's screen shows them (rows 1-22, columns 0-78).
TEST_F(IceFiles, SavedPictureDrawnByAnsiloveLooksAsInTheEditor) {
  if (!test::have_program("ansilove") || !test::have_program("convert"))
    GTEST_SKIP() << "ansilove and ImageMagick are needed (scripts/install-deps.sh installs them)";
  constexpr int ROWS = 6;
  const std::uint8_t chars[] = {0xDF, 0xDC, 0xDB, 0x20, 0xDD, 0xDE, 0xB0, 0xB1, 0xB2};
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < 79; ++c)
      cell(c, r, chars[(c + r) % 9], static_cast<std::uint8_t>((c * 29 + r * 71) & 0xFF));
  cell(0, ROWS - 1, 0x20, 0x80);  // dark grey blanks
  cell(1, ROWS - 1, 0x20, 0x80);
  set_ice_colours(true);
  redraw_screen();
  ASSERT_FALSE(pc::machine.blink_enabled);
  std::vector<std::uint32_t> screen(640 * 400);
  pc::sdl::render_screen(pc::machine, {false, false}, screen.data());  // the blink's off phase: no blink
  save();

  const std::string png = path("out.png"), rgb = path("out.rgb");
  ASSERT_TRUE(sh("ansilove -S -o " + png + " " + path("out.ans")));
  ASSERT_TRUE(sh("convert " + png + " -depth 8 rgb:" + rgb));
  const std::vector<std::uint8_t> drawn = test::read_file(rgb);
  ASSERT_GE(drawn.size(), 640u * 16 * ROWS * 3);
  int bad = 0;
  for (int y = 0; y < 16 * ROWS; ++y)
    for (int x = 0; x < 79 * 8; ++x) {
      const std::uint8_t* p = &drawn[(y * 640 + x) * 3];
      const std::uint32_t got = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
      const std::uint32_t want = screen[(y + 16) * 640 + x];
      if (got != want && ++bad <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " (cell " << x / 8 << "," << y / 16 << "): ansilove "
                      << std::hex << got << ", editor " << want;
    }
  EXPECT_EQ(bad, 0);
}
#endif

}  // namespace
