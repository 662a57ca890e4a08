// The editor in GNU screen (inside a tmux pane standing in for the terminal
// screen runs in): Esc asks to quit at once although screen holds a lone
// ESC while the mouse is reported, Alt+I as xterm's 8-bit meta sends it
// (an accented i) switches iCE colours, Ctrl+Y redoes, and what the editor
// drew is gone after it ends, screen having no alternate screen. Skipped
// without tmux or screen (scripts/install-deps.sh installs both).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/editor_pane.h"
#include "support/run.h"
#include "support/shell.h"

TEST(TermScreen, EscAltICtrlYAndExitAsInTheWindow) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  int st = -1;
  test::run_command("screen -v >/dev/null 2>&1", &st);
  if (st != 0) GTEST_SKIP() << "GNU screen is not installed (scripts/install-deps.sh installs it)";
  const std::string dir = test::temp_dir();
  // The editor under screen: its reads cannot be counted (screen reads the
  // pane's input and writes its own), so the test waits for what it shows.
  test::EditorPane pane("zeb-term-screen", 80, 25, "", dir, "SCREENDIR=" + dir + "/screens screen -q");
  ASSERT_TRUE(pane.started()) << pane.capture();

  pane.send_bytes("\xc3\xa9");  // Alt+I
  ASSERT_NE(pane.wait_for_text("iCE colours on").find("iCE colours on"), std::string::npos) << pane.capture();
  pane.send_bytes("q");  // closes the message
  auto row = [&](int r) { return test::capture_row(pane.capture(), r); };
  pane.wait_for([](const std::string& s) { return s.find("iCE colours on") == std::string::npos; });

  // A pixel drawn (the press draws it; the release comes once it shows),
  // undone and redone.
  const std::string pixel = "\xE2\x96";  // a half block
  auto drawn = [&](const std::string& s) { return test::capture_row(s, 5).find(pixel) != std::string::npos; };
  pane.send_bytes("\x1b[<35;11;6M\x1b[<0;11;6M");
  pane.wait_for(drawn);
  pane.send_bytes("\x1b[<0;11;6m\x1b[<35;41;16M");
  ASSERT_TRUE(drawn(pane.wait_for(drawn))) << pane.capture();
  pane.send_bytes("\x1a");  // Ctrl+Z
  EXPECT_FALSE(drawn(pane.wait_for([&](const std::string& s) { return !drawn(s); }))) << "not undone";
  pane.send_bytes("\x19");  // Ctrl+Y
  EXPECT_TRUE(drawn(pane.wait_for(drawn))) << "Ctrl+Y did not redo";
  EXPECT_EQ(row(5).find("\xE2\x86\x93"), std::string::npos) << "Ctrl+Y typed an arrow";

  // Esc alone: the quit question (here whether to save the changes first)
  // shows at once.
  const auto sent = std::chrono::steady_clock::now();
  pane.send_bytes("\x1b");
  const std::string question = "Save changes to untitled.ans?";
  const std::string asked = pane.wait_for_text(question, 5000);
  ASSERT_NE(asked.find(question), std::string::npos) << asked;
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
  pane.send_bytes("n");
  const std::string after = pane.wait_for_text("ended");
  ASSERT_NE(after.find("ended"), std::string::npos) << after;
  EXPECT_EQ(after.find("untitled.ans"), std::string::npos) << "the picture stayed:\n" << after;
  EXPECT_EQ(after.find("\xE2\x96\x88\xE2\x96\x88"), std::string::npos) << "the colour row stayed:\n" << after;
}
