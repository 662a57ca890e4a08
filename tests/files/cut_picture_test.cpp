// A file longer than the Canvas's 400 rows loads cut; a save over that
// file asks first, naming how many rows it has, and No leaves it as it was.
// A save to another file does not ask, and --render says what it drew.
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "files/file_flows.h"
#include "support/run.h"
#include "support/shell.h"
#include "ui/ui_script.h"

using uitest::at;
using uitest::key;
using namespace flows;

namespace {

constexpr int EXIT = 10;

// 450 numbered rows.
std::string long_file() {
  std::string s;
  for (int i = 0; i < 450; ++i) s += "row " + std::to_string(i) + "\r\n";
  return s;
}

const std::string kQuestion = " long.ans has 450 rows, only 400 loaded. Save and lose the rest? [YES]/N";

std::string asked(const std::string& snap) { return uitest::Snap(snap).text(1, 11, static_cast<int>(kQuestion.size())); }

// zeb long.ans; the load's warning is closed, a letter typed over row 0.
std::string opened(const std::string& then) { return "poll 20\n" + key("Enter") + at(60, 20) + "type Z\npoll 20\n" + then; }

}  // namespace

TEST(CutPicture, SaveOverTheFileAsksFirst) {
  const struct {
    const char* what;
    std::string save, answer;
    bool saved;
  } cases[] = {
      {"Save, no", file_item(SAVE) + at(60, 20), key("n"), false},
      {"Save, a click beside the answer", file_item(SAVE) + at(60, 20), uitest::click(10, 11), false},
      {"Ctrl+S, no", key("0x1F13"), key("n"), false},
      {"Save, yes", file_item(SAVE) + at(60, 20), key("y"), true},
      {"Save As the same name, yes to replacing, then no", file_item(SAVE_AS) + typed("long.ans") + key("y"),
       key("n"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WorkDir wd;
    const std::string d = test::temp_dir();
    test::write_file(wd / "long.ans", long_file());
    ASSERT_EQ(test::play(opened(c.save + uitest::snap(d + "/q") + c.answer + "poll 20\n"), {"long.ans"}),
              test::Ended::script);
    EXPECT_EQ(asked(d + "/q"), kQuestion);
    const std::string now = test::read_text(wd / "long.ans");
    if (c.saved) {
      EXPECT_EQ(now.substr(0, 7), "\x1b[0;1mZ");
      EXPECT_NE(now.find("row 399"), std::string::npos);
      EXPECT_EQ(now.find("row 400"), std::string::npos);
    } else {
      EXPECT_EQ(now, long_file());
    }
  }
}

// Once the user has agreed, the file holds what the picture holds: a later
// Save asks no more.
TEST(CutPicture, AskedOnce) {
  uitest::WorkDir wd;
  const std::string d = test::temp_dir();
  test::write_file(wd / "long.ans", long_file());
  ASSERT_EQ(test::play(opened(file_item(SAVE) + at(60, 20) + key("y") + "type Y\npoll 20\n" + file_item(SAVE) +
                              at(60, 20) + uitest::snap(d + "/q")),
                       {"long.ans"}),
            test::Ended::script);
  EXPECT_EQ(asked(d + "/q").find("rows"), std::string::npos);
  EXPECT_EQ(test::read_text(wd / "long.ans").substr(0, 8), "\x1b[0;1mZY");
}

// Save As to another name saves without asking, and so does Save to that
// name afterwards; the long file stays whole.
TEST(CutPicture, AnotherFileIsNotAsked) {
  uitest::WorkDir wd;
  const std::string d = test::temp_dir();
  test::write_file(wd / "long.ans", long_file());
  ASSERT_EQ(test::play(opened(file_item(SAVE_AS) + typed("short.ans") + at(60, 20) + uitest::snap(d + "/a") +
                              "type Y\npoll 20\n" + file_item(SAVE) + at(60, 20) + uitest::snap(d + "/b")),
                       {"long.ans"}),
            test::Ended::script);
  EXPECT_EQ(asked(d + "/a").find("rows"), std::string::npos);
  EXPECT_EQ(asked(d + "/b").find("rows"), std::string::npos);
  EXPECT_EQ(test::read_text(wd / "long.ans"), long_file());
  EXPECT_EQ(test::read_text(wd / "short.ans").substr(0, 8), "\x1b[0;1mZY");
}

// Exit over changes: yes to saving them, no to cutting the file, and the
// editor stays with its picture, the file as it was.
TEST(CutPicture, QuitAndSaveAsksToo) {
  uitest::WorkDir wd;
  const std::string d = test::temp_dir();
  test::write_file(wd / "long.ans", long_file());
  ASSERT_EQ(test::play(opened(file_item(EXIT) + key("y") + at(60, 20) + uitest::snap(d + "/q") + key("n") + "poll 20\n"),
                       {"long.ans"}),
            test::Ended::script);
  EXPECT_EQ(asked(d + "/q"), kQuestion);
  EXPECT_EQ(editor.quit_requested, 0);
  EXPECT_EQ(canvas_cell(0, 0)[0], 'Z');
  EXPECT_EQ(test::read_text(wd / "long.ans"), long_file());
}

// Loaded through the picker, the same; a picture that fits is never asked
// about, and neither is one loaded after the long one.
TEST(CutPicture, LoadThroughThePicker) {
  uitest::WorkDir wd;
  const std::string d = test::temp_dir();
  test::write_file(wd / "long.ans", long_file());
  test::write_file(wd / "short.ans", "short\r\n");
  ASSERT_EQ(test::play(file_item(LOAD) + pick("long.ans") + key("Enter") + at(60, 20) + file_item(SAVE) + at(60, 20) +
                       uitest::snap(d + "/a") + key("n") + file_item(LOAD) + pick("short.ans") + at(60, 20) +
                       file_item(SAVE) + at(60, 20) + uitest::snap(d + "/b")),
            test::Ended::script);
  EXPECT_EQ(asked(d + "/a"), kQuestion);
  EXPECT_EQ(asked(d + "/b").find("rows"), std::string::npos);
  EXPECT_EQ(test::read_text(wd / "long.ans"), long_file());
}

TEST(CutPicture, RenderSaysItDrewTheFirstRows) {
  uitest::WorkDir wd;
  test::write_file(wd / "long.ans", long_file());
  test::write_file(wd / "short.ans", "short\r\n");
  int status = -1;
  const std::string err = test::run_command(test::shell_quote(ZEB_BINARY) + " --render long.ans long.png short.ans short.png 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "zeb: long.ans: drew the first 400 of its 450 rows\n");
}
