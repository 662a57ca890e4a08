// Column 80 in a real terminal: tmux sends Ctrl+Right and Ctrl+Left as
// xterm does, and the edit area shows the picture's last column in its own
// last one, then its first column again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/editor_pane.h"
#include "support/run.h"

namespace {

#define REQUIRE_TMUX() \
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

TEST(TermTmuxColumn80, CtrlArrowsShowTheLastColumn) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir() + "/col80";
  std::filesystem::create_directories(dir);
  // A on column 1 of row 1, Q on column 80.
  test::write_file(dir + "/pic.ans", "A\x1b[79CQ");
  test::EditorPane pane("zeb-term-col80", 80, 25, "pic.ans", dir);
  std::string got = pane.wait_for_text("pic.ans");
  ASSERT_EQ(test::capture_row(got, 1).substr(0, 1), "A") << got;
  pane.tmux("send-keys -t t C-Right");
  got = pane.wait_for([](const std::string& s) { return test::capture_row(s, 1).find('Q') != std::string::npos; });
  const std::string row = test::capture_row(got, 1);
  EXPECT_EQ(row.find('Q'), 78u) << got;  // the edit area's last column
  EXPECT_EQ(row.find('A'), std::string::npos) << got;
  EXPECT_NE(test::capture_row(got, 0).find("^\xe2\x86\x90"), std::string::npos) << got;  // ^ and a left arrow
  pane.tmux("send-keys -t t C-Left");
  got = pane.wait_for([](const std::string& s) { return test::capture_row(s, 1).rfind("A", 0) == 0; });
  EXPECT_EQ(test::capture_row(got, 1).substr(0, 1), "A") << got;
  EXPECT_NE(test::capture_row(got, 0).find("^\xe2\x86\x92"), std::string::npos) << got;  // ^ and a right arrow
}

}  // namespace
