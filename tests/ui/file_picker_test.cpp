// The file picker: the listing's order and pages, and the dialog driven
// through File > Load.
#include "ui/file_picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/canvas.h"
#include "core/state.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::choose;
using uitest::click;
using uitest::key;
using uitest::Snap;

namespace {

void touch(const std::string& path) { test::write_file(path, "x"); }

std::string names_of_page() {
  std::string s;
  for (int i = 0; i < picker.entry_count; ++i) {
    s += picker.file_entries[i].name;
    s += picker.file_entries[i].attr == ENTRY_DIRECTORY ? "/ " : " ";
  }
  return s;
}

// File > Load opens the picker.
std::string load() { return "poll 20\n" + choose(6, 10, 2); }

// The screen cell of entry i.
int entry_col(int i) { return 3 + 15 * (i % 5) + 1; }
int entry_row(int i) { return 4 + i / 5; }

// A directory of "." and "..", then f00.ans ... f78.ans: 81 entries.
void make_81(const uitest::WorkDir& w) {
  char n[16];
  for (int i = 0; i < 79; ++i) {
    std::snprintf(n, sizeof n, "f%02d.ans", i);
    touch(w / n);
  }
}

// Row 2 of the picker: the path, or its last 80 characters, then blanks.
std::string shown_path(std::string p) {
  if (p.size() > 80) p = p.substr(p.size() - 80);
  p.resize(80, ' ');
  return p;
}

}  // namespace

TEST(ReadDirectory, OrderAndWhatIsListed) {
  uitest::WorkDir w;
  for (const char* f : {"b.ans", "a.ans", "Z.ANS", ".hidden"}) touch(w / f);
  std::filesystem::create_directory(w / "sub");
  std::filesystem::create_directory(w / ".git");
  ASSERT_EQ(mkfifo((w / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(w / "missing", w / "dangling");
  std::filesystem::create_directory_symlink(w / "sub", w / "linkdir");
  touch(w / std::string(FILE_NAME_SIZE, 'f'));              // too long to be a file name
  std::filesystem::create_directory(w / std::string(200, 'd'));  // a directory may be
  core::reset_all_state();
  read_directory(0);
  EXPECT_EQ(names_of_page(), "./ ../ " + std::string(200, 'd') + "/ linkdir/ sub/ Z.ANS a.ans b.ans dangling ");
}

TEST(ReadDirectory, Pages) {
  uitest::WorkDir w;
  make_81(w);
  core::reset_all_state();
  read_directory(0);
  ASSERT_EQ(picker.entry_count, 80);
  EXPECT_STREQ(picker.file_entries[79].name, "f77.ans");
  read_directory(1);
  ASSERT_EQ(picker.entry_count, 1);
  EXPECT_STREQ(picker.file_entries[0].name, "f78.ans");
  read_directory(2);
  EXPECT_EQ(picker.entry_count, 0);
}

TEST(FilePicker, LayoutAndColours) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "sub");
  touch(w / "pic.ans");
  touch(w / "a_rather_long_picture_name.ans");
  ASSERT_EQ(test::play(load() + at(40, 23) + uitest::snap(d + "/p")), test::Ended::script);
  Snap p(d + "/p");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.text(0, 2, 80), shown_path(uitest::cwd()));
  EXPECT_EQ(p.attr(0, 2), 0x0C);
  EXPECT_EQ(p.text(3, 4, 2), ". ");
  EXPECT_EQ(p.text(18, 4, 3), ".. ");
  EXPECT_EQ(p.text(33, 4, 4), "sub ");  // directories first
  EXPECT_EQ(p.text(48, 4, 15), "a_rather_long~ ");  // shortened in its column
  EXPECT_EQ(p.text(63, 4, 8), "pic.ans ");
  EXPECT_EQ(p.attr(3, 4), 0x0C);
  EXPECT_EQ(p.attr(33, 4), 0x0C);
  EXPECT_EQ(p.attr(48, 4), 0x0A);
  EXPECT_EQ(p.attr(63, 4), 0x0A);
  EXPECT_EQ(p.ch(3, 5), 0x20);
  EXPECT_EQ(p.text(15, 21, 11), "     <     ");
  EXPECT_EQ(p.text(55, 21, 11), "     >     ");
  EXPECT_EQ(p.text(36, 21, 10), "[ Cancel ]");
  EXPECT_EQ(p.attr(15, 21), 0x1F);
  EXPECT_EQ(p.attr(55, 21), 0x1F);
  EXPECT_EQ(p.attr(36, 21), 0x5C);
  EXPECT_EQ(p.ch(10, 10), 0x20);
  EXPECT_EQ(p.attr(10, 10), 0x0F);
}

