// A terminal of 80 x 24 (the size many open at) is asked to grow by a row;
// the note that it is too small shows only when it does not. tmux does not
// resize on request, so the test plays the terminal: it resizes the pane
// when the request comes, or leaves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/editor_pane.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

#define REQUIRE_TMUX() \
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

const char kGrow[] = "\x1b[8;25;80t";
const char kNote[] = "needs a terminal of at least 80 x 24";

TEST(TermSize, AskedToGrowTheNoteOnlyWhenItDoesNot) {
  REQUIRE_TMUX();
  // Both terminals at once: the one that grows is watched for the note over
  // the while the other one waits before it shows the note.
  const std::string dir = test::temp_dir();
  struct Terminal {
    bool grows;
    std::string dir, out;
    std::unique_ptr<test::EditorPane> pane;
  } terminals[] = {{true, dir + "/grows", "", nullptr}, {false, dir + "/stays", "", nullptr}};
  for (Terminal& t : terminals) {
    std::filesystem::create_directories(t.dir);
    t.out = t.dir + "/out.bin";
    // The editor starts once its output is recorded (the file "go" says so).
    t.pane = std::make_unique<test::EditorPane>(t.grows ? "zeb-term-grows" : "zeb-term-stays", 80, 23, "", t.dir,
                                                "until [ -e go ]; do sleep 0.01; done;");
    t.pane->tmux("pipe-pane -t t -o " + test::shell_quote("cat >> " + t.out));
    test::write_file(t.dir + "/go", "");
  }
  for (Terminal& t : terminals) {
    const bool asked =
        test::wait_until([&] { return test::read_text(t.out).find(kGrow) != std::string::npos; }, 15000, 10);
    ASSERT_TRUE(asked) << (t.grows ? "grows" : "stays") << ": no request to grow";
    if (t.grows) t.pane->tmux("resize-window -t t -x 80 -y 25");
  }
  for (Terminal& t : terminals) {
    test::EditorPane& pane = *t.pane;
    const std::string want = t.grows ? "untitled.ans" : kNote;
    const std::string got = pane.wait_for_text(want);
    EXPECT_NE(got.find(want), std::string::npos) << got;
    if (t.grows) {
      // Past the second the note waits for the growth, it never shows.
      EXPECT_TRUE(test::holds_for([&] {
        return test::read_text(t.out).find(kNote) == std::string::npos && pane.capture().find(kNote) == std::string::npos;
      }, 1200)) << "the note showed although it grew";
    } else {
      EXPECT_NE(got.find("80 x 23"), std::string::npos) << got;
    }
  }
}

}  // namespace
