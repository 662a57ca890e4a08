// Shell to DOS on a real terminal: the editor gives the terminal to the
// shell and takes it back. A tmux pane of the test's own server stands in
// for the user's terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_pane.h"
#include "support/run.h"
#include "support/tmux.h"

namespace {

// The editor in an 80 x 25 pane, with /bin/sh as the user's shell; each
// mouse report in a read of its own.
class Pane : public test::EditorPane {
 public:
  explicit Pane(const std::string& dir) : EditorPane("zeb-shell-test", 80, 25, "", dir, "SHELL=/bin/sh") {}
  void send_bytes(const std::string& bytes) { EXPECT_TRUE(feed(bytes)); }
};

}  // namespace

TEST(ShellTerminal, ShellGetsTerminalAndEditorComesBack) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  Pane pane(test::temp_dir());
  std::string s = pane.wait_for_text("untitled.ans");
  ASSERT_NE(s.find("untitled.ans"), std::string::npos) << s;
  // File > Shell to DOS with the mouse (SGR reports, one-based cells).
  pane.send_bytes("\x1b[<0;8;1M");
  pane.send_bytes("\x1b[<32;12;9M");
  pane.send_bytes("\x1b[<0;12;9m");
  s = pane.wait_for_text("Shelling to DOS... type EXIT to return to ZEB 4.0...");
  ASSERT_NE(s.find("Shelling to DOS"), std::string::npos) << s;
  EXPECT_EQ(s.find("untitled.ans"), std::string::npos) << s;  // the editor's screen is gone
  pane.type("echo $((6*7))", true);
  s = pane.wait_for_text("42\n");
  EXPECT_NE(s.find("42\n"), std::string::npos) << s;
  pane.type("exit", true);
  s = pane.wait_for_text("untitled.ans");
  ASSERT_NE(s.find("untitled.ans"), std::string::npos) << s;
  EXPECT_EQ(s.find("Shelling"), std::string::npos) << s;
  EXPECT_NE(s.find("File  Edit  Button1"), std::string::npos) << s;
  // The editor still answers: Esc and yes end it.
  pane.tmux("send-keys -t t Escape");
  pane.wait_for_text("quit ZEB?");
  pane.tmux("send-keys -t t y");
  s = pane.wait_for_text("ended");
  EXPECT_NE(s.find("ended"), std::string::npos) << s;
}