// 81 entries: page 1 holds the last alone; paging past either end stays.
TEST(FilePicker, Paging) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  make_81(w);
  const std::string next = click(60, 21), prev = click(20, 21);
  ASSERT_EQ(test::play(load() + next + uitest::snap(d + "/p1") + next + uitest::snap(d + "/p1b") + prev +
                       uitest::snap(d + "/p0") + prev + uitest::snap(d + "/p0b") + next + key("c") +
                       uitest::snap(d + "/key")),
            test::Ended::script);
  for (const char* f : {"/p1", "/p1b"}) {
    Snap s(d + f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.text(3, 4, 8), "f78.ans ") << f;
    EXPECT_EQ(s.ch(18, 4), 0x20) << f;
  }
  for (const char* f : {"/p0", "/p0b", "/key"}) {
    Snap s(d + f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.text(3, 4, 2), ". ") << f;
    EXPECT_EQ(s.text(63, 19, 8), "f77.ans ") << f;  // entry 79, the last of the page
  }
}

// Into a subdirectory, "." lists it again, ".." goes back up; the current
// directory stays where the picker left it.
TEST(FilePicker, SubdirectoryDotAndDotDot) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "sub");
  touch(w / "sub/inner.ans");
  touch(w / "top.ans");
  // Listing: . .. sub top.ans
  ASSERT_EQ(test::play(load() + click(entry_col(2), entry_row(2)) + at(40, 23) + uitest::snap(d + "/sub") +
                       click(entry_col(0), entry_row(0)) + at(40, 23) + uitest::snap(d + "/dot")),
            test::Ended::script);
  EXPECT_EQ(uitest::cwd(), w / "sub");
  for (const char* f : {"/sub", "/dot"}) {
    Snap s(d + f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.text(0, 2, 80), shown_path(w / "sub")) << f;
    EXPECT_EQ(s.text(3, 4, 2), ". ") << f;
    EXPECT_EQ(s.text(18, 4, 3), ".. ") << f;
    EXPECT_EQ(s.text(33, 4, 10), "inner.ans ") << f;
  }
  ASSERT_EQ(test::play(load() + click(entry_col(1), entry_row(1)) + at(40, 23) + uitest::snap(d + "/up")), test::Ended::script);
  EXPECT_EQ(uitest::cwd(), w.path());
  Snap up(d + "/up");
  ASSERT_TRUE(up.ok());
  EXPECT_EQ(up.text(33, 4, 4), "sub ");
}

// Presses that hold no entry do nothing; presses outside the list and the
// bottom row, and the middle button, leave without loading.
TEST(FilePicker, PressesThatChooseNothing) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  touch(w / "a.ans");  // . .. a.ans
  ASSERT_EQ(test::play(load() + click(entry_col(3), entry_row(3)) + click(78, 4) + click(2, 4) +
                       at(40, 23) + uitest::snap(d + "/still")),
            test::Ended::script);
  // The press on column 2 (outside the list) closed it.
  Snap still(d + "/still");
  ASSERT_TRUE(still.ok());
  EXPECT_EQ(still.ch(3, 4), 0x20);
  EXPECT_EQ(still.text(1, 0, 3), "[\xFE]");

  for (int where : {0, 1, 2}) {  // row 0, row 22, the middle button
    SCOPED_TRACE(where);
    const std::string press = where == 0 ? click(20, 0) : where == 1 ? click(20, 22) : click(40, 21, 2);
    ASSERT_EQ(test::play(load() + click(entry_col(3), entry_row(3)) + uitest::snap(d + "/open") + press +
                         at(40, 23) + uitest::snap(d + "/closed")),
              test::Ended::script);
    Snap open(d + "/open"), closed(d + "/closed");
    ASSERT_TRUE(open.ok() && closed.ok());
    EXPECT_EQ(open.text(33, 4, 5), "a.ans");
    EXPECT_EQ(closed.text(33, 4, 5), "     ");
    EXPECT_EQ(closed.text(1, 0, 3), "[\xFE]");
    EXPECT_STREQ(canvas.file_name, "untitled.ans");
    EXPECT_EQ(closed.ch(1, 12), 0x20);  // no error shown
  }
}

