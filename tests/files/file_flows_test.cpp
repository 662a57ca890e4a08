// The File commands with the real file formats: pictures saved and loaded
// through the prompt and the picker, and saves that fail.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/canvas.h"
#include "files/file_commands.h"
#include "files/file_flows.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::choose;
using uitest::click;
using uitest::key;
using namespace flows;

namespace {

// A picture of `rows` rows of coloured text, as a binary dump.
std::vector<std::uint8_t> picture(int rows) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(rows) * CANVAS_ROW_BYTES);
  const std::uint8_t attrs[4] = {0x0F, 0x1E, 0x4F, 0x0A};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 80; ++c) {
      std::uint8_t* cell = &b[static_cast<std::size_t>(r * CANVAS_ROW_BYTES + c * 2)];
      const bool text = c < 78 && (rows > 20 || c < 12 + r);
      cell[0] = text ? static_cast<std::uint8_t>('A' + (r + c) % 26) : 0x20;
      cell[1] = text ? attrs[(c / 3) % 4] : 0x0F;
    }
  return b;
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& b) {
  test::write_file(path, std::string(b.begin(), b.end()));
}

// Canvas rows 0..n-1 as the dump would hold them.
std::vector<std::uint8_t> canvas_rows(int n) {
  return std::vector<std::uint8_t>(canvas.canvas, canvas.canvas + n * CANVAS_ROW_BYTES);
}

bool rest_blank(int from_row) {
  for (int i = from_row * CANVAS_ROW_BYTES; i < CANVAS_BYTES; i += 2)
    if (canvas.canvas[i] != 0x20 || canvas.canvas[i + 1] != 0x0F) return false;
  return true;
}

std::string slurp(const std::string& path) {
  auto b = test::read_file(path);
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(FileFlows, BinaryRoundTrip) {
  uitest::WorkDir w;
  const auto pic = picture(10);
  write_bytes(w / "in.bin", pic);
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(SAVE_BINARY) + typed("out.bin") +
                       at(40, 20)),
            test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "in.bin");  // the name is put back
  EXPECT_EQ(test::read_file(w / "out.bin"), pic);
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("out.bin") + at(40, 20)), test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "out.bin");
  EXPECT_EQ(canvas_rows(10), pic);
  EXPECT_TRUE(rest_blank(10));
  EXPECT_EQ(test::screen_char(0, 1), pic[0]);
}

TEST(FileFlows, SaveToAsciiWritesText) {
  uitest::WorkDir w;
  auto pic = picture(3);
  // Row 1 without any visible cell, row 2 ending in a coloured blank.
  for (int c = 0; c < 80; ++c) pic[CANVAS_ROW_BYTES + c * 2] = 0x20, pic[CANVAS_ROW_BYTES + c * 2 + 1] = 0x0F;
  pic[2 * CANVAS_ROW_BYTES + 14 * 2] = 0x20;
  pic[2 * CANVAS_ROW_BYTES + 14 * 2 + 1] = 0x40;
  write_bytes(w / "in.bin", pic);
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(SAVE_ASCII) + typed("pic.txt") +
                       at(40, 20)),
            test::Ended::script);
  std::string expect;
  for (int c = 0; c < 12; ++c) expect += static_cast<char>(pic[c * 2]);
  expect += "\r\n \r\n";
  for (int c = 0; c < 15; ++c) expect += static_cast<char>(pic[2 * CANVAS_ROW_BYTES + c * 2]);
  expect += "\r\n";
  EXPECT_EQ(slurp(w / "pic.txt"), expect);
  EXPECT_STREQ(canvas.file_name, "in.bin");
}

// Save As writes the .ANS file; after New clears the picture, Load brings
// it back.
TEST(FileFlows, SaveAsThenNewThenLoad) {
  uitest::WorkDir w;
  const auto pic = picture(10);
  write_bytes(w / "in.bin", pic);
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(SAVE_AS) + typed("pic.ans") +
                       at(40, 20)),
            test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "pic.ans");
  ASSERT_TRUE(std::filesystem::exists(w / "pic.ans"));
  EXPECT_EQ(test::screen_text(67, 0, 12), "     pic.ans");
  ASSERT_EQ(test::play(file_item(LOAD) + pick("pic.ans") + at(40, 20)), test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "pic.ans");
  EXPECT_EQ(canvas_rows(10), pic);
  EXPECT_TRUE(rest_blank(10));
}

