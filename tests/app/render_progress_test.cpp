// zeb --render and --render-dir under a pseudo-terminal: the batch's
// progress bar on standard error, as zeb --optimize draws it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run.h"

namespace {

TEST(RenderProgress, BarOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script (util-linux)";
  const std::string dir = test::temp_dir();
  test::write_file(dir + "/a.ans", "\x1b[1;33mA");
  test::write_file(dir + "/b.ans", "\x1b[1;32mB");
  struct Case {
    const char* args;
    const char* done;  // the bar's count at the end
  } cases[] = {
      {"--render a.ans a.png b.ans b.png a.ans c.png", "#] 3/3  "},
      {"--render-dir . out", "#] 2/2  "},
  };
  for (const Case& c : cases) {
    const std::string cmd = "cd " + dir + " && script -qec '" + ZEB_BINARY + " " + c.args +
                            "' /dev/null >typescript 2>&1 </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << c.args;
    const std::string screen = test::read_text(dir + "/typescript");
    EXPECT_NE(screen.find(c.done), std::string::npos) << c.args << ": " << screen;
    EXPECT_NE(screen.find(" files/s  0:00 left"), std::string::npos) << c.args << ": " << screen;
  }
}

}  // namespace