// A chosen file that cannot be read: the message names it in full, and the
// picture keeps its old name.
TEST(FilePicker, UnreadableChoiceShowsErrorAndKeepsName) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  const std::string name = "a_dangling_long_link_name.ans";
  std::filesystem::create_symlink(w / "nowhere", w / name);
  const std::string msg = " Error, could not load " + name + " ";
  ASSERT_EQ(test::play(load() + click(entry_col(2), entry_row(2)) + at(40, 23) + uitest::snap(d + "/m") +
                       key("x") + uitest::snap(d + "/after")),
            test::Ended::script);
  Snap m(d + "/m"), after(d + "/after");
  ASSERT_TRUE(m.ok() && after.ok());
  EXPECT_EQ(m.text(40 - static_cast<int>(msg.size()) / 2, 12, static_cast<int>(msg.size())), msg);
  EXPECT_EQ(m.text(67, 0, 12), "untitled.ans");
  EXPECT_STREQ(canvas.file_name, "untitled.ans");
  EXPECT_EQ(after.attr(10, 12), 0x0F);
}

// A current directory that no longer exists lists nothing: the picker
// leaves at once.
TEST(FilePicker, VanishedDirectoryLeavesAtOnce) {
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "gone");
  std::filesystem::current_path(w / "gone");
  std::filesystem::remove(w / "gone");
  ASSERT_EQ(test::play(load() + at(40, 23) + "poll 20\n"), test::Ended::script);
  EXPECT_EQ(test::screen_char(3, 4), 0x20);
  EXPECT_EQ(test::screen_text(1, 0, 3), "[\xFE]");
  EXPECT_STREQ(canvas.file_name, "untitled.ans");
}

// Host names are UTF-8: a column shows them in code page 437, '?' where it
// has no such character; the name chosen is the host's own.
TEST(FilePicker, NamesShownInCodePage437) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  touch(w / "caf\xC3\xA9.ans");          // é
  touch(w / "\xE6\x97\xA5\xE6\x9C\xAC");  // two CJK characters
  touch(w / "bad\xFF" "byte");
  // . .. bad?byte café.ans 日本, all files shown (F2)
  ASSERT_EQ(test::play(load() + key("0x3C00") + at(40, 23) + uitest::snap(d + "/p") + click(entry_col(3), entry_row(3))), test::Ended::script);
  Snap p(d + "/p");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.text(33, 4, 8), "bad?byte");
  EXPECT_EQ(p.text(48, 4, 9), "caf\x82.ans ");
  EXPECT_EQ(p.text(63, 4, 3), "?? ");
  EXPECT_STREQ(canvas.file_name, "caf\xC3\xA9.ans");  // loaded under its own name
}

// The directory line is in code page 437 as well.
TEST(FilePicker, DirectoryLineShownInCodePage437) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "r\xC3\xA9p");
  std::filesystem::current_path(w / "r\xC3\xA9p");
  ASSERT_EQ(test::play(load() + at(40, 23) + uitest::snap(d + "/p")), test::Ended::script);
  Snap p(d + "/p");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.text(0, 2, 80), shown_path(w / "r\x82p"));
}

// Opened by "Optimize ANSIs..." (mode 0) the middle button reads OK.
TEST(FilePicker, OkButtonInMode0) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  ASSERT_EQ(test::play("poll 20\n" + choose(6, 10, 9) + at(40, 23) + uitest::snap(d + "/p")), test::Ended::script);
  Snap p(d + "/p");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.text(36, 21, 10), "[   OK   ]");
  for (int c = 36; c < 46; ++c) EXPECT_EQ(p.attr(c, 21), 0x5C) << c;
  EXPECT_EQ(p.text(3, 4, 2), ". ");
}

