// The batch optimiser: .AN5 files beside the .ANS files of a directory, the
// log with its sizes and savings, and the log shown at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/optimiser.h"
#include "support/current_dir.h"
#include "support/run.h"
#include "tools/undo.h"
#include "viewers/harness.h"

namespace fs = std::filesystem;

TEST(Optimiser, SavingAndOutputName) {
  struct Case {
    long before, after, percent;
  } savings[] = {{900, 600, 34}, {1, 11, -1000}, {0, 0, 100}, {100, 150, -50}, {3, 2, 34}, {1000, 1000, 0}};
  for (const Case& c : savings) EXPECT_EQ(saving_percent(c.before, c.after), c.percent) << c.before << "/" << c.after;
  char line[80];
  std::snprintf(line, sizeof line, "%14s %8ld %8ld %3ld%%\r\n", "PIC.ANS", 900L, 600L, saving_percent(900, 600));
  EXPECT_STREQ(line, "       PIC.ANS      900      600  34%\r\n");

  struct Name {
    const char* in;
    const char* out;
  } names[] = {{"PIC.ANS", "PIC.AN5"}, {"pic.ans", "pic.an5"}, {"Mixed.Ans", "Mixed.An5"},
               {"a.long.name.with.dots.ans", "a.long.name.with.dots.an5"}, {"verylongname.ANS", "verylongname.AN5"}};
  for (const Name& n : names) EXPECT_EQ(optimised_name(n.in), n.out);
}

// No .ANS files: the log is the rule and a total of 0 files, sums 1 and 0,
// a saving of 100%; other names, directories and hidden files are not taken.
TEST(Optimiser, DirectoryWithoutAnsiFiles) {
  std::string dir = test::temp_dir();
  test::write_file(dir + "/notes.txt", "hello");
  test::write_file(dir + "/.hidden.ans", "\x1b[31mx");
  fs::create_directory(dir + "/folder.ans");
  test::write_file(dir + "/old.an5", "x");
  viewers_test::run_in(dir, [] { EXPECT_TRUE(optimize_directory()); });
  EXPECT_EQ(test::read_text(dir + "/optansis.log"),
            "---------------------------------------------------------\r\n"
            "       0 Files        1        0 100%\r\n");
  EXPECT_FALSE(fs::exists(dir + "/.hidden.an5"));
  EXPECT_FALSE(fs::exists(dir + "/folder.an5"));
  EXPECT_EQ(test::read_text(dir + "/old.an5"), "x");
}