TEST(FileFlows, NewAsksAndClears) {
  uitest::WorkDir w;
  const auto pic = picture(10);
  write_bytes(w / "in.bin", pic);
  const std::string scroll = at(79, 12) + "buttons 1\npoll 40\nbuttons 0\npoll 40\n";
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + scroll + file_item(NEW) + key("n") +
                       at(40, 20)),
            test::Ended::script);
  EXPECT_EQ(canvas_rows(10), pic);
  EXPECT_GT(canvas.view_top, 0);
  EXPECT_STREQ(canvas.file_name, "in.bin");
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + scroll + file_item(NEW) + key("y") +
                       at(40, 20)),
            test::Ended::script);
  EXPECT_TRUE(rest_blank(0));
  EXPECT_EQ(canvas.view_top, 0);
  EXPECT_STREQ(canvas.file_name, "untitled.ans");
}

TEST(FileFlows, SaveOnUnnamedPictureWritesUntitled) {
  uitest::WorkDir w;
  write_bytes(w / "in.bin", picture(2));
  ASSERT_EQ(test::play(file_item(SAVE) + at(40, 20)), test::Ended::script);
  EXPECT_TRUE(std::filesystem::exists(w / "untitled.ans"));
  EXPECT_EQ(test::screen_attr(10, 12), 0x0F);  // no message
}

// Load through the picker: into a directory and out again with "..", into
// another, to its second page, and the file there.
TEST(FileFlows, LoadThroughPickerPagesAndDirectories) {
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "deep");
  std::filesystem::create_directory(w / "other");
  char n[16];
  for (int i = 0; i < 85; ++i) {
    std::snprintf(n, sizeof n, "f%02d.ans", i);
    test::write_file(w / "deep/" + n, "x");
  }
  test::write_file(w / "deep/pic.ans", "\x1b[0;1;33;44mHELLO");
  // Work: . .. deep other; other: . ..; deep: . .. f00.ans-f84.ans pic.ans
  // (entry 87).
  ASSERT_EQ(test::play(file_item(LOAD) + click(3 + 45 + 1, 4) + click(3 + 15 + 1, 4) + click(3 + 30 + 1, 4) +
                       click(60, 21) + click(3 + 15 * 2 + 1, 5) + at(40, 20)),
            test::Ended::script);
  EXPECT_EQ(uitest::cwd(), w / "deep");
  EXPECT_STREQ(canvas.file_name, "pic.ans");
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(canvas_cell(c, 0)[0], "HELLO"[c]);
    EXPECT_EQ(canvas_cell(c, 0)[1], 0x1E);
  }
}

// A save that fails says so and keeps the file that was there: here the
// process may write no file beyond 20,000 bytes, and the picture needs more.
TEST(FileFlows, FailedSaveKeepsOldFileAndSaysSo) {
  struct Case {
    int item;
    std::string target;
  } cases[] = {{SAVE_AS, "old.ans"}, {SAVE_BINARY, "old.bin"}, {SAVE_ASCII, "old.txt"}, {SAVE, "big.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    uitest::WorkDir w;
    const auto pic = picture(400);
    write_bytes(w / "big.bin", pic);
    test::write_file(w / c.target, c.target == "big.bin" ? std::string(pic.begin(), pic.end()) : "OLD");
    const std::string before = slurp(w / c.target);
    const std::string script = file_item(LOAD_BINARY) + pick("big.bin") + file_item(c.item) +
                               (c.item == SAVE ? "" : typed(c.target) + key("y")) + at(40, 20);  // replace it
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    small.rlim_cur = 20000;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const test::Ended rc = test::play(script);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_EQ(rc, test::Ended::script);
    EXPECT_EQ(slurp(w / c.target), before);
    const std::string msg = " Error, could not save " + c.target + " ";
    EXPECT_EQ(message_shown(msg), msg);
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(w.path())) (void)e, ++files;
    EXPECT_EQ(files, c.target == "big.bin" ? 1u : 2u);  // no half-written file left
    EXPECT_EQ(canvas_rows(400), pic);  // nothing lost in memory either
  }
}

