// A terminal of 80 x 24 (the size many open at) is asked to grow by a row;
// the note that it is too small shows only when it does not. tmux does not
// resize on request, so the test plays the terminal: it resizes the pane
// when the request comes, or leaves it.
#include <gtest/gtest.h>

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
  for (bool grows : {true, false}) {
    const std::string dir = test::temp_dir();
    const std::string out = dir + "/out.bin";
    // The editor starts once its output is recorded (the file "go" says so).
    test::EditorPane pane(grows ? "zeb-term-grows" : "zeb-term-stays", 80, 23, "", dir,
                          "until [ -e go ]; do sleep 0.01; done;");
    pane.tmux("pipe-pane -t t -o " + test::shell_quote("cat >> " + out));
    test::write_file(dir + "/go", "");
    const bool asked = test::wait_until([&] { return test::read_text(out).find(kGrow) != std::string::npos; }, 15000, 10);
    ASSERT_TRUE(asked) << (grows ? "grows" : "stays") << ": no request to grow";
    if (grows) pane.tmux("resize-window -t t -x 80 -y 25");
    const std::string want = grows ? "untitled.ans" : kNote;
    const std::string got = pane.wait_for_text(want);
    EXPECT_NE(got.find(want), std::string::npos) << got;
    if (grows) {
      // Past the second the note waits for the growth, it never shows.
      EXPECT_TRUE(test::holds_for([&] {
        return test::read_text(out).find(kNote) == std::string::npos && pane.capture().find(kNote) == std::string::npos;
      }, 1200)) << "the note showed although it grew";
    } else {
      EXPECT_NE(got.find("80 x 23"), std::string::npos) << got;
    }
  }
}

}  // namespace
