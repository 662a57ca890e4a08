// Copy in a terminal sends the marked text with OSC 52: tmux, told to take
// it (set-clipboard on), keeps it as its newest paste buffer.
#include <gtest/gtest.h>

#include <string>

#include "pc/term/osc52.h"
#include "support/editor_pane.h"
#include "support/wait.h"

namespace {

using test::EditorPane;

// A press at one cell, a drag to another, the release there.
std::string drag(int c0, int r0, int c1, int r1) {
  return EditorPane::report(0, c0, r0) + EditorPane::report(32, c1, r1) + EditorPane::report(0, c1, r1, true);
}

}  // namespace

TEST(Osc52, EncodesTheTextInBase64) {
  const struct {
    std::string text, sequence;
  } cases[] = {{"", "\x1b]52;c;\x07"},
               {"H", "\x1b]52;c;SA==\x07"},
               {"Hi", "\x1b]52;c;SGk=\x07"},
               {"Hi\n", "\x1b]52;c;SGkK\x07"},
               {"\xe2\x96\x88\xff", "\x1b]52;c;4paI/w==\x07"}};
  for (const auto& c : cases) EXPECT_EQ(pc::term::osc52_sequence(c.text), c.sequence) << c.text;
}

TEST(TmuxClipboard, CopySendsTheTextWithOsc52) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  EditorPane pane("zeb-clip-test", 80, 25);
  pane.tmux("set-option -g set-clipboard on");
  ASSERT_TRUE(pane.started());
  pane.send_bytes("Hi there\r");
  pane.send_bytes("\xe2\x96\x88 2");  // a full block, typed as the terminal sends it
  pane.wait_for_text("\xe2\x96\x88 2");
  // Each drag in a read of its own.
  pane.feed(drag(18, 0, 20, 7));  // Button1: Select
  pane.feed(drag(0, 1, 12, 2));   // the two rows, blanks at their ends
  pane.send_bytes(drag(12, 0, 13, 3));  // Edit: Copy
  std::string buffer;
  test::wait_until([&] { return pane.newest_buffer(buffer) && buffer.find("Hi") != std::string::npos; });
  EXPECT_EQ(buffer, "Hi there\n\xe2\x96\x88 2\n");
}