// Save to Binary writes the .ANS file on its way; when the dump then fails
// (here it is the bigger of the two and passes the size limit) the file that
// was there is still intact.
TEST(FileFlows, FailedDumpAfterAnsiStepKeepsOldFile) {
  uitest::WorkDir w;
  std::vector<std::uint8_t> pic = picture(1);
  pic.resize(CANVAS_BYTES);
  for (std::size_t i = CANVAS_ROW_BYTES; i < pic.size(); i += 2) pic[i] = 0x20, pic[i + 1] = 0x0F;
  pic[CANVAS_BYTES - CANVAS_ROW_BYTES] = 'Z';  // the last row shows something too
  write_bytes(w / "big.bin", pic);
  test::write_file(w / "old.bin", "OLD");
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = 20000;  // the .ANS text is far smaller, the dump is 64,000 bytes
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const test::Ended rc = test::play(file_item(LOAD_BINARY) + pick("big.bin") + file_item(SAVE_BINARY) + typed("old.bin") +
                            key("y") + at(40, 20));  // replace it
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(rc, test::Ended::script);
  EXPECT_EQ(slurp(w / "old.bin"), "OLD");
  const std::string msg = " Error, could not save old.bin ";
  EXPECT_EQ(message_shown(msg), msg);
  EXPECT_STREQ(canvas.file_name, "big.bin");
  // Without a limit the same save gives the dump, and the picture counts as held.
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("big.bin") + file_item(SAVE_BINARY) + typed("old.bin") +
                       key("y") + at(40, 20)),
            test::Ended::script);
  EXPECT_EQ(test::read_file(w / "old.bin"), pic);
}

// Load of a file longer than the Canvas says that its end was not loaded.
TEST(FileFlows, LoadOfFileLongerThanTheCanvasWarns) {
  uitest::WorkDir w;
  std::string rows;
  for (int i = 0; i < 450; ++i) rows += "row " + std::to_string(i) + "\r\n";
  test::write_file(w / "long.ans", rows);
  ASSERT_EQ(test::play(file_item(LOAD) + pick("long.ans") + "poll 100\n"), test::Ended::script);
  const std::string msg = " Warning, only the first 400 rows of long.ans were loaded ";
  EXPECT_EQ(message_shown(msg), msg);
  EXPECT_STREQ(canvas.file_name, "long.ans");
}

// Load of a UTF-8 picture says that it is held, and will be saved, in code
// page 437.
TEST(FileFlows, LoadOfAUtf8PictureSaysSo) {
  uitest::WorkDir w;
  test::write_file(w / "new.ans", "\xe2\x96\x88 box\r\n");
  ASSERT_EQ(test::play(file_item(LOAD) + pick("new.ans") + "poll 100\n"), test::Ended::script);
  const std::string msg = " new.ans was UTF-8 text; it will be saved as CP437 ";
  EXPECT_EQ(message_shown(msg), msg);
  EXPECT_EQ(canvas_cell(0, 0)[0], 0xDB);
}