// A directory that may be entered but not listed shows "." and "..", so
// that the user can go back up (else every later picker would close at
// once). Root may list anything: the check runs as nobody then.
TEST(FilePicker, UnreadableDirectoryLeadsBackOut) {
  const std::string d = test::temp_dir();
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "locked");
  touch(w / "locked/inside.ans");
  chmod((w / "locked").c_str(), 0311);
  // . .. locked: into it, then ".." back up.
  test::write_file(d + "/in", load() + click(entry_col(2), entry_row(2)) + at(40, 23) + "poll 20\n");
  test::write_file(d + "/up", load() + click(entry_col(1), entry_row(1)) + at(40, 23) + "poll 20\n");
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      if (test::run({"--play", d + "/in"}) != 0) code = 4;
      else if (uitest::cwd() != w / "locked" || names_of_page() != "./ ../ ") code = 5;
      else if (test::screen_text(18, 4, 3) != ".. ") code = 6;
      else if (test::run({"--play", d + "/up"}) != 0) code = 7;
      else if (uitest::cwd() != w.path() || names_of_page() != "./ ../ locked/ ") code = 8;
    } catch (...) {
      code = 9;
    }
    _exit(code);
  }
  ASSERT_GT(pid, 0);
  int st = 0;
  waitpid(pid, &st, 0);
  chmod((w / "locked").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

// Load lists the directories and the .ANS files (in any case); F2 shows
// every file, and again only the .ANS ones.
TEST(FilePicker, LoadListsItsTypeAndF2ShowsAll) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "zdir");
  for (const char* f : {"a.txt", "b.ans", "C.ANS", "d.bin"}) touch(w / f);
  const std::string f2 = key("0x3C00");
  ASSERT_EQ(test::play(load() + at(40, 23) + uitest::snap(d + "/ans") + f2 + at(40, 23) + uitest::snap(d + "/all") +
                       f2 + at(40, 23) + uitest::snap(d + "/again")),
            test::Ended::script);
  const auto row = [&](const char* f) {
    Snap s(d + f);
    std::string names;
    for (int i = 2; i < 7; ++i) names += s.text(3 + 15 * (i % 5), 4 + i / 5, 6) + "|";
    return names;
  };
  EXPECT_EQ(row("/ans"), "zdir  |C.ANS |b.ans |      |      |");
  EXPECT_EQ(row("/all"), "zdir  |C.ANS |a.txt |b.ans |d.bin |");
  EXPECT_EQ(row("/again"), row("/ans"));
  // Load from Binary lists the .BIN files.
  ASSERT_EQ(test::play("poll 20\n" + choose(6, 10, 7) + at(40, 23) + uitest::snap(d + "/bin")), test::Ended::script);
  EXPECT_EQ(row("/bin"), "zdir  |d.bin |      |      |      |");
}

// The entry under the pointer shows its whole name on row 20.
TEST(FilePicker, PointerShowsTheWholeName) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  const std::string name = "a_rather_long_picture_name_indeed.ans";
  touch(w / name);
  ASSERT_EQ(test::play(load() + at(entry_col(2), entry_row(2)) + uitest::snap(d + "/on") + at(40, 23) +
                       uitest::snap(d + "/off")),
            test::Ended::script);
  EXPECT_EQ(Snap(d + "/on").text(0, 20, static_cast<int>(name.size()) + 1), name + " ");
  EXPECT_EQ(Snap(d + "/on").text(36, 4, 11), "ather_long~");  // the column, beside the pointer
  EXPECT_EQ(Snap(d + "/off").text(0, 20, 10), std::string(10, ' '));
}

// A name or path typed and Enter: a directory is entered, a file loaded
// (also one the listing does not show); Backspace takes a character back.
TEST(FilePicker, TypedNameOrPathOpens) {
  uitest::WorkDir w;
  std::filesystem::create_directories(w / "art/old");
  test::write_file(w / "art/old/pic.txt", "\x1b[0;1;33;44mHELLO");
  ASSERT_EQ(test::play(load() + "type art\npoll 60\n" + key("Enter") + "type old/pic.txx\npoll 100\n" +
                       key("Backspace") + key("t") + key("Enter") + "poll 20\n"),
            test::Ended::script);
  EXPECT_EQ(uitest::cwd(), w / "art");
  EXPECT_STREQ(canvas.file_name, "old/pic.txt");
  EXPECT_EQ(canvas_cell(0, 0)[0], 'H');
  EXPECT_EQ(canvas_cell(0, 0)[1], 0x1E);
}

// The picker opens in the current picture's directory, wherever the
// current directory is.
TEST(FilePicker, OpensInThePicturesDirectory) {
  std::string d = test::temp_dir();
  uitest::WorkDir w;
  std::filesystem::create_directory(w / "art");
  touch(w / "art/pic.ans");
  touch(w / "art/second.ans");
  ASSERT_EQ(test::play(load() + at(40, 23) + uitest::snap(d + "/p"), {"art/pic.ans"}), test::Ended::script);
  Snap p(d + "/p");
  EXPECT_EQ(p.text(0, 2, 80), shown_path(w / "art"));
  EXPECT_EQ(p.text(48, 4, 10), "second.ans");
}