// The inputs pass through the Canvas and the log ends up in it: Undo then
// must not write the rows of the picture from before the run over the log.
TEST(Optimiser, UndoAfterTheRunLeavesTheLog) {
  std::string dir = test::temp_dir();
  test::write_file(dir + "/PIC.ANS", "\x1b[31mred\r\n");
  viewers_test::run_in(dir, [] {
    for (int row = 0; row < 22; ++row) canvas_cell(5, row)[0] = '#';
    take_undo_snapshot();
    EXPECT_TRUE(optimize_directory());
    const std::vector<std::uint8_t> log(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    ASSERT_NE(canvas_cell(5, 0)[0], '#');
    undo_command();
    EXPECT_TRUE(std::equal(log.begin(), log.end(), canvas.canvas));
  });
}

// An output name that is a link to an input is not written through: the
// input stays as it was and the log says why.
TEST(Optimiser, NeverOverwritesAnInput) {
  std::string dir = test::temp_dir();
  const std::string picture = "\x1b[31mred\r\n";
  test::write_file(dir + "/PIC.ANS", picture);
  fs::create_symlink("PIC.ANS", dir + "/PIC.AN5");
  // An output that cannot be written is logged too, and the run goes on.
  test::write_file(dir + "/Q.ANS", "q");
  fs::create_directory(dir + "/Q.AN5");
  test::write_file(dir + "/R.ANS", "r");
  // A name longer than file_name holds is not worked on under a shortened one.
  const std::string long_name(FILE_NAME_SIZE - 1, 'L');
  test::write_file(dir + "/" + long_name, "keep");
  test::write_file(dir + "/" + long_name + ".ans", "x");
  viewers_test::run_in(dir, [] { EXPECT_TRUE(optimize_directory()); });
  EXPECT_EQ(test::read_text(dir + "/" + long_name), "keep");
  EXPECT_EQ(test::read_text(dir + "/PIC.ANS"), picture);
  EXPECT_EQ(test::read_text(dir + "/optansis.log"),
            long_name + ".ans not read: the name is too long\r\n"
            "       PIC.ANS not written: PIC.AN5 is one of the input files\r\n"
            "         Q.ANS cannot write Q.AN5: Is a directory\r\n"
            "         R.ANS        1       14 -1300%\r\n"
            "---------------------------------------------------------\r\n"
            "       1 Files        1       14 -1300%\r\n");
}

// The log cannot be created, or is an input through a link: nothing is
// converted and no input is touched.
TEST(Optimiser, LogCannotBeCreated) {
  for (bool link : {false, true}) {
    std::string dir = test::temp_dir();
    test::write_file(dir + "/PIC.ANS", "\x1b[31mx");
    if (link)
      fs::create_symlink("PIC.ANS", dir + "/optansis.log");
    else
      fs::create_directory(dir + "/optansis.log");
    viewers_test::run_in(dir, [] { EXPECT_FALSE(optimize_directory()); });
    EXPECT_FALSE(fs::exists(dir + "/PIC.AN5")) << link;
    EXPECT_EQ(test::read_text(dir + "/PIC.ANS"), "\x1b[31mx") << link;
    EXPECT_STREQ(canvas.file_name, "untitled.ans");
  }
}

// Through the File menu: the picker's "[   OK   ]", the question, then the
// run; "no" or leaving the picker another way writes nothing.
TEST(Optimiser, FromTheFileMenu) {
  auto at = [](int col, int row) { return std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8); };
  const std::string open_optimiser = "poll 10\nto " + at(7, 0) + "\npoll 10\nbuttons 1\npoll 10\nto " + at(7, 9) +
                                     "\npoll 10\nbuttons 0\npoll 100\n";
  const std::string press_ok = "to " + at(40, 21) + "\npoll 20\nbuttons 1\npoll 10\nbuttons 0\npoll 100\n";
  struct Case {
    const char* name;
    std::string after_picker;  // what the user does after the picker opens
    bool runs;
  } cases[] = {
      {"ok then yes", press_ok + "key y\npoll 400\n", true},
      {"ok then no", press_ok + "key n\npoll 400\n", false},
      // Entries 0 and 1 are "." and "..": entry 2, A.ANS, is at column 33.
      {"click on a file", "to " + at(34, 4) + "\npoll 20\nbuttons 1\npoll 10\nbuttons 0\npoll 400\n", false},
  };
  for (const Case& k : cases) {
    std::string dir = test::temp_dir();
    test::write_file(dir + "/A.ANS", "\x1b[1;33;44mHello\r\n");
    test::write_file(dir + "/b.ans", "\x1b[31mworld\x1a");
    {
      test::CurrentDir in_dir(dir);
      ASSERT_EQ(viewers_test::run_script(open_optimiser + k.after_picker, {}), test::Ended::script);
    }
    EXPECT_EQ(fs::exists(dir + "/optansis.log"), k.runs) << k.name;
    EXPECT_EQ(fs::exists(dir + "/A.AN5"), k.runs) << k.name;
    EXPECT_EQ(fs::exists(dir + "/b.an5"), k.runs) << k.name;
    if (k.runs) {
      EXPECT_STREQ(canvas.file_name, "optansis.log");
      // The log on the screen: its first line on row 1.
      EXPECT_EQ(test::screen_text(0, 1, 14), "         A.ANS");
      EXPECT_EQ(test::screen_text(0, 3, 10), "----------");
      EXPECT_EQ(test::screen_text(0, 4, 14), "       2 Files");
    } else {
      EXPECT_EQ(test::screen_text(0, 1, 5), "     ");
      // A click on a file does not make it the current name: a later Save
      // would otherwise write this picture over A.ANS.
      EXPECT_STREQ(canvas.file_name, "untitled.ans");
    }
  }
}

// An input that cannot be read gets its line with the reason, and the files
// after it are still worked on. Root reads every file, so as root the run
// is made as user nobody.
TEST(Optimiser, UnreadableInputIsLoggedAndTheRunGoesOn) {
  std::string dir = test::temp_dir();
  test::write_file(dir + "/A.ANS", "a");
  test::write_file(dir + "/B.ANS", "b");
  test::write_file(dir + "/C.ANS", "c");
  ASSERT_EQ(::chmod((dir + "/B.ANS").c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  auto run = [&dir] {
    bool ok = false;
    viewers_test::run_in(dir, [&ok] { ok = optimize_directory(); });
    return ok;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(run());
  } else {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
      _exit(run() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "1: the run failed; 3: could not become nobody";
  }
  EXPECT_FALSE(fs::exists(dir + "/B.AN5"));
  EXPECT_TRUE(fs::exists(dir + "/C.AN5"));
  EXPECT_EQ(test::read_text(dir + "/optansis.log"),
            "         A.ANS        1       14 -1300%\r\n"
            "         B.ANS cannot be read: Permission denied\r\n"
            "         C.ANS        1       14 -1300%\r\n"
            "---------------------------------------------------------\r\n"
            "       2 Files        2       28 -1300%\r\n");
}