// The picker changes the current directory for good; a picture named
// relative to the old one is still saved to its own file, not to a file of
// the same name in the directory the user looked into.
TEST(FileFlows, SaveAfterBrowsingElsewhereWritesTheSameFile) {
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "sub");
  test::write_file(w / "pic.ans", "\x1b[1mtop\r\n");  // in the typing colour
  test::write_file(w / "sub/pic.ans", "other\r\n");
  std::filesystem::create_symlink("nowhere", w / "sub/lost.ans");
  // The typed T is held by no file: each Load asks first, and yes goes on.
  const std::string into_sub = file_item(LOAD) + key("y") + pick("sub");
  // The picker opens in the picture's directory: a second Load goes back.
  const struct {
    std::string keys;
    std::string ends_in;
  } browse[] = {
      {into_sub + click(40, 22), w / "sub"},  // into sub, then out without a choice
      {into_sub + click(40, 22) + file_item(LOAD) + key("y") + click(40, 22), w.path()},
      {into_sub + click(3 + 15 * 2 + 1, 4) + key("Space"), w / "sub"},  // sub/lost.ans cannot be loaded
  };
  for (const auto& b : browse) {
    SCOPED_TRACE(&b - browse);
    ASSERT_EQ(::chdir(w.path().c_str()), 0);
    ASSERT_EQ(test::play("poll 30\ntype T\npoll 30\n" + b.keys + file_item(SAVE) + at(40, 20), {"pic.ans"}),
              test::Ended::script);
    EXPECT_EQ(uitest::cwd(), b.ends_in);
    EXPECT_EQ(slurp(w / "sub/pic.ans"), "other\r\n");
    EXPECT_NE(slurp(w / "pic.ans").find("Top"), std::string::npos) << slurp(w / "pic.ans");
    EXPECT_EQ(canvas.file_name, w / "pic.ans");
  }
}

// Keys give code page 437 characters, host names are UTF-8: a name typed
// with a character beyond ASCII names the file as the user sees it.
TEST(FileFlows, SaveAsWithCodePage437CharacterGivesUtf8Name) {
  uitest::WorkDir w;
  ASSERT_EQ(test::play(file_item(SAVE_AS) + "type gr\n" + key("0x0081") + typed("n.ans") + at(40, 20)), test::Ended::script);
  EXPECT_STREQ(canvas.file_name, "gr\xc3\xbcn.ans");
  EXPECT_TRUE(std::filesystem::exists(w / "gr\xc3\xbcn.ans"));
  EXPECT_EQ(test::screen_text(67, 0, 12), "    gr\x81n.ans");
}

// Saves into a directory that does not exist fail with the message, and the
// picture keeps its old name.
TEST(FileFlows, SaveIntoMissingDirectory) {
  for (int item : {SAVE_AS, SAVE_BINARY, SAVE_ASCII}) {
    SCOPED_TRACE(item);
    uitest::WorkDir w;
    ASSERT_EQ(test::play(file_item(item) + typed("nodir/x.ans") + at(40, 20)), test::Ended::script);
    const std::string msg = " Error, could not save nodir/x.ans ";
    EXPECT_EQ(message_shown(msg), msg);
    EXPECT_STREQ(canvas.file_name, "untitled.ans");
    EXPECT_FALSE(std::filesystem::exists(w / "nodir"));
  }
}

// Load from Binary of a file that cannot be opened keeps the picture.
TEST(FileFlows, FailedBinaryLoadKeepsPicture) {
  uitest::WorkDir w;
  const auto pic = picture(10);
  write_bytes(w / "in.bin", pic);
  std::filesystem::create_symlink(w / "nowhere", w / "lost.bin");
  ASSERT_EQ(test::play(file_item(LOAD_BINARY) + pick("in.bin") + file_item(LOAD_BINARY) + pick("lost.bin") +
                       at(40, 20)),
            test::Ended::script);
  EXPECT_EQ(canvas_rows(10), pic);
  EXPECT_STREQ(canvas.file_name, "in.bin");
  const std::string msg = " Error, could not load lost.bin ";
  EXPECT_EQ(message_shown(msg), msg);
}

// A name too long for its column is shown shortened, and the file opened is
// the one of the full name.
TEST(FileFlows, LongNameIsLoadedByItsFullName) {
  uitest::WorkDir w;
  const std::string name = "a_rather_long_picture_name.ans";
  test::write_file(w / name, "\x1b[0;1;32mLONG");
  test::write_file(w / "a_rather_long~", "\x1b[0;1;31mWRONG");
  ASSERT_EQ(test::play(file_item(LOAD) + pick(name) + at(40, 20)), test::Ended::script);
  EXPECT_STREQ(canvas.file_name, name.c_str());
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(canvas_cell(c, 0)[0], "LONG"[c]);
    EXPECT_EQ(canvas_cell(c, 0)[1], 0x0A);
  }
  EXPECT_EQ(test::screen_text(67, 0, 12), "ure_name.ans");
}
